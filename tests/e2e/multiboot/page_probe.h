#pragma once
// What the multiboot tests read off the program: the messages it showed, the image list.
#include "shell/testing/scripted_people.h"

#include <QListWidget>
#include <QStringList>

namespace tk::multiboot {

inline QStringList messagesOf(const ScriptedPeople& people)
{
    QStringList m;
    for (const Question& q : people.asked)
        m << q.message;
    return m;
}

inline QStringList entriesOf(const QListWidget& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    return names;
}

} // namespace tk::multiboot
