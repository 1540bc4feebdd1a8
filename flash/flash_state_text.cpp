#include "flash/flash_state_text.h"

namespace tk {

namespace {

// A slow box: its flash erases 64 KB and writes and reads back 32 KB a second, and it takes
// a minute to restart.
constexpr qint64 kSlowEraseBytesPerSecond = 64 * 1024;
constexpr qint64 kSlowWriteBytesPerSecond = 32 * 1024;
constexpr qint64 kRestartSeconds = 60;

QString halfWritten(const QString& partition, const QString& again)
{
    return QStringLiteral("The %1 partition may be half written and the box may not start: leave it switched on "
                          "and %2 at once.")
        .arg(partition, again);
}

} // namespace

QString flashStateText(PartitionState jffs, PartitionState root, const QString& again)
{
    if (root == PartitionState::Begun)
        return halfWritten(QStringLiteral("root"), again);
    if (jffs == PartitionState::Begun)
        return halfWritten(QStringLiteral("jffs2"), again);
    if (jffs == PartitionState::Written && root == PartitionState::Untouched)
        return QStringLiteral("The jffs2 partition holds the backup's; the root partition was not changed.");
    if (jffs == PartitionState::Untouched && root == PartitionState::Untouched)
        return QStringLiteral("Nothing in the box's flash was changed.");
    return {};
}

int minutesToFinishAtMost(qint64 bytesToErase, qint64 bytesToWrite)
{
    const qint64 seconds = bytesToErase / kSlowEraseBytesPerSecond + bytesToWrite / kSlowWriteBytesPerSecond
                           + kRestartSeconds;
    return static_cast<int>((seconds + 59) / 60);
}

QString stillWritingText(qint64 bytesToErase, qint64 bytesToWrite, const QString& again)
{
    return QStringLiteral("The box's flasher may still be writing the flash; it restarts the box by itself once it "
                          "has finished. Leave the box switched on and wait until it has restarted, at most %1 "
                          "minutes; only if it has not restarted by then, %2.")
        .arg(minutesToFinishAtMost(bytesToErase, bytesToWrite))
        .arg(again);
}

} // namespace tk
