// Reading the room left in the box's /tmp from its df answer.
#include "flash/restore_checks.h"

#include <gtest/gtest.h>

TEST(BoxRoom, AvailableBytesComeFromTheFieldThreeBeforeTheEnd)
{
    const QString heading = QStringLiteral("Filesystem           1K-blocks      Used Available Use% Mounted on");
    struct Case {
        const char* name;
        QStringList answer;
        std::optional<qint64> bytes;
    } cases[] = {
        {"one line", {heading, "tmpfs                    32768      4096     28672  13% /tmp"}, 28672 * 1024LL},
        {"wrapped after a long device name",
         {heading, "/dev/mtdblock/very-long-device-name", "     32768      4096     28672  13% /tmp"}, 28672 * 1024LL},
        {"nothing left", {heading, "tmpfs 32768 32768 0 100% /tmp"}, 0},
        {"heading only", {heading}, std::nullopt},
        {"an error instead", {"df: /tmp: No such file or directory"}, std::nullopt},
        {"no use column", {heading, "tmpfs 32768 4096 28672 /tmp"}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tk::availableBytesInDf(c.answer), c.bytes) << c.name;
}
