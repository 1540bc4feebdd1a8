#pragma once
// The save dialog of every backup archive: offers a name in the folder used last and
// remembers the folder of the file the user confirmed.
#include <QString>
#include <functional>
#include <optional>

namespace tk {

// What the save dialog shows.
struct SaveFileQuestion {
    QString title;
    QString filter;
    QString defaultSuffix;  // without its dot
    QString folder;         // initial folder
    QString fileName;       // offered name
};

// Where the save question goes: a real dialog, or a test's scripted answer.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    // The confirmed file name, or nothing when the user cancelled.
    virtual std::optional<QString> chooseSaveFile(const SaveFileQuestion& question) = 0;
    // Asked when ".tkz" was added to the chosen name and a file of the resulting name exists:
    // the dialog's own question before replacing covered only the name without it.
    virtual bool confirmReplace(const QString& fileName) = 0;
};

class SaveImageDialog {
public:
    // lastBackupDir is the main form's field; text(n) gives language text n.
    SaveImageDialog(SaveFileChooser& chooser, QString& lastBackupDir,
                    std::function<QString(int)> text);

    // Shows the dialog offering defaultName, under `title` (empty: the flash backup's title);
    // true when the user confirmed a file, whose name fileName() then gives (".tkz" added
    // where the name had no extension of its own).
    bool run(const QString& defaultName, const QString& title = {});
    QString fileName() const { return m_fileName; }

private:
    SaveFileChooser& m_chooser;
    QString& m_lastBackupDir;
    std::function<QString(int)> m_text;
    QString m_fileName;
};

} // namespace tk
