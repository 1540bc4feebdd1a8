/*
 * Moves data between descriptors one buffer at a time and erases a partition one block at a time,
 * with a progress line for each step. copyChunks works from the current offsets of its
 * descriptors, so the caller positions them first and closes them afterwards. With read-back, all
 * three offsets advance together and step back together when a chunk compares unequal.
 */
#include "flash.h"

#include "io.h"
#include "marker.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace box {

// data_ is declared before size_ and so is set first; a failed allocation leaves the size at 0.
ChunkBuffer::ChunkBuffer(uint32_t size)
    : data_(static_cast<char*>(::malloc(size))), size_(data_ ? size : 0)
{
}

ChunkBuffer::~ChunkBuffer() { ::free(data_); }

int32_t copyPercent(int32_t base, int32_t remaining)
{
    if (base <= 0)
        return 0;
    // Widened because the product can pass 32 bits. With base 0x1C0000 and 0x20000 bytes copied,
    // 13107200 / 1835008 gives 7.
    return static_cast<int32_t>((static_cast<int64_t>(base) - remaining) * 100 / base);
}

int32_t erasePercent(uint32_t start, uint32_t size)
{
    if (size == 0)
        return 0;
    return static_cast<int32_t>(static_cast<uint64_t>(start) * 100 / size);
}

void eraseBlocks(int fd, const platform::MtdInfo& info, const char* tag, const char* failureText)
{
    // A 64-bit counter cannot wrap when the last step passes the top of the 32-bit range.
    for (uint64_t start = 0; start < info.size; start += info.erasesize) {
        toOutput(progressLine(tag, erasePercent(static_cast<uint32_t>(start), info.size)));
        if (!platform::mtdErase(fd, static_cast<uint32_t>(start), info.erasesize))
            toError(errorLine(failureText));
    }
}

namespace {

bool stepBack(int fd, int32_t n) { return ::lseek(fd, -static_cast<off_t>(n), SEEK_CUR) >= 0; }

}  // namespace

CopyEnd copyChunks(const CopyPhase& phase, const ChunkBuffer& buffer, const ChunkBuffer* verify)
{
    const bool readBack = phase.readBack >= 0;
    int32_t remaining = phase.base;
    unsigned rewrites = 0;
    for (;;) {
        int32_t got = readFull(phase.source, buffer.data(), buffer.size());
        if (got < 0)
            return CopyEnd::ReadFailed;
        if (got == 0)
            return CopyEnd::Complete;
        if (!writeAll(phase.destination, buffer.data(), static_cast<uint32_t>(got)))
            return CopyEnd::WriteFailed;
        platform::blockMoved();
        remaining -= got;
        const int32_t percent = copyPercent(phase.base, remaining);
        if (!readBack) {
            toOutput(progressLine(phase.tag, percent));
            continue;
        }
        if (readFull(phase.readBack, verify->data(), static_cast<uint32_t>(got)) != got)
            return CopyEnd::ReadBackFailed;
        platform::readBackArrived(verify->data(), static_cast<uint32_t>(got));
        if (::memcmp(buffer.data(), verify->data(), static_cast<size_t>(got)) == 0) {
            toOutput(progressLine(phase.tag, percent, true));
            // The limit counts per chunk, not over the whole copy.
            rewrites = 0;
            continue;
        }
        toOutput(verifyErrorLine(phase.tag, percent));
        // With maxRewrites 5, the sixth mismatch of one chunk ends the copy.
        if (++rewrites > phase.maxRewrites)
            return CopyEnd::VerifyGaveUp;
        if (!stepBack(phase.source, got))
            return CopyEnd::ReadFailed;
        if (!stepBack(phase.destination, got))
            return CopyEnd::WriteFailed;
        if (!stepBack(phase.readBack, got))
            return CopyEnd::ReadBackFailed;
        // Takes back the subtraction above, so the repeated chunk is not counted twice.
        remaining += got;
    }
}

void raisePriority() { ::nice(-10); }

void waitForGoOn()
{
    while (!fileOpens(kGoOnSignal))
        sleepMs(20);
}

}  // namespace box
