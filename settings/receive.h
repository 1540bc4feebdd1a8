#pragma once
// Receiving the box's settings into "My Last Settings" next to the program.
#include "settings/settings_host.h"

#include <QString>
#include <QStringList>

namespace tk::settings {

inline constexpr char kLastSettingsFolder[] = "My Last Settings";
inline constexpr char kBoxSatelliteFolder[] = "/var/etc/";
inline constexpr char kBoxEnigmaFolder[] = "/var/tuxbox/config/enigma/";

// Fills remoteDirList with the names in boxFolder and returns to the FTP folder that was
// current before. Never raises: on an FTP error the list stays empty (or complete, when only
// the way back failed). Returns whether the listing itself worked.
bool GetRemoteDirLIST(FtpClient& ftp, const QString& boxFolder, QStringList& remoteDirList);

// Downloads the selected files into localDir (with or without trailing '/'), which is
// created or emptied first. A failed download raises; a failed listing of the Enigma folder
// makes the result false, since then nothing of the settings could be received.
bool BACKUP_SETTINGS(FtpClient& ftp, SettingsHost& host, const QString& localDir, bool withTimer,
                     QStringList& remoteDirList);

// The whole receive inside an open connection: the files go into a fresh folder beside
// lastSettingsDir, which takes its place only when everything arrived; otherwise the fresh
// folder is removed, the old one stays as it was, and the call raises tk::Error.
void receiveIntoFolder(FtpClient& ftp, SettingsHost& host, const QString& lastSettingsDir, bool withTimer,
                       QStringList& remoteDirList);

} // namespace tk::settings
