// The loops the flash programs share: erase a partition block by block, copy one file or
// device into another a chunk (one erase block) at a time, with or without read-back, and
// the wait for the PC program's go-on signal between two partitions.
#pragma once

#include "../platform/device.h"

#include <stdint.h>

namespace box {

// The fixed sizes of the two partition dumps; the bases of the copy percentages.
constexpr int32_t kJffsDumpSize = 0x1C0000;
constexpr int32_t kRootDumpSize = 0x600000;

// The partition dumps, the go-on signal and the devices of the flash.
inline constexpr const char* kJffsDump = "/tmp/jimg";
inline constexpr const char* kRootDump = "/tmp/cimg";
inline constexpr const char* kGoOnSignal = "/tmp/goc";
inline constexpr const char* kRootDevice = "/dev/mtd/0";
inline constexpr const char* kJffsDevice = "/dev/mtd/1";

// How often one chunk that does not read back equal is written again before the
// program gives up.
constexpr unsigned kVerifyRewrites = 5;

// One buffer of a chunk's size, allocated when a phase starts and freed when it ends.
class ChunkBuffer {
public:
    explicit ChunkBuffer(uint32_t size);
    ~ChunkBuffer();
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;
    char* data() const { return data_; }
    uint32_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    char* data_;
    uint32_t size_;
};

// Progress of a copy phase: (base - remaining) * 100 / base, truncated.
int32_t copyPercent(int32_t base, int32_t remaining);
// Progress of an erase phase before the block at `start`: start * 100 / size, truncated.
int32_t erasePercent(uint32_t start, uint32_t size);

// Erases [0, size) block by block: the progress line before each block, the
// erase-failure line (text without "*** ") for a block that fails, then the next block.
void eraseBlocks(int fd, const platform::MtdInfo& info, const char* tag, const char* failureText);

enum class CopyEnd {
    Complete,         // the source read returned 0 bytes
    ReadFailed,       // the source could not be read
    WriteFailed,      // the destination took fewer bytes than were read (full, or an error)
    ReadBackFailed,   // the read-back descriptor could not be read or moved
    VerifyGaveUp,     // one chunk did not read back equal after the allowed rewrites
};

struct CopyPhase {
    const char* tag;      // phase tag of the progress lines
    int32_t base;         // bytes the percentages count against
    int source;
    int destination;
    int readBack = -1;    // a second descriptor on the destination, or -1: no read-back
    unsigned maxRewrites = kVerifyRewrites;
};

// Copies the source into the destination until a source read returns 0 bytes, one chunk
// of `buffer.size()` bytes at a time, printing one progress line per chunk. With a
// read-back descriptor every chunk is read back and compared; a chunk that differs
// prints the verify-error line and is written again. `verify` is the compare buffer
// (same size), unused without read-back.
CopyEnd copyChunks(const CopyPhase& phase, const ChunkBuffer& buffer, const ChunkBuffer* verify = nullptr);

// Raises the scheduling priority by a nice increment of -10.
void raisePriority();

// Waits until the go-on signal can be opened. Looks again every 20 ms: often enough that
// the PC program's signal is seen at once, seldom enough that the box's FTP server, which
// is delivering that very file, is not starved by our raised priority.
void waitForGoOn();

}  // namespace box
