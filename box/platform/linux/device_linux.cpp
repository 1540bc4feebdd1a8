// The receiver's own requests. Request numbers and records are those of the receiver's
// kernel (32-bit PowerPC encoding); the file-system statistics use the old statfs system
// call, because the C library's statfs64 is missing from the receiver's kernel.
#include "../device.h"

#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace box::platform {

namespace {

constexpr unsigned long kMemGetInfo = 0x40204D01;
constexpr unsigned long kMemErase = 0x80084D02;

struct MtdInfoUser {  // 32 bytes
    uint8_t type;
    uint8_t pad[3];
    uint32_t flags;
    uint32_t size;
    uint32_t erasesize;
    uint32_t oobblock;
    uint32_t oobsize;
    uint32_t ecctype;
    uint32_t eccsize;
};
static_assert(sizeof(MtdInfoUser) == 32);

struct EraseInfoUser {
    uint32_t start;
    uint32_t length;
};
static_assert(sizeof(EraseInfoUser) == 8);

// struct statfs of a 32-bit kernel: every field one 32-bit word, 64 bytes in all.
struct KernelStatfs {
    uint32_t type;
    uint32_t bsize;
    uint32_t blocks;
    uint32_t bfree;
    uint32_t bavail;
    uint32_t files;
    uint32_t ffree;
    uint32_t fsid[2];
    uint32_t namelen;
    uint32_t spare[6];
};
static_assert(sizeof(KernelStatfs) == 64);

}  // namespace

bool mtdGetInfo(int fd, MtdInfo& info)
{
    MtdInfoUser raw = {};
    if (::ioctl(fd, kMemGetInfo, &raw) < 0 || raw.erasesize == 0)
        return false;
    info.size = raw.size;
    info.erasesize = raw.erasesize;
    return true;
}

bool mtdErase(int fd, uint32_t start, uint32_t length)
{
    EraseInfoUser erase = {start, length};
    return ::ioctl(fd, kMemErase, &erase) >= 0;
}

void blockMoved() {}

void readBackArrived(char*, uint32_t) {}

int frontPanelRequest(int fd, unsigned request)
{
    return ::ioctl(fd, request, 0);
}

bool fileSystemStats(const char* path, FsStats& stats)
{
    KernelStatfs raw = {};
    if (::syscall(SYS_statfs, path, &raw) != 0)
        return false;
    stats.blockSize = raw.bsize;
    stats.blocks = raw.blocks;
    stats.freeBlocks = raw.bfree;
    stats.availableBlocks = raw.bavail;
    return true;
}

}  // namespace box::platform
