#pragma once
// What the carry-over of the running system's settings writes into a new image: the start
// script with the merge hook, and the box commands that copy the settings there.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tk::multiboot {

// The start-script line that runs the merge program while it exists.
inline constexpr char kMergeHookLine[] = "[ -f /bin/CJ_merge ] && /bin/CJ_merge";

// The image's start script rewritten: with the hook rule, the hook goes before the first
// line that runs /var/etc/init, unless a line already names /bin/CJ_merge; with the jffs2
// rule, every line that mounts a jffs2 file system becomes a comment. Lines end in LF.
QByteArray patchStartScript(const QByteArray& script, bool jffs2Rule, bool hookRule);

// The image's start script, inside its folder.
inline constexpr char kStartScript[] = "etc/init.d/rcS";

// What the carry-over writes inside the image folder (besides the start script).
QStringList carryOverPaths();

// The box commands that put the running system's settings into the image folder `image`
// (its path quoted as one word in each), after the merge program and its key list.
QStringList carryOverCommands(const QString& image);

} // namespace tk::multiboot
