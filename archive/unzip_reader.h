// The walk that reads a backup archive back: it skips the 52-byte header, visits the local
// file headers one after another until the central directory (or the end record) and writes
// each chosen entry through its decoder. Input and output are abstract so that the same walk
// serves files on disk, buffers in tests and a fuzzer's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform_io.h"

namespace tk::archive {

// The archive, read from its start.
class ArchiveInput {
public:
    virtual ~ArchiveInput() = default;
    // Up to size bytes from the current position; 0 at the end. Throws EInOutError.
    virtual std::size_t read(std::uint8_t* data, std::size_t size) = 0;
    // Moves to an absolute offset (past the end is allowed: reads then give 0). Throws
    // EInOutError.
    virtual void seek(std::int64_t offset) = 0;
};

// Where the extracted entries go, one at a time.
class EntryOutput {
public:
    virtual ~EntryOutput() = default;
    // Starts the file of a bare entry name, replacing one of that name; 0 or a result code
    // (messages.h).
    virtual int create(const std::string& name) = 0;
    // Appends bytes. Throws EInOutError.
    virtual void write(const std::uint8_t* data, std::size_t size) = 0;
    // Ends the file and gives it the modification time packed as MS-DOS time (low half) and
    // date (high half); 0 or a result code.
    virtual int close(std::uint32_t dosDateTime) = 0;
    // Ends the file and deletes it (an entry that failed).
    virtual void discard() = 0;
};

struct ReaderEvents {
    std::function<void(const std::string& message)> error;  // one reported problem
    std::function<void(std::int16_t percent)> progress;     // at each change of its value
    std::function<bool(const std::string& name)> wanted;    // chooses the entries; unset: all
};

// What the first problem of a run was about, for a caller that tells it in its own words.
struct ReadProblem {
    enum class Kind {
        None,
        Cut,           // the archive ends inside an entry or a header
        EntryDamaged,  // an entry's data does not decode to its size and CRC
        HeaderDamaged, // a header is missing or broken where the walk expected one
        Other,         // a name, method, memory or file problem
    };
    Kind kind = Kind::None;
    std::string entry;  // the entry it concerns; empty when none
};

// One run over one archive.
class UnzipReader {
public:
    // archiveName appears in the header message, dir (ending with its separator) in front of
    // the entry name in the CRC message.
    UnzipReader(ArchiveInput& input, EntryOutput& output, ReaderEvents events, std::string archiveName,
                std::string dir);
    ~UnzipReader();
    UnzipReader(const UnzipReader&) = delete;
    UnzipReader& operator=(const UnzipReader&) = delete;

    // Walks every entry from byte 52 on. Throws EInOutError when a block read or write fails
    // (the current output is discarded first) and std::bad_alloc when the buffers cannot be had.
    void run();

    // Whether any problem was reported during the run.
    bool problemReported() const { return problems_ > 0; }
    const ReadProblem& firstProblem() const { return first_; }

    // The byte at which the walk starts: the backup header lies before it.
    static constexpr std::int64_t kFirstHeader = 52;

private:
    struct Entry;
    class Buffer;
    class EntrySource;
    class CheckedSink;

    bool readHeader(Entry& entry);
    void extract(const Entry& entry);
    bool decode(const Entry& entry, CheckedSink& sink);
    void report(const std::string& message, ReadProblem::Kind kind = ReadProblem::Kind::Other,
                const std::string& entry = {});

    ArchiveInput& input_;
    EntryOutput& output_;
    ReaderEvents events_;
    std::string archiveName_;
    std::string dir_;
    Buffer* buffer_ = nullptr;
    int problems_ = 0;
    ReadProblem first_;
};

// Entry names that may become a file inside the target folder: not empty, not "." or "..",
// no '/', '\\', ':' or NUL.
bool isBareName(const std::string& name);

// ArchiveInput over a file on disk.
class FileArchiveInput : public ArchiveInput {
public:
    // Opens the file for reading; 0 or a result code.
    int open(const std::string& path);
    // Closes the file; 0 or a result code.
    int close();
    ~FileArchiveInput() override;

    std::size_t read(std::uint8_t* data, std::size_t size) override;
    void seek(std::int64_t offset) override;

private:
    std::FILE* file_ = nullptr;
};

// EntryOutput into a folder on disk. Whatever stands under an entry's name (a file, a link
// of either kind) is removed first and a new file made, so nothing outside the folder is ever
// written through a link. The bytes go out in writes of kWriteBlock.
class FolderOutput : public EntryOutput {
public:
    // dir ends with its separator.
    explicit FolderOutput(std::string dir);
    ~FolderOutput() override;

    int create(const std::string& name) override;
    void write(const std::uint8_t* data, std::size_t size) override;
    int close(std::uint32_t dosDateTime) override;
    void discard() override;

    static constexpr std::size_t kWriteBlock = 256 * 1024;

private:
    void writePending();

    std::string dir_;
    std::string path_;
    RandomFile file_;
    std::vector<std::uint8_t> pending_;
};

}  // namespace tk::archive
