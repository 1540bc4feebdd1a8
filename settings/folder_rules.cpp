/*
 * Reads settings folders on disk and applies the name rules to what it finds. The folder check and
 * the send both start from folderEntries; filesToSend narrows that listing to regular files the
 * send selects, and folderHasSomethingToSend asks whether a channel list is among them.
 */
#include "settings/folder_rules.h"

#include "settings/selection.h"

#include <QDir>
#include <QFileInfo>

namespace tk::settings {

QString shortFolderDisplay(const QString& folder)
{
    const qsizetype lastSlash = folder.lastIndexOf(u'/');
    // "/home/user/box/lists" shows as "/home/user/b.../lists"; without any '/' nothing follows the
    // dots.
    const QString tail = lastSlash < 0 ? QString() : folder.mid(lastSlash);
    return folder.left(12) + QLatin1String("...") + tail;
}

FolderCheck checkFolderNames(const QStringList& names)
{
    FolderCheck check;
    for (const QString& name : names) {
        if (name.contains(QLatin1String("bouquet")) || name.contains(QLatin1String("service")))
            check.hasChannelLists = true;
        if (name == QLatin1String(kSatelliteList))
            check.hasSatelliteList = true;
    }
    return check;
}

QStringList folderEntries(const QString& folder)
{
    QDir dir(folder);
    // QDir takes an empty path as the current directory, so an empty folder name has to be caught
    // here.
    if (folder.isEmpty() || !dir.exists())
        return {};
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

FolderCheck checkFolder(const QString& folder)
{
    FolderCheck check = checkFolderNames(folderEntries(folder));
    // Replaces the result of the name check, which a subfolder called satellites.xml would also
    // pass.
    check.hasSatelliteList = QFileInfo(QDir(folder).filePath(QLatin1String(kSatelliteList))).isFile();
    return check;
}

QStringList filesToSend(const QString& folder, bool withTimer)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : folderEntries(folder)) {
        if (sendSelects(name, withTimer) && QFileInfo(dir.filePath(name)).isFile())
            files << name;
    }
    return files;
}

bool folderHasSomethingToSend(const QString& folder, bool withTimer)
{
    // The send replaces the box's channel lists, so a timer list alone is not enough.
    for (const QString& name : filesToSend(folder, withTimer)) {
        // A name that upload() would refuse does not count, and false leaves out names selected
        // only for "timer".
        if (travelsInFtpCommand(name) && sendSelects(name, false))
            return true;
    }
    return false;
}

} // namespace tk::settings
