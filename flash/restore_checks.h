#pragma once
// Whether the dumps unpacked from a flash backup may be written into the box's flash. A
// damaged backup written there leaves a box that no longer starts, so the restore refuses
// unless the reader ran through without any problem and both dumps are there and not empty (a
// backup that simply lacks an entry reads without a problem). Partitions differ in size from
// box to box: whether the dumps fit the box's own is checked against its partition table
// (flash/dump_fit.h).
#include "archive/unzip_reader.h"

#include <QString>
#include <QStringList>

namespace tk {

struct UnpackOutcome {
    bool extracted = false;   // Extract() ran to its end
    bool hadProblems = true;  // the reader reported a problem
    archive::ReadProblem problem; // what its first problem was about
};

// Empty when the dumps jimg and cimg in `folder` may be restored; otherwise why not.
QString whyDumpsCannotBeRestored(const UnpackOutcome& outcome, const QString& folder);

// The room in the file system of the box's answer to "df FOLDER": /tmp for the restore, and
// for tk::UploadRoom also the USB stick and the hard disk (the name says /tmp for its first
// use only). Unreadable: no df table (nothing, or an error); Untold: df gives no size, as for
// a file system of 0 blocks such as a ramfs (older busybox prints no line for it, newer one a
// line of zeros); Known: the bytes available, the number three fields before the end of its
// last line (a line too long may have been wrapped, so the lines after the heading are read
// as one).
struct TmpRoom {
    enum Kind { Unreadable, Untold, Known };
    Kind kind = Unreadable;
    qint64 availableBytes = 0;
};
TmpRoom tmpRoomInDf(const QStringList& answer);

} // namespace tk
