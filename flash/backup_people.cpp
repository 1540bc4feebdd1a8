#include "flash/backup_people.h"

#include "core/error_text.h"
#include "shell/main_form.h"
#include "core/people.h"

#include <QDir>
#include <QFileInfo>

namespace tk {

QString qtFileFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList descriptions;
    // Keeps every other part: "Backup (*.tkz)|*.tkz|All (*)|*" becomes "Backup (*.tkz);;All (*)".
    // Qt reads the patterns from the parentheses, so each description must contain its own.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        descriptions << parts[i];
    return descriptions.join(QStringLiteral(";;"));
}

std::optional<QString> FormBackupPeople::chooseSaveFile(const SaveFileQuestion& q)
{
    FileChoice choice;
    choice.kind = FileChoice::SaveFile;
    choice.title = q.title;
    choice.initialFolder = q.folder;
    choice.filter = qtFileFilter(q.filter);
    choice.defaultSuffix = q.defaultSuffix;
    choice.suggestedName = q.fileName;
    const QString chosen = people().choose(choice);
    // An empty name means that no file was chosen, which the caller sees as no value.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

bool FormBackupPeople::confirmReplace(const QString& fileName)
{
    const QString message = QDir::toNativeSeparators(QFileInfo(fileName).fileName())
                            + QStringLiteral(" already exists.\rDo you want to replace it?");
    return m_form.MyDlg(message, Question::Confirmation, Question::YesNo, 0, 0)
           == Question::ResultYes;
}

void FormBackupPeople::tellFinished(const QString& text)
{
    m_form.MyDlg(text, Question::Information, Question::Ok, 0, 0);
}

void FormBackupPeople::tellError(const QString& text)
{
    people().tell({unhandledErrorText(text), true});
}

} // namespace tk
