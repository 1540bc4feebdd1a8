#pragma once
// Answers to the program's own modal windows in end-to-end tests: the name dialog (the wait
// window with its name edit) and the device chooser.
#include "shell/device_form.h"
#include "shell/main_form.h"
#include "shell/wait_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

namespace tk::multiboot {

// Types into the name dialog: each time the wait window is shown modally, the next name is
// typed and OK pressed; what the edit offered first is kept.
class NameTyper {
public:
    NameTyper(TForm1& form, QStringList names) : m_form(form), m_names(std::move(names))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            TWAITform* w = m_form.WAITform;
            if (QApplication::activeModalWidget() != w || m_names.isEmpty())
                return;
            offered << w->ImageNameEdit->text();
            w->ImageNameEdit->setText(m_names.takeFirst());
            w->ImageNameOkButton->click();
        });
        m_timer.start(5);
    }
    QStringList offered;

private:
    TForm1& m_form;
    QStringList m_names;
    QTimer m_timer;
};

// Presses the next of `buttons` each time the device chooser is shown.
class DevicePresser {
public:
    DevicePresser(TForm1& form, QList<QAbstractButton*> buttons) : m_form(form), m_buttons(std::move(buttons))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QApplication::activeModalWidget() == m_form.DeviceForm && !m_buttons.isEmpty())
                m_buttons.takeFirst()->click();
        });
        m_timer.start(5);
    }

private:
    TForm1& m_form;
    QList<QAbstractButton*> m_buttons;
    QTimer m_timer;
};

} // namespace tk::multiboot
