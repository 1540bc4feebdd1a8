#pragma once
// The program's temporary folder on the PC: a folder of the current user's own inside the
// system's temporary folder, through which every staged upload, download and extraction passes.
#include <QString>

namespace tk {

// systemTemp + "/tktmp-" + the user id.
QString privateTempDir(const QString& systemTemp);

// Creates the folder (mode 0700) or checks the existing one; false with a reason otherwise.
bool makeTempFolder(const QString& path, QString* why);

// Deletes the plain files and links in the folder, then the folder when it is empty.
// Subfolders and files that cannot be deleted stay, silently; links are never followed.
void wipeTempFolder(const QString& path);

} // namespace tk
