#pragma once
// Rules about the settings folders on the PC: the shortened display of the chosen folder,
// the check of a folder the user picks, and what a send would take from a folder.
#include <QString>
#include <QStringList>

namespace tk::settings {

// The first 12 characters of the folder, "...", then the folder's last part from its last
// '/' on (that '/' included). A short folder therefore shows whole before the "...".
QString shortFolderDisplay(const QString& folder);

// What the folder choice learns about a folder.
struct FolderCheck {
    bool hasChannelLists = false;  // a name holds "bouquet" or "service" (letter case counts)
    bool hasSatelliteList = false; // "satellites.xml" is there
};

FolderCheck checkFolderNames(const QStringList& names);

// Every entry of the folder, hidden ones too; empty when the folder cannot be read.
QStringList folderEntries(const QString& folder);

FolderCheck checkFolder(const QString& folder);

// The files of the folder that a send uploads, in the order the folder lists them.
QStringList filesToSend(const QString& folder, bool withTimer);

// A send may touch the box only when the folder still exists and holds at least one bouquet
// or service file that it uploads: the send deletes the box's lists first.
bool folderHasSomethingToSend(const QString& folder, bool withTimer);

} // namespace tk::settings
