#pragma once
// Sending a settings folder to the box and making the box load it.
#include "settings/settings_host.h"

#include <QString>

namespace tk::settings {

// Deletes the box's satellite list and its bouquet and service files, uploads the selected
// files of localDir (timer lists too when withTimer) and asks the box's web interface to
// reload them. Before anything on the box changes, the folder must still exist and hold a
// file to send; otherwise the user is told and the result is false. A failed upload is told
// and the next file follows; a lost connection or a failed command raises.
bool RESTORE_SETTINGS(SettingsBoxLink& link, SettingsHost& host, const QString& localDir, const QString& root,
                      bool withTimer);

} // namespace tk::settings
