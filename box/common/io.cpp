/*
 * Wraps the raw calls so that callers need not handle short transfers or, in the read, write and
 * sleep loops, interruption by a signal.
 */
#include "io.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace box {

bool writeAll(int fd, const void* data, uint32_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        // A write that takes 0 bytes counts as failure; repeating it could loop forever.
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<uint32_t>(w);
    }
    return true;
}

int32_t readFull(int fd, void* data, uint32_t n)
{
    char* p = static_cast<char*>(data);
    uint32_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        // At the end of the file the shorter count is returned, 0 when nothing was left.
        if (r == 0)
            break;
        got += static_cast<uint32_t>(r);
    }
    return static_cast<int32_t>(got);
}

bool fileOpens(const char* path)
{
    int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int64_t fileSize(int fd)
{
    off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return -1;
    return static_cast<int64_t>(end);
}

void sleepMs(unsigned ms)
{
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // nanosleep stores the unslept time back in ts, so an interrupted sleep goes on with the rest.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace box
