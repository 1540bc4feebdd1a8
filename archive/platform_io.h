// Everything the codec asks of the operating system: files read and written in blocks at any
// position, file status, folder listings, renaming and removing. The rest of the codec calls
// no system function directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tk::archive {

struct FileStatus {
    bool exists = false;
    bool regular = false;  // a plain file (also through a symbolic link)
    bool folder = false;
    std::int64_t size = 0;
    std::time_t modified = 0;
};
FileStatus fileStatus(const std::string& path);

struct FolderItem {
    std::string name;
    bool folder = false;  // a real folder, not a symbolic link to one
};
// The items of a folder in the order the file system lists them, without "." and "..";
// empty when it cannot be read.
std::vector<FolderItem> listFolder(const std::string& path);

// Renames from over to (replacing it); 0 or a result code.
int renameReplacing(const std::string& from, const std::string& to);
void removeFile(const std::string& path);
// The local time of a moment; false when it cannot be had.
bool localTime(std::time_t moment, std::tm& out);
// Text that no other run of this program on this machine uses at the same moment.
std::string uniqueSuffix();

// A file opened for block reads and writes at any position. Every failure throws
// EInOutError with the codec's result code for the system error (messages.h).
class RandomFile {
public:
    RandomFile() = default;
    ~RandomFile();
    RandomFile(const RandomFile&) = delete;
    RandomFile& operator=(const RandomFile&) = delete;

    // Opens an existing file for reading (others may go on reading and writing it).
    // 0 or a result code; never throws.
    int openForReading(const std::string& path);
    // Creates a new file that must not exist yet (mode 0666 less the umask); a symbolic
    // link of that name is never followed. 0, kIoFileExists or another result code; never
    // throws.
    int createNew(const std::string& path);
    static constexpr int kIoFileExists = 80;

    bool isOpen() const { return fd_ >= 0; }
    // Size of the open file.
    std::int64_t size() const;
    // Up to size bytes from the current position; 0 at the end of the file.
    std::size_t read(std::uint8_t* data, std::size_t size);
    // Reads exactly size bytes; a short read is an input/output error.
    void readExactly(std::uint8_t* data, std::size_t size);
    // Writes all bytes at the current position (a full disk gives code 101).
    void write(const std::uint8_t* data, std::size_t size);
    void seek(std::int64_t offset);
    std::int64_t position() const { return position_; }
    // Cuts the file at the current position.
    void truncate();
    // Writes the file's data through to the disk.
    void sync();
    // Starts writing that part of the file to the disk without waiting for it; a hint that
    // may be ignored (sync() reports failures).
    void startWriteBack(std::int64_t offset, std::int64_t length);
    // Sets the file's modification time; false when the system refused.
    bool setModified(std::time_t moment);
    // Closes; a failure to close is reported by the result, the descriptor is gone either way.
    int close();

private:
    void requireOpen() const;
    int fd_ = -1;
    std::int64_t position_ = 0;
};

}  // namespace tk::archive
