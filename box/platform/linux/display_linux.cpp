// The receiver's frame buffer, remote control and video requests (32-bit PowerPC records).
#include "../display.h"

#include "../../common/io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <unistd.h>

namespace box::platform {

namespace {

constexpr unsigned long kGetVar = 0x4600;
constexpr unsigned long kPutVar = 0x4601;
constexpr unsigned long kGetFix = 0x4602;
constexpr unsigned long kPutCmap = 0x4605;

// The kernel fills this record by offset, so order and widths must stay. The three 16-bit steps
// end at byte 42, two padding bytes put lineLength at 44, and the tail is padded from 66 to 68.
struct FixScreenInfo {  // fb_fix_screeninfo of a 32-bit kernel, 68 bytes
    char id[16];
    uint32_t smemStart;
    uint32_t smemLen;
    uint32_t type, typeAux, visual;
    uint16_t xpanstep, ypanstep, ywrapstep;
    uint32_t lineLength;
    uint32_t mmioStart, mmioLen, accel;
    uint16_t reserved[3];
};
static_assert(sizeof(FixScreenInfo) == 68);

struct KernelCmap {  // fb_cmap
    uint32_t start, len;
    uint16_t *red, *green, *blue, *transp;
};

}  // namespace

int fbOpen() { return ::open("/dev/fb/0", O_RDWR); }

bool fbGetVar(int fd, FbVarInfo& info) { return ::ioctl(fd, kGetVar, &info) >= 0; }

bool fbPutVar(int fd, const FbVarInfo& info)
{
    FbVarInfo copy = info;  // the driver writes back what it made of the mode
    return ::ioctl(fd, kPutVar, &copy) >= 0;
}

bool fbGetFix(int fd, FbFixInfo& info)
{
    FixScreenInfo raw = {};
    if (::ioctl(fd, kGetFix, &raw) < 0)
        return false;
    // Copied only after the request succeeded; on failure the caller's record keeps its values.
    info.smemLen = raw.smemLen;
    info.lineLength = raw.lineLength;
    return true;
}

bool fbPutColourMap(int fd, const FbColourMap& map)
{
    // The kernel record takes non-const pointers, so they point into a local copy, which lives
    // until the request has returned.
    FbColourMap copy = map;
    KernelCmap raw = {0, 256, copy.red, copy.green, copy.blue, copy.transp};
    return ::ioctl(fd, kPutCmap, &raw) >= 0;
}

uint8_t* fbMap(int fd, uint32_t length)
{
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // mmap reports failure as MAP_FAILED, which is not null; callers are promised null.
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void fbUnmap(uint8_t* memory, uint32_t length) { ::munmap(memory, length); }

int remoteOpen()
{
    int fd = ::open("/dev/dbox/rc0", O_RDONLY);
    if (fd < 0)
        return -1;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    ::ioctl(fd, 0, 1);
    return fd;
}

// On a non-blocking descriptor an empty queue gives -1 at once, the same result as a real error;
// only errno tells them apart.
int32_t remoteRead(int fd, void* buffer, uint32_t n) { return static_cast<int32_t>(::read(fd, buffer, n)); }

int videoOpen(const char* path, int flags) { return ::open(path, flags); }

int videoRequestValue(int fd, uint32_t request, uint32_t value)
{
    return ::ioctl(fd, static_cast<unsigned long>(request), static_cast<unsigned long>(value));
}

int videoRequestPointer(int fd, uint32_t request, int32_t value)
{
    // Passes the address of the parameter itself, so anything the driver writes back there is lost
    // on return.
    return ::ioctl(fd, static_cast<unsigned long>(request), &value);
}

bool videoWrite(int fd, const void* data, uint32_t n) { return writeAll(fd, data, n); }

void videoClose(int fd) { ::close(fd); }

void waitMs(unsigned ms)
{
    timeval tv;
    // The microsecond part has to stay below one million, hence the split: 2500 ms becomes 2 s and
    // 500000 us.
    tv.tv_sec = static_cast<long>(ms / 1000);
    tv.tv_usec = static_cast<long>(ms % 1000) * 1000;
    ::select(0, nullptr, nullptr, nullptr, &tv);
}

}  // namespace box::platform
