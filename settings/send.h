#pragma once
// Sending a settings folder to the box and making the box load it.
#include "settings/settings_host.h"
#include "core/error_text.h"

#include <QString>

namespace tk::settings {

// A send broken off once the box's lists had been replaced: the box holds the new lists, and
// the text names the reloads it did not confirm.
class SentButNotLoaded : public Error {
public:
    using Error::Error;
};

// Uploads the selected files of localDir (timer lists too when withTimer) into a folder of
// the box's /tmp, then in one command replaces the box's satellite list and its bouquet and
// service files with them, and asks the box's web interface to reload them. The folder must
// still exist and hold a file to send; otherwise the user is told and the result is false.
// A failed upload is told and ends the uploads: the box's lists are then left as they were
// (told, result false); so are they when the connection is lost before the replacement.
// A lost connection or a failed command raises, saying whether the box's lists changed:
// before the replacement they did not, while its command ran they may have in part, after it
// SentButNotLoaded names the reloads that may be missing.
bool RESTORE_SETTINGS(SettingsBoxLink& link, SettingsHost& host, const QString& localDir, const QString& root,
                      bool withTimer);

} // namespace tk::settings
