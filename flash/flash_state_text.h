#pragma once
// What a failed flash or restore left in the box's flash, as the failure message says it.
#include <QString>

namespace tk {

// How far one partition got.
enum class PartitionState { Untouched, Begun, Written };

// "Nothing in the box's flash was changed." when both are untouched; otherwise which partition
// may be half written (the box may not start; keep it switched on and `again` at once), or that
// the jffs2 partition holds the backup's while the root partition was not changed. Only for a
// flash on which nothing runs any more.
QString flashStateText(PartitionState jffs, PartitionState root, const QString& again);

// The box's flasher (er, re) may still run: it finishes on its own once the PC has gone and
// restarts the box. The user waits for that restart, at most the minutes a slow box needs to
// erase `bytesToErase` and write and read back `bytesToWrite`, and only then does `again`.
QString stillWritingText(qint64 bytesToErase, qint64 bytesToWrite, const QString& again);

// Those minutes, rounded up, the restart included.
int minutesToFinishAtMost(qint64 bytesToErase, qint64 bytesToWrite);

} // namespace tk
