// Reading the room left in the box's /tmp from its df answer.
#include "flash/restore_checks.h"

#include <gtest/gtest.h>

TEST(BoxRoom, AvailableBytesComeFromTheFieldThreeBeforeTheEnd)
{
    using tk::TmpRoom;
    const QString heading = QStringLiteral("Filesystem           1K-blocks      Used Available Use% Mounted on");
    struct Case {
        const char* name;
        QStringList answer;
        TmpRoom::Kind kind;
        qint64 bytes;
    } cases[] = {
        {"one line", {heading, "tmpfs                    32768      4096     28672  13% /tmp"}, TmpRoom::Known,
         28672 * 1024LL},
        {"wrapped after a long device name",
         {heading, "/dev/mtdblock/very-long-device-name", "     32768      4096     28672  13% /tmp"}, TmpRoom::Known,
         28672 * 1024LL},
        {"nothing left", {heading, "tmpfs 32768 32768 0 100% /tmp"}, TmpRoom::Known, 0},
        // A file system of 0 blocks (a ramfs): no line at all, or a line of zeros.
        {"heading only", {heading}, TmpRoom::Untold, 0},
        {"a line of zeros", {heading, "ramfs 0 0 0 0% /tmp"}, TmpRoom::Untold, 0},
        {"an error instead", {"df: /tmp: No such file or directory"}, TmpRoom::Unreadable, 0},
        {"no use column", {heading, "tmpfs 32768 4096 28672 /tmp"}, TmpRoom::Unreadable, 0},
        {"empty", {}, TmpRoom::Unreadable, 0},
    };
    for (const Case& c : cases) {
        const TmpRoom room = tk::tmpRoomInDf(c.answer);
        EXPECT_EQ(room.kind, c.kind) << c.name;
        EXPECT_EQ(room.availableBytes, c.bytes) << c.name;
    }
}
