// utimes for the receiver's Linux 2.4: the C library tries utimensat, then futimesat and
// utimes, which that kernel lacks; it has utime, which takes whole seconds. The extraction
// tool sets every file's times and gives up on the first failure, so without this it
// would stop at the first file on the box.
#include <errno.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

// The tool's calls are renamed to this function (config.h); this one calls the C library's.
#undef utimes

int tk_utimes(const char* path, const struct timeval times[2])
{
    int r = utimes(path, times);
    if (r == 0 || errno != ENOSYS)
        return r;
    struct utimbuf seconds;
    if (times) {
        seconds.actime = times[0].tv_sec;
        seconds.modtime = times[1].tv_sec;
    }
    return (int)syscall(SYS_utime, path, times ? &seconds : NULL);
}
