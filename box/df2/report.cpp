/*
 * Turns file-system block counts into the printed KiB figures and the used share, rounding each to
 * the nearest whole number.
 */
#include "report.h"

namespace box {

namespace {

// Blocks to KiB, rounded half up.
int64_t kib(uint64_t blocks, uint64_t blockSize)
{
    return static_cast<int64_t>((blocks * blockSize + 512) / 1024);
}

}  // namespace

Text spaceReport(const platform::FsStats& s)
{
    const uint64_t used = s.blocks >= s.freeBlocks ? s.blocks - s.freeBlocks : 0;
    // Free blocks that are not available stay out of the share: 2 used and 1 available give (200 +
    // 1) / 3 = 67.
    const uint64_t share = used + s.availableBlocks;
    const uint64_t percent = share == 0 ? 0 : (used * 100 + share / 2) / share;
    Text t;
    t.addNumber(kib(s.blocks, s.blockSize)).add('\n');
    t.addNumber(kib(used, s.blockSize)).add('\n');
    t.addNumber(kib(s.availableBlocks, s.blockSize)).add('\n');
    t.addNumber(static_cast<int64_t>(percent)).add("%\n");
    return t;
}

}  // namespace box
