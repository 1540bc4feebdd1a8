// The settings file and the recent-images list of the main window.
#include "core/box_defaults.h"
#include "core/error_text.h"
#include "shell/main_form.h"
#include "core/password_vault.h"
#include "core/people.h"
#include "core/program_folders.h"
#include "core/settings_file.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSaveFile>

namespace {

// Moves settings between the window's fields and the settings file, and keeps the recent images.
// LOAD_INI first puts defaults in place and then lays the file's values over them; SAVE_INI
// collects the same values from the fields and members. FirmRecenti changes RecentFiles and the
// visible list together, so that a row number means the same entry in both. The pages must be
// built before any of this runs.
QString existingFolderOrEmpty(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

} // namespace

QString TForm1::settingsFilePath() const { return ConfigDir + QLatin1Char('/') + QLatin1String(tk::kSettingsFileName); }

// Works without a usable file: the defaults are set before the early returns, so the login fields,
// the settings folder and the language list are filled in either way. It selects a language but
// does not load its texts.
void TForm1::LOAD_INI()
{
    const tk::BoxLoginDefaults& d = tk::boxLoginDefaults();
    tk::SettingsValues defaults;
    defaults.user = d.user;
    defaults.password = d.password;
    defaults.address = d.address;
    Login->setText(d.user);
    Password->setText(d.password);
    IP->setText(d.address);
    SettingsFolder.clear();
    LastSettingsDir.clear();
    DefaultSettingsDir = true;
    SettingsDir = ProgramDir + QStringLiteral("/settings/");

    // The list has to be filled before the saved language can be selected, because the saved value
    // is an index checked against the number of items.
    InitLocale();

    IniVersion.clear();
    // Must come before the file is opened, so that earlier settings taken over here are read in
    // the same run.
    tk::takeOverEarlierSettingsFile(ProgramDir, ConfigDir);
    QFile file(settingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const tk::PasswordVault vault(keyFilePath());
    const tk::SettingsRead read = tk::readSettingsFile(file.readAll(), defaults, vault);
    // Stored before the check below: an outdated file still reports its version, while its values
    // are left aside. IniVersion stays empty if no file could be opened.
    IniVersion = read.version;
    if (!read.current)
        return;
    const tk::SettingsValues& v = read.values;
    // A language whose file has gone selects the first language instead.
    const bool known = v.language >= 0 && v.language < LinguaComboBox->count();
    // With three languages a saved 2 is kept and a saved 5 becomes 0; with none at all the index
    // is -1.
    LinguaComboBox->setCurrentIndex(known ? v.language : (LinguaComboBox->count() > 0 ? 0 : -1));
    Login->setText(v.user);
    Password->setText(v.password);
    IP->setText(v.address);
    // A folder that was deleted or is not reachable now comes back as empty, so the paths kept
    // here existed at load time.
    SettingsFolder = existingFolderOrEmpty(v.settingsFolder);
    LastImageDir = existingFolderOrEmpty(v.lastImageDir);
    LastBackupDir = existingFolderOrEmpty(v.lastBackupDir);
    LastSettingsDir = existingFolderOrEmpty(v.lastSettingsDir);
    // SettingsDir ends with a slash, SettingsFolder does not. If the saved folder is gone, the
    // default below the program folder stays in use.
    if (!SettingsFolder.isEmpty()) {
        SettingsDir = SettingsFolder + QLatin1Char('/');
        DefaultSettingsDir = false;
    }
    // FirmRecenti inserts at the top, so the oldest must go first: A, B, C ends up as C, B, A with
    // the newest above.
    for (const QString& path : v.recentOldestFirst)
        FirmRecenti(path, true);
}

// Returns false only if the file could not be written, with the reason in why unless that is null.
// A password that could not be protected does not count as a failure.
bool TForm1::SAVE_INI(QString* why)
{
    tk::SettingsValues v;
    v.language = LinguaComboBox->currentIndex();
    v.user = Login->text();
    v.password = Password->text();
    v.address = IP->text();
    v.settingsFolder = SettingsFolder;
    v.lastImageDir = LastImageDir;
    v.lastBackupDir = LastBackupDir;
    v.lastSettingsDir = LastSettingsDir;
    v.recentOldestFirst = RecentFiles.oldestFirst();
    // The password is never written in the clear: without a key its line stays empty, and
    // everything else is still kept.
    QString passwordLine;
    QString passwordProblem;
    try {
        passwordLine = tk::PasswordVault(keyFilePath()).protect(v.password);
    } catch (const tk::Error& e) {
        passwordProblem = e.text();
    }
    // The flag limits the warning to one; later saves with the same problem stay silent.
    if (!passwordProblem.isEmpty() && !PasswordNotSavedTold) {
        PasswordNotSavedTold = true;
        MyDlg(QStringLiteral("The password could not be saved (it will have to be typed again):\r") + passwordProblem,
              tk::Question::Warning, tk::Question::Ok, 0, 64);
    }
    // QSaveFile does not create missing folders, so the folder has to exist before open.
    QDir().mkpath(ConfigDir);
    QSaveFile file(settingsFilePath());
    // The data goes to a temporary file, and commit puts it in place of the old one. If a step
    // fails, the rest are skipped and the previous settings file remains.
    if (!file.open(QIODevice::WriteOnly) || file.write(tk::writeSettingsFile(v, passwordLine)) < 0 || !file.commit()) {
        if (why) *why = file.errorString();
        return false;
    }
    return true;
}

// With Add true, Path goes to the top of the list. With Add false, Path is ignored and the
// selected row is removed.
void TForm1::FirmRecenti(const QString& Path, bool Add)
{
    if (Add) {
        if (!RecentFiles.add(Path))
            return;
        // Makes room before inserting, so the list never grows past kMaxEntries. takeItem hands
        // the item over to the caller, which must delete it.
        if (LB_recent->count() >= tk::RecentImages::kMaxEntries)
            delete LB_recent->takeItem(LB_recent->count() - 1);
        // The list shows the bare file name; the full path is kept in RecentFiles and found by row
        // number.
        LB_recent->insertItem(0, QFileInfo(Path).fileName());
        LB_recent->setEnabled(true);
        return;
    }
    // The row is remembered because taking the item out changes the current row, and RecentFiles
    // must drop the same position. It is -1 if nothing is selected.
    const int row = LB_recent->currentRow();
    if (row < 0)
        return;
    delete LB_recent->takeItem(row);
    RecentFiles.removeAt(row);
    if (LB_recent->count() == 0)
        LB_recent->setEnabled(false);
}
