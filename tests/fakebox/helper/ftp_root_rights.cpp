// Preloaded into the simulated receiver's FTP server. The receiver's FTP user is root and may
// write every file, also those the box's shell made as root; the server here refuses uid 0.
// So its user (uid 2001) keeps one right of root, overriding file permissions, and uses it
// only to open files for writing: reads and listings see the permissions as they stand, and
// files it makes still belong to it. The server runs with the securebit that keeps
// capabilities across its change of uid (see the fakebox script).
// A test may also have the server lose the last byte of an upload and still report success:
// /etc/tksim/short_upload holds the name of the file (its last path component). It may have
// something else on the box fill the file system an upload goes to, just as the upload
// begins: /etc/tksim/fill_at_upload holds the name, the filler is .tksim-filler beside it. Or
// it may have the session end right after an upload has been stored whole, so that the client
// sees the upload fail although the file is there: /etc/tksim/lost_upload holds that file's name.
#include <linux/capability.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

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

// The descriptor of the upload that is to arrive one byte short, or -1; of the one whose
// session ends once it is stored, or -1.
int shortUploadFd = -1;
int lostUploadFd = -1;

bool namedIn(const char* switchFile, const char* path, int (*openFile)(const char*, int, ...))
{
    const int fd = openFile(switchFile, O_RDONLY);
    if (fd < 0)
        return false;
    char name[256] = {};
    const ssize_t n = read(fd, name, sizeof name - 1);
    close(fd);
    if (n <= 0)
        return false;
    name[strcspn(name, "\n")] = '\0';
    const char* last = strrchr(path, '/');
    return strcmp(last ? last + 1 : path, name) == 0;
}

// Fills the file system of `path` with a file beside it, until no block is left.
void fillBeside(const char* path, int (*openFile)(const char*, int, ...))
{
    char filler[4096] = {};
    const char* last = strrchr(path, '/');
    const std::size_t folder = last ? static_cast<std::size_t>(last - path + 1) : 0;
    if (folder + 16 > sizeof filler)
        return;
    memcpy(filler, path, folder);
    strcpy(filler + folder, ".tksim-filler");
    const int fd = openFile(filler, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    static const char zeros[4096] = {};
    while (write(fd, zeros, sizeof zeros) == static_cast<ssize_t>(sizeof zeros)) {
    }
    static const auto closeFile = real<int (*)(int)>("close");
    closeFile(fd);
}

} // namespace

extern "C" {

int close(int fd)
{
    static const auto closeFile = real<int (*)(int)>("close");
    if (fd >= 0 && fd == shortUploadFd) {
        shortUploadFd = -1;
        const off_t end = lseek(fd, 0, SEEK_END);
        if (end > 0 && ftruncate(fd, end - 1) != 0)
            errno = 0;
    }
    if (fd >= 0 && fd == lostUploadFd) {
        closeFile(fd);
        _exit(1); // the client's control connection drops before the transfer's answer
    }
    return closeFile(fd);
}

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
    if (fd >= 0 && namedIn("/etc/tksim/fill_at_upload", path, openFile))
        fillBeside(path, openFile);
    setCaps(kOverride, 0);
    if (fd >= 0 && namedIn("/etc/tksim/short_upload", path, openFile))
        shortUploadFd = fd;
    if (fd >= 0 && namedIn("/etc/tksim/lost_upload", path, openFile))
        lostUploadFd = fd;
    errno = error;
    return fd;
}

}
