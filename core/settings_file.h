#pragma once
// The settings file "tunerkeeper.ini": line-oriented text with CR LF line ends.
//   1-2  two comment lines          3  empty          4  program version
//   5    language index             6  user name      7  password (protected)
//   8    box address                9  settings folder
//   10   last image folder          11 last backup folder  12 last settings-dialog folder
//   13   N recent images, then N paths oldest first, an empty line and "## EOF".
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tk {

class PasswordVault;

inline constexpr char kSettingsFileName[] = "tunerkeeper.ini";

struct SettingsValues {
    int language = 0;
    QString user;
    QString password;
    QString address;
    QString settingsFolder;
    QString lastImageDir;
    QString lastBackupDir;
    QString lastSettingsDir;
    QStringList recentOldestFirst;
};

struct SettingsRead {
    QString version;          // line 4 as read; empty without one
    bool current = false;     // line 4 is exactly this program's version
    SettingsValues values;    // the defaults wherever the file gave nothing usable
};

// Reads a settings file's bytes. A file of another version gives the defaults; a damaged
// file (a count that is no number, a file shorter than it announces) keeps the defaults for
// what could not be read. A protected password line that does not decrypt gives an empty
// password; a line without the protection prefix is taken as the password itself.
SettingsRead readSettingsFile(const QByteArray& bytes, const SettingsValues& defaults, const PasswordVault& vault);

// The bytes of a settings file; `passwordLine` is the already protected password.
QByteArray writeSettingsFile(const SettingsValues& values, const QString& passwordLine);

} // namespace tk
