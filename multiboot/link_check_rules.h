#pragma once
// The box command that tells whether a path inside an image folder passes through a link that
// a tar or an image put there, before the program writes, removes or fetches anything there.
#include <QString>
#include <QStringList>

namespace tk::multiboot {

// Every path from `image` down to each of `relatives` ("etc/init.d/rcS" gives image/etc,
// image/etc/init.d, image/etc/init.d/rcS), each once, in order.
QStringList pathsBelow(const QString& image, const QStringList& relatives);

// One box command, with the shell's test only: writes into replyFile the position (from 1) in
// `paths` of the first symbolic link among them, 0 when none is one.
QString firstLinkCommand(const QStringList& paths, const QString& replyFile);

} // namespace tk::multiboot
