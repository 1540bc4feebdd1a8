#pragma once
// What a failed flash or restore left in the box's flash, as the failure message says it.
#include <QString>

namespace tk {

// How far one partition got.
enum class PartitionState { Untouched, Begun, Written };

// "Nothing in the box's flash was changed." when both are untouched; otherwise which partition
// may be half written (the box may not start; keep it switched on and `again` at once), or that
// the jffs2 partition holds the backup's while the root partition was not changed.
QString flashStateText(PartitionState jffs, PartitionState root, const QString& again);

} // namespace tk
