#include "flash/save_image_dialog.h"

#include "flash/backup_file_name.h"

#include <QDir>
#include <QFileInfo>

namespace tk {

namespace {
constexpr int kTextBackupDialogTitle = 205;
}

SaveImageDialog::SaveImageDialog(SaveFileChooser& chooser, QString& lastBackupDir,
                                 std::function<QString(int)> text)
    : m_chooser(chooser), m_lastBackupDir(lastBackupDir), m_text(std::move(text))
{
}

bool SaveImageDialog::run(const QString& defaultName, const QString& title)
{
    SaveFileQuestion question;
    question.defaultSuffix = QStringLiteral("tkz");
    question.fileName = defaultName;
    // The first time, the dialog opens in the user's home folder, not in the current one.
    question.folder = m_lastBackupDir.isEmpty() ? QDir::homePath() : m_lastBackupDir;
    question.title = title.isEmpty() ? m_text(kTextBackupDialogTitle) : title;
    question.filter = QStringLiteral("Dreambox backups (*.tkz)|*.tkz");

    const std::optional<QString> chosen = m_chooser.chooseSaveFile(question);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString fileName = withBackupExtension(*chosen, defaultName);
    if (fileName != *chosen && QFileInfo::exists(fileName) && !m_chooser.confirmReplace(fileName))
        return false;
    m_fileName = fileName;
    m_lastBackupDir = folderWithSeparator(m_fileName);
    return true;
}

} // namespace tk
