#include "flash/flash_state_text.h"

namespace tk {

namespace {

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

} // namespace tk
