#include "settings/receive.h"

#include "settings/folder_rules.h"
#include "settings/progress_rules.h"
#include "settings/selection.h"
#include "connection/ftp_client.h"
#include "core/error_text.h"
#include "core/folder_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <exception>

namespace tk::settings {
namespace {

QString withSlash(const QString& dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

void showProgress(SettingsHost& host, int p)
{
    host.setProgress(p, QString::number(p));
    host.processEvents();
}

// Deletes the plain files of a folder; subfolders stay.
void deleteFilesIn(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

void download(FtpClient& ftp, const QString& boxPath, const QString& localFile)
{
    ftp.get(boxPath, localFile);
    // A return from get() is not taken as proof of a file: if none is there, the receive fails.
    if (!QFileInfo(localFile).isFile())
        throw Error(QStringLiteral("The box did not send ") + boxPath);
}

// Puts the freshly received folder in place of the last one. Subfolders that someone kept in
// the old folder move along; its files go.
void replaceFolder(const QString& fresh, const QString& target)
{
    const QFileInfo targetInfo(target);
    QString old;
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        old = target + QStringLiteral(".old");
        // Looks for a free name: target.old, then target.old1, target.old2. The link test is
        // needed because exists() follows links and is false for a dangling one.
        for (int n = 1; QFileInfo::exists(old) || QFileInfo(old).isSymLink(); ++n)
            old = target + QStringLiteral(".old") + QString::number(n);
        if (!QDir().rename(target, old))
            throw Error(QStringLiteral("Cannot replace the folder ") + target);
    }
    if (!QDir().rename(fresh, target)) {
        // The old folder goes back to its place before the error is raised.
        if (!old.isEmpty())
            QDir().rename(old, target);
        throw Error(QStringLiteral("Cannot replace the folder ") + target);
    }
    if (old.isEmpty())
        return;
    QDir oldDir(old);
    // Only a real folder is emptied entry by entry. Going through a link would move and delete
    // things in the folder it points to, so a link is removed as such.
    if (QFileInfo(old).isDir() && !QFileInfo(old).isSymLink()) {
        for (const QString& sub : oldDir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // A subfolder whose name the new folder already has stays behind; rmdir then fails on
            // the non-empty old folder and leaves it on disk.
            if (!QFileInfo::exists(QDir(target).filePath(sub)))
                QDir().rename(oldDir.filePath(sub), QDir(target).filePath(sub));
        }
        deleteFilesIn(old);
        QDir().rmdir(old);
    } else {
        QFile::remove(old);
    }
}

} // namespace

bool GetRemoteDirLIST(FtpClient& ftp, const QString& boxFolder, QStringList& remoteDirList)
{
    remoteDirList.clear();
    QString previous;
    try {
        previous = ftp.currentDir();
        ftp.changeDir(boxFolder);
        remoteDirList = ftp.nameList();
    } catch (const std::exception&) {
        remoteDirList.clear();
        return false;
    }
    // The listing is already complete, and BACKUP_SETTINGS downloads by absolute path, so it does
    // not depend on the way back having worked.
    try {
        ftp.changeDir(previous);
    } catch (const std::exception&) {
    }
    return true;
}

bool BACKUP_SETTINGS(FtpClient& ftp, SettingsHost& host, const QString& localDir, bool withTimer,
                     QStringList& remoteDirList)
{
    const QString local = withSlash(localDir);
    QDir().mkpath(local);
    deleteFilesIn(local);

    showProgress(host, kReceiveStart);

    // The result is not needed: a failed listing leaves the list empty, no satellite name is
    // found, and the receive goes on without that file.
    GetRemoteDirLIST(ftp, QLatin1String(kBoxSatelliteFolder), remoteDirList);
    const QString satellites = findSatelliteList(remoteDirList);
    // The box's own spelling is used for the download, but the local file gets the fixed name that
    // checkFolder and the send look for.
    if (!satellites.isEmpty())
        download(ftp, QLatin1String(kBoxSatelliteFolder) + satellites, local + QLatin1String(kSatelliteList));

    showProgress(host, kReceiveAfterSatellites);

    if (!GetRemoteDirLIST(ftp, QLatin1String(kBoxEnigmaFolder), remoteDirList))
        return false;

    QSet<QString> received;
    int q = kReceiveFirstEntry;
    for (const QString& name : std::as_const(remoteDirList)) {
        // isBareName keeps a listed name such as "../x" from being written outside the local
        // folder, and the set skips a name listed twice. Skipped names still move the bar: three
        // names show 36, 38 and 40, then 100.
        if (isBareName(name) && receiveSelects(name, withTimer) && !received.contains(name)) {
            download(ftp, QLatin1String(kBoxEnigmaFolder) + name, local + name);
            received.insert(name);
        }
        showProgress(host, q);
        q = receiveNextEntry(q);
    }
    showProgress(host, kDone);
    return true;
}

void receiveIntoFolder(FtpClient& ftp, SettingsHost& host, const QString& lastSettingsDir, bool withTimer,
                       QStringList& remoteDirList)
{
    const QString target = withoutTrailingSeparator(lastSettingsDir);

    QTemporaryDir fresh(target + QStringLiteral(".XXXXXX"));
    if (!fresh.isValid())
        throw Error(QStringLiteral("Settings not received: cannot create a folder beside ") + target);

    QString failure;
    try {
        if (!BACKUP_SETTINGS(ftp, host, fresh.path(), withTimer, remoteDirList))
            failure = QStringLiteral("the box did not list ") + QLatin1String(kBoxEnigmaFolder);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        throw Error(QStringLiteral("Settings not received: ") + failure + QStringLiteral("\r")
                    + target + QStringLiteral(" was left as it was"));

    QFile::setPermissions(fresh.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    fresh.setAutoRemove(false);
    try {
        replaceFolder(fresh.path(), target);
    } catch (...) {
        QDir(fresh.path()).removeRecursively();
        throw;
    }
}

} // namespace tk::settings
