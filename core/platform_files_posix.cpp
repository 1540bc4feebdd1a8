#include "core/platform_files.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tk::platform {
namespace {

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Opens `path` as a folder without following a link; -1 when it is no private folder of ours.
int openPrivateFolder(const QByteArray& path)
{
    int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString currentUserTag() { return QString::number(::geteuid()); }

bool ensurePrivateFolder(const QString& path, QString* why)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = errnoText();
        return false;
    }
    int fd = openPrivateFolder(p);
    if (fd < 0) {
        if (why) *why = QStringLiteral("not a folder of the current user");
        return false;
    }
    const bool ok = ::fchmod(fd, 0700) == 0;
    if (!ok && why) *why = errnoText();
    ::close(fd);
    return ok;
}

void wipePrivateFolder(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    int fd = openPrivateFolder(p);
    if (fd < 0)
        return;
    int listFd = ::dup(fd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) ::close(listFd);
        ::close(fd);
        return;
    }
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue; // subfolders stay
        ::unlinkat(fd, e->d_name, 0);
    }
    ::closedir(dir);
    ::close(fd);
    ::rmdir(p.constData()); // stays when something could not be deleted
}

bool writeNewPrivateFile(const QString& path, const QByteArray& bytes, QString* why)
{
    const QByteArray p = QFile::encodeName(path);
    int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why) *why = errnoText();
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (why) *why = errnoText();
            ::close(fd);
            ::unlink(p.constData());
            return false;
        }
        done += n;
    }
    if (::close(fd) != 0) {
        if (why) *why = errnoText();
        return false;
    }
    return true;
}

} // namespace tk::platform
