#pragma once
// Whether the dumps unpacked from a flash backup may be written into the box's flash. A
// damaged backup written there leaves a box that no longer starts, so the restore refuses
// unless the reader ran through without any problem and both dumps are there with exactly the
// size of their partition (a backup that simply lacks an entry reads without a problem).
#include <QString>

namespace tk {

struct UnpackOutcome {
    bool extracted = false;   // Extract() ran to its end
    bool hadProblems = true;  // the reader reported a problem
};

// Empty when the dumps jimg and cimg in `folder` may be restored; otherwise why not.
QString whyDumpsCannotBeRestored(const UnpackOutcome& outcome, const QString& folder);

} // namespace tk
