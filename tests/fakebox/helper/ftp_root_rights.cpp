// Preloaded into the simulated receiver's FTP server. The receiver's FTP user is root and may
// write every file, also those the box's shell made as root; the server here refuses uid 0.
// So its user (uid 2001) keeps one right of root, overriding file permissions, and uses it
// only to open files for writing: reads and listings see the permissions as they stand, and
// files it makes still belong to it. The server runs with the securebit that keeps
// capabilities across its change of uid (see the fakebox script).
#include <linux/capability.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

constexpr unsigned kOverride = 1u << CAP_DAC_OVERRIDE;

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool setCaps(unsigned permitted, unsigned effective)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    data[0].permitted = permitted;
    data[0].effective = effective;
    return syscall(SYS_capset, &header, data) == 0;
}

bool mayOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    return syscall(SYS_capget, &header, data) == 0 && (data[0].permitted & kOverride) && getuid() != 0;
}

} // namespace

extern "C" {

// The few libcap declarations used here (its development headers are not needed).
using cap_t = struct _cap_struct*;
int cap_set_flag(cap_t caps, int flag, int count, const int* values, int value);

// The server's own set for its sessions, with the right kept in reserve (not in effect).
int cap_set_proc(cap_t caps)
{
    constexpr int kPermitted = 1, kSet = 1;
    static const int right[] = {CAP_DAC_OVERRIDE};
    cap_set_flag(caps, kPermitted, 1, right, kSet);
    static const auto setProc = real<int (*)(cap_t)>("cap_set_proc");
    return setProc ? setProc(caps) : -1;
}

// Once the session runs as its user, the reserved right is all it keeps.
int setuid(uid_t uid)
{
    static const auto setUid = real<int (*)(uid_t)>("setuid");
    const int result = setUid(uid);
    if (result == 0 && uid != 0)
        setCaps(kOverride, 0);
    return result;
}

int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, unsigned));
        va_end(args);
    }
    static const auto openFile = real<int (*)(const char*, int, ...)>("open");
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (!writing || !mayOverride())
        return openFile(path, flags, mode);
    setCaps(kOverride, kOverride);
    const int fd = openFile(path, flags, mode);
    const int error = errno;
    setCaps(kOverride, 0);
    errno = error;
    return fd;
}

}
