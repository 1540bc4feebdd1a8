#pragma once
// Whether the dumps of a flash backup fit the box they are to be written into: each dump
// entry a plain file, no larger than its partition as the box's kernel lists it in /proc/mtd,
// and a whole number of that partition's erase blocks. re makes its own size checks, but
// only when it reaches a partition: a root dump that does not fit would be found only once
// the jffs2 partition had been rewritten.
#include <QString>
#include <QStringList>

#include <optional>

namespace tk {

struct FlashPartition {
    qint64 size = 0;
    qint64 eraseSize = 0;
};

// The partitions that a flash backup holds: /dev/mtd/0 and /dev/mtd/1.
struct BoxFlash {
    FlashPartition root;
    FlashPartition jffs;
};

// The root (mtd0) and jffs2 (mtd1) partitions of a /proc/mtd answer, whose lines read
// `mtd1: 001c0000 00020000 "name"` (size and erase size in hex); nullopt unless both are
// there with sizes above 0.
std::optional<BoxFlash> boxFlashInProcMtd(const QStringList& lines);

// Empty when the dump `name` of `bytes` may be written into `partition` (the box's
// `partitionName` partition); otherwise why not.
QString whyDumpDoesNotFit(const QString& name, qint64 bytes, const FlashPartition& partition,
                          const QString& partitionName);

// Empty when every entry of the archive's directory named jimg or cimg is a plain file;
// otherwise why not (also when the directory cannot be read).
QString whyDumpEntriesAreNotPlainFiles(const QString& archivePath);

} // namespace tk
