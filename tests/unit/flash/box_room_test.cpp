// Reading the room left in the box's /tmp from its df answer.
#include "flash/upload_room.h"

#include <gtest/gtest.h>

TEST(BoxRoom, AvailableBytesComeFromTheFieldThreeBeforeTheEnd)
{
    using tk::DfRoom;
    const QString heading = QStringLiteral("Filesystem           1K-blocks      Used Available Use% Mounted on");
    struct Case {
        const char* name;
        QStringList answer;
        DfRoom::Kind kind;
        qint64 bytes;
    } cases[] = {
        {"one line", {heading, "tmpfs                    32768      4096     28672  13% /tmp"}, DfRoom::Known,
         28672 * 1024LL},
        {"wrapped after a long device name",
         {heading, "/dev/mtdblock/very-long-device-name", "     32768      4096     28672  13% /tmp"}, DfRoom::Known,
         28672 * 1024LL},
        {"nothing left", {heading, "tmpfs 32768 32768 0 100% /tmp"}, DfRoom::Known, 0},
        // A file system of 0 blocks (a ramfs): no line at all, or a line of zeros.
        {"heading only", {heading}, DfRoom::Untold, 0},
        {"a line of zeros", {heading, "ramfs 0 0 0 0% /tmp"}, DfRoom::Untold, 0},
        {"an error instead", {"df: /tmp: No such file or directory"}, DfRoom::Unreadable, 0},
        {"no use column", {heading, "tmpfs 32768 4096 28672 /tmp"}, DfRoom::Unreadable, 0},
        {"empty", {}, DfRoom::Unreadable, 0},
    };
    for (const Case& c : cases) {
        const DfRoom room = tk::roomInDf(c.answer);
        EXPECT_EQ(room.kind, c.kind) << c.name;
        EXPECT_EQ(room.availableBytes, c.bytes) << c.name;
    }
}
