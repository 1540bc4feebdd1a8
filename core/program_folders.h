#pragma once
// Where the program's files live. Its own files (Locale/, docs/, pictures) are read from
// beside the program or from its install prefix; what it writes goes into the user's
// folders: the settings file beside the password key in the user's configuration folder,
// the last received box settings in the user's data folder.
#include <QString>

namespace tk {

// The folder of the program's own files: binaryDir when it holds Locale/, else
// binaryDir/../share/tunerkeeper when that does, else binaryDir.
QString ownFilesFolder(const QString& binaryDir);

// The user's configuration folder of the program (settings file, password key).
QString defaultConfigFolder();

// The user's data folder of the program ("My Last Settings").
QString defaultDataFolder();

// A settings file found in programDir (where earlier versions kept it) is moved into
// configDir when configDir has none yet: copied, then removed where that is allowed.
// Returns whether configDir holds a settings file afterwards.
bool takeOverEarlierSettingsFile(const QString& programDir, const QString& configDir);

} // namespace tk
