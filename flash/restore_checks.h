#pragma once
// Whether the dumps unpacked from a flash backup may be written into the box's flash. A
// damaged backup written there leaves a box that no longer starts, so the restore refuses
// unless the reader ran through without any problem and both dumps are there and not empty (a
// backup that simply lacks an entry reads without a problem). Partitions differ in size from
// box to box: re refuses a dump larger than the box's partition before it erases that partition.
#include "archive/unzip_reader.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tk {

struct UnpackOutcome {
    bool extracted = false;   // Extract() ran to its end
    bool hadProblems = true;  // the reader reported a problem
    archive::ReadProblem problem; // what its first problem was about
};

// Empty when the dumps jimg and cimg in `folder` may be restored; otherwise why not.
QString whyDumpsCannotBeRestored(const UnpackOutcome& outcome, const QString& folder);

// The bytes available in the file system of the box's "df /tmp" answer: the number three
// fields before the end of its last line (a line too long may have been wrapped, so the lines
// after the heading are read as one). nullopt when the answer holds no such number.
std::optional<qint64> availableBytesInDf(const QStringList& answer);

} // namespace tk
