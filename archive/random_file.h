// A file opened for block reads and writes at any position. Every failure throws
// EInOutError with the codec's result code for the system error (messages.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tk::archive {

class RandomFile {
public:
    RandomFile() = default;
    ~RandomFile();
    RandomFile(const RandomFile&) = delete;
    RandomFile& operator=(const RandomFile&) = delete;

    // Opens an existing file for reading (others may go on reading and writing it).
    // 0 or a result code; never throws.
    int openForReading(const std::string& path);
    // Creates a new file that must not exist yet (mode 0666 less the umask).
    // 0 or a result code; never throws.
    int createNew(const std::string& path);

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
    // Closes; a failure to close is reported by the result, the descriptor is gone either way.
    int close();

private:
    void requireOpen() const;
    int fd_ = -1;
    std::int64_t position_ = 0;
};

}  // namespace tk::archive
