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

} // namespace tk
