// df2's four lines for given file-system statistics.
#include "df2/report.h"

#include <gtest/gtest.h>

#include <string>

namespace box {
namespace {

TEST(SpaceReport, RoundsToNearest)
{
    struct Case {
        const char* name;
        platform::FsStats stats;  // block size, blocks, free, available
        const char* report;
    } cases[] = {
        {"reserved blocks count in neither share", {4096, 1000, 250, 200}, "4000\n3000\n800\n79%\n"},
        {"half a KiB rounds up", {512, 1, 0, 0}, "1\n1\n0\n100%\n"},
        {"nothing used, nothing available", {4096, 0, 0, 0}, "0\n0\n0\n0%\n"},
        {"empty file system", {1024, 4096, 4096, 4096}, "4096\n0\n4096\n0%\n"},
        {"half a percent rounds up", {1024, 200, 199, 199}, "200\n1\n199\n1%\n"},
        // 16 TiB of 4 KiB blocks: more KiB than a 32-bit number holds.
        {"large disk", {4096, 0xFFFFFFFFull, 0x7FFFFFFFull, 0x7FFFFFFFull},
         "17179869180\n8589934592\n8589934588\n50%\n"},
    };
    for (const auto& c : cases) {
        Text t = spaceReport(c.stats);
        EXPECT_EQ(std::string(t.data(), t.size()), c.report) << c.name;
    }
}

}  // namespace
}  // namespace box
