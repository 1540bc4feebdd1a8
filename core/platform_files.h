#pragma once
// The few file-system calls that need the operating system itself: folders and files that
// only the current user may read, and a wipe that never follows a link.
#include <QByteArray>
#include <QString>

namespace tk::platform {

// A short text naming the current user (the numeric user id here).
QString currentUserTag();

// Makes `path` a folder that only the current user can enter: creates it with mode 0700
// when missing (one level), otherwise checks it is a real folder (not a link) owned by the
// user and narrows its mode to 0700. False with a reason in `why` when it is not usable.
bool ensurePrivateFolder(const QString& path, QString* why);

// Deletes every entry of the private folder `path` that is not a folder (a link is removed
// as a link, never followed), then tries to remove the folder. Entries that cannot go stay,
// silently. Does nothing when `path` is missing or not a private folder of the user.
void wipePrivateFolder(const QString& path);

// Writes `bytes` into a new file that only the current user can read (mode 0600). Fails
// when the file exists already or cannot be made.
bool writeNewPrivateFile(const QString& path, const QByteArray& bytes, QString* why);

} // namespace tk::platform
