#include "platform_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "messages.h"
#include "zip_component.h"

namespace tk::archive {

namespace {

[[noreturn]] void raiseErrno()
{
    throw EInOutError::fromErrno(errno);
}

}  // namespace

FileStatus fileStatus(const std::string& path)
{
    // Returned with its defaults when stat fails for whatever reason, so exists == false does not
    // prove the name is free.
    FileStatus status;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return status;
    status.exists = true;
    status.regular = S_ISREG(st.st_mode);
    status.folder = S_ISDIR(st.st_mode);
    status.size = st.st_size;
    status.modified = st.st_mtime;
    return status;
}

std::vector<FolderItem> listFolder(const std::string& path)
{
    std::vector<FolderItem> items;
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir)
        return items;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string full = (path.empty() || path.back() == '/' ? path : path + "/") + name;
        // lstat looks at the link itself, and an item gone since readdir is left out.
        struct stat ls {};
        if (::lstat(full.c_str(), &ls) != 0)
            continue;
        items.push_back({name, S_ISDIR(ls.st_mode)});
    }
    ::closedir(dir);
    return items;
}

int renameReplacing(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : ioCodeFromErrno(errno);
}

void removeFile(const std::string& path)
{
    ::unlink(path.c_str());
}

bool localTime(std::time_t moment, std::tm& out)
{
    return ::localtime_r(&moment, &out) != nullptr;
}

std::string uniqueSuffix()
{
    // The process id separates running programs and the counter separates calls: process 1234 gets
    // "1234-0", then "1234-1".
    static unsigned counter = 0;
    return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

RandomFile::~RandomFile()
{
    close();
}

int RandomFile::openForReading(const std::string& path)
{
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    position_ = 0;
    return fd_ < 0 ? ioCodeFromErrno(errno) : 0;
}

int RandomFile::createNew(const std::string& path)
{
    close();
    // O_EXCL makes the test and the creation one step. Reading is needed too, as Writer::directory
    // reads the local headers back.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    position_ = 0;
    if (fd_ >= 0)
        return 0;
    return errno == EEXIST ? kIoFileExists : ioCodeFromErrno(errno);
}

void RandomFile::requireOpen() const
{
    if (fd_ < 0)
        throw EInOutError(kIoFileNotOpen);
}

std::int64_t RandomFile::size() const
{
    requireOpen();
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        raiseErrno();
    return st.st_size;
}

std::size_t RandomFile::read(std::uint8_t* data, std::size_t size)
{
    requireOpen();
    for (;;) {
        const ssize_t got = ::read(fd_, data, size);
        if (got >= 0) {
            position_ += got;
            return static_cast<std::size_t>(got);
        }
        // A signal that interrupts the call before any data arrives is no failure; the read is
        // repeated.
        if (errno != EINTR)
            raiseErrno();
    }
}

void RandomFile::readExactly(std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const std::size_t got = read(data, size);
        if (got == 0)
            throw EInOutError(100);  // read beyond the end of the file
        data += got;
        size -= got;
    }
}

void RandomFile::write(const std::uint8_t* data, std::size_t size)
{
    requireOpen();
    // The system may take only part: of 10 bytes with 4 written, the loop goes on with the last 6.
    while (size > 0) {
        const ssize_t put = ::write(fd_, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            raiseErrno();
        }
        // Without this a write that makes no progress would loop for ever.
        if (put == 0)
            throw EInOutError(kIoDiskFull, std::strerror(ENOSPC));
        position_ += put;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

void RandomFile::seek(std::int64_t offset)
{
    requireOpen();
    if (::lseek(fd_, offset, SEEK_SET) < 0)
        raiseErrno();
    position_ = offset;
}

void RandomFile::truncate()
{
    requireOpen();
    if (::ftruncate(fd_, position_) != 0)
        raiseErrno();
}

void RandomFile::sync()
{
    requireOpen();
    if (::fsync(fd_) != 0)
        raiseErrno();
}

void RandomFile::startWriteBack(std::int64_t offset, std::int64_t length)
{
    requireOpen();
    ::sync_file_range(fd_, offset, length, SYNC_FILE_RANGE_WRITE);
}

bool RandomFile::setModified(std::time_t moment)
{
    requireOpen();
    // UTIME_OMIT leaves the access time as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, {moment, 0}};
    return ::futimens(fd_, times) == 0;
}

int RandomFile::close()
{
    if (fd_ < 0)
        return 0;
    // fd_ is cleared whatever the result, so the destructor cannot close the number again after it
    // was given to another file.
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : ioCodeFromErrno(errno);
}

}  // namespace tk::archive
