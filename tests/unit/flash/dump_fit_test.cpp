// The box's partitions read from its /proc/mtd, and whether a dump fits one.
#include "flash/dump_fit.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

const QString kHeading = QStringLiteral("dev:    size   erasesize  name");

TEST(DumpFit, PartitionsComeFromTheRowsOfMtd0AndMtd1)
{
    struct Case {
        const char* name;
        QStringList lines;
        std::optional<qint64> rootSize, rootErase, jffsSize, jffsErase;
    } cases[] = {
        {"a receiver's table",
         {kHeading, "mtd0: 00600000 00020000 \"root\"", "mtd1: 001c0000 00020000 \"var\"",
          "mtd2: 00040000 00020000 \"loader\"", "mtd3: 007c0000 00020000 \"all\""},
         0x600000, 0x20000, 0x1C0000, 0x20000},
        {"other sizes, rows in another order",
         {"mtd1: 00200000 00010000 \"var\"", "mtd0: 007E0000 00010000 \"root\""}, 0x7E0000, 0x10000, 0x200000,
          0x10000},
        {"no jffs2 row", {kHeading, "mtd0: 00600000 00020000 \"root\""}, {}, {}, {}, {}},
        {"an erase size of 0", {"mtd0: 00600000 00000000 \"root\"", "mtd1: 001c0000 00020000 \"var\""}, {}, {}, {}, {}},
        {"mtd10 is not mtd1", {"mtd0: 00600000 00020000 \"r\"", "mtd10: 001c0000 00020000 \"v\""}, {}, {}, {}, {}},
        {"an error instead", {"cat: /proc/mtd: No such file or directory"}, {}, {}, {}, {}},
        {"empty", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<BoxFlash> flash = boxFlashInProcMtd(c.lines);
        ASSERT_EQ(flash.has_value(), c.rootSize.has_value()) << c.name;
        if (!flash)
            continue;
        EXPECT_EQ(flash->root.size, *c.rootSize) << c.name;
        EXPECT_EQ(flash->root.eraseSize, *c.rootErase) << c.name;
        EXPECT_EQ(flash->jffs.size, *c.jffsSize) << c.name;
        EXPECT_EQ(flash->jffs.eraseSize, *c.jffsErase) << c.name;
    }
}

TEST(DumpFit, ADumpFitsWhenNoLargerThanItsPartitionAndInWholeEraseBlocks)
{
    const FlashPartition jffs{0x1C0000, 0x20000};
    struct Case {
        qint64 bytes;
        const char* why;
    } cases[] = {
        {0x1C0000, ""},
        {0x20000, ""},  // smaller: the rest of the partition stays erased
        {0x1C0000 - 1, "its jimg holds 1835007 bytes, not a whole number of the box's erase blocks of 131072 bytes"},
        {0x1C0000 + 0x20000, "its jimg holds 1966080 bytes, more than the box's jffs2 partition of 1835008 bytes"},
        {0x1C0000 + 1, "its jimg holds 1835009 bytes, more than the box's jffs2 partition of 1835008 bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(whyDumpDoesNotFit(QStringLiteral("jimg"), c.bytes, jffs, QStringLiteral("jffs2")),
                  QString::fromUtf8(c.why))
            << c.bytes;
}

} // namespace
} // namespace tk
