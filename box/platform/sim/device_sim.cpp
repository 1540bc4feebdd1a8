// The simulated receiver's devices: regular files at the receiver's paths.
//   /dev/mtd/N            a partition; its size is the file's size
//   /etc/tksim/erasesize  erase-block size (decimal or 0x-hex), 0x20000 when missing;
//                         unreadable or 0 makes the get-info request fail
//   /etc/tksim/block_delay_ms  optional wait per erase block copied or erased
//   /etc/tksim/spoil_readback  "N": the N-th chunk read back for a verify (from 1) comes
//                         back with its first byte inverted; "all": every one does
//   /etc/tksim/fail_erase "N": the N-th block erase of the run (from 1) fails and leaves
//                         the block as it was
//   /dev/dbox/fp0         the front panel; each request is logged to /dev/dbox/fp0.log
#include "../device.h"

#include "../../common/io.h"
#include "../../common/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace box::platform {

namespace {

constexpr uint32_t kDefaultEraseSize = 0x20000;

// Reads a small number file; `fallback` when the file is missing, false when unreadable.
bool readNumberFile(const char* path, uint32_t fallback, uint32_t& value)
{
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        value = fallback;
        return true;
    }
    char buf[32];
    int32_t n = readFull(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buf[n] = 0;
    const char* p = buf;
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint64_t v = 0;
    bool any = false;
    for (; *p; ++p) {
        unsigned d;
        if (*p >= '0' && *p <= '9')
            d = static_cast<unsigned>(*p - '0');
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = static_cast<unsigned>(*p - 'a' + 10);
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = static_cast<unsigned>(*p - 'A' + 10);
        else if (*p == '\n' || *p == '\r' || *p == ' ')
            break;
        else
            return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFu)
            return false;
        any = true;
    }
    if (!any)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

void blockDelay()
{
    static int delayMs = -1;
    if (delayMs < 0) {
        uint32_t v = 0;
        delayMs = readNumberFile("/etc/tksim/block_delay_ms", 0, v) ? static_cast<int>(v) : 0;
    }
    if (delayMs > 0)
        sleepMs(static_cast<unsigned>(delayMs));
}

// Which read-backs come back spoiled: 0 none, kEvery all, else the n-th of this run.
constexpr uint32_t kEvery = 0xFFFFFFFFu;

uint32_t spoiledReadBack()
{
    const char* path = "/etc/tksim/spoil_readback";
    int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return 0;
    char word[4] = {};
    int32_t n = readFull(fd, word, 3);
    ::close(fd);
    if (n == 3 && word[0] == 'a' && word[1] == 'l' && word[2] == 'l')
        return kEvery;
    uint32_t which = 0;
    return readNumberFile(path, 0, which) ? which : 0;
}

}  // namespace

bool mtdGetInfo(int fd, MtdInfo& info)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0xFFFFFFFFLL)
        return false;
    uint32_t erasesize = 0;
    if (!readNumberFile("/etc/tksim/erasesize", kDefaultEraseSize, erasesize) || erasesize == 0)
        return false;
    info.size = static_cast<uint32_t>(st.st_size);
    info.erasesize = erasesize;
    return true;
}

bool mtdErase(int fd, uint32_t start, uint32_t length)
{
    static uint32_t failing = 0;
    static bool known = false;
    static uint32_t erases = 0;
    if (!known && !readNumberFile("/etc/tksim/fail_erase", 0, failing))
        failing = 0;
    known = true;
    if (++erases == failing)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    uint64_t end = static_cast<uint64_t>(start) + length;
    if (end > static_cast<uint64_t>(st.st_size))
        end = static_cast<uint64_t>(st.st_size);
    static char ones[4096];
    if (ones[0] == 0)
        for (char& c : ones)
            c = static_cast<char>(0xFF);
    for (uint64_t at = start; at < end;) {
        uint64_t n = end - at < sizeof ones ? end - at : sizeof ones;
        if (::pwrite(fd, ones, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n))
            return false;
        at += n;
    }
    blockDelay();
    return true;
}

void blockMoved() { blockDelay(); }

void readBackArrived(char* data, uint32_t n)
{
    static uint32_t spoiled = spoiledReadBack();
    static uint32_t seen = 0;
    ++seen;
    if (n > 0 && (spoiled == kEvery || seen == spoiled))
        data[0] = static_cast<char>(~data[0]);
}

int frontPanelRequest(int fd, unsigned request)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    int log = ::open("/dev/dbox/fp0.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log < 0)
        return -1;
    Text line;
    line.add("request ").addNumber(request).add('\n');
    bool ok = writeAll(log, line.data(), line.size());
    ::close(log);
    return ok ? 0 : -1;
}

bool fileSystemStats(const char* path, FsStats& stats)
{
    struct statfs raw;
    if (::statfs(path, &raw) != 0)
        return false;
    stats.blockSize = static_cast<uint64_t>(raw.f_bsize);
    stats.blocks = static_cast<uint64_t>(raw.f_blocks);
    stats.freeBlocks = static_cast<uint64_t>(raw.f_bfree);
    stats.availableBlocks = static_cast<uint64_t>(raw.f_bavail);
    return true;
}

}  // namespace box::platform
