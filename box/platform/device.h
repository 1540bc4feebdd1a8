// What the box programs need of the receiver beyond plain files: the flash (MTD) requests,
// the front panel and the file-system statistics. The receiver build uses the `linux`
// backend (the real requests); the build for this machine uses the `sim` backend, which
// serves the same paths as regular files inside the simulated receiver.
#pragma once

#include <stdint.h>

namespace box::platform {

struct MtdInfo {
    uint32_t size = 0;       // bytes
    uint32_t erasesize = 0;  // bytes of one erase block
};

// MEMGETINFO. False when the request fails or reports an unusable erase size.
bool mtdGetInfo(int fd, MtdInfo& info);
// MEMERASE of the block [start, start + length).
bool mtdErase(int fd, uint32_t start, uint32_t length);
// Called once per erase block a copy loop has moved (the simulated slow box waits here).
void blockMoved();
// Called with each chunk read back for the verify compare (the simulated box can spoil it).
void readBackArrived(char* data, uint32_t n);

// A front-panel request with no argument; the result of the request (negative: failed).
int frontPanelRequest(int fd, unsigned request);
constexpr unsigned kFrontPanelReboot = 2;

struct FsStats {
    uint64_t blockSize = 0;
    uint64_t blocks = 0;
    uint64_t freeBlocks = 0;
    uint64_t availableBlocks = 0;
};

// The statistics of the file system holding `path`; false when they cannot be had.
bool fileSystemStats(const char* path, FsStats& stats);

}  // namespace box::platform
