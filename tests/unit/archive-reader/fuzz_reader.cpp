// Fuzz target: any bytes as a whole backup file (52-byte header included), walked with every
// entry extracted into memory.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "archive/unzip_reader.h"
#include "archive/zip_component.h"

namespace {

using namespace tk::archive;

// Borrows the fuzzer's bytes without copying them, so they must outlive the reader's run.
class MemoryInput : public ArchiveInput {
public:
    MemoryInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t read(std::uint8_t* out, std::size_t n) override
    {
        // The comparison comes first because size_ - pos_ is unsigned: with 10 bytes and a seek to
        // 12 it would wrap to a huge count, whereas here got is 0.
        const std::size_t got = pos_ < size_ ? std::min(n, size_ - pos_) : 0;
        std::memcpy(out, data_ + pos_, got);
        pos_ += got;
        return got;
    }
    void seek(std::int64_t offset) override { pos_ = static_cast<std::size_t>(offset); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Remembers just whether a file is open, and traps when the reader breaks the order create, write,
// close; discard is accepted at any time.
class NullOutput : public EntryOutput {
public:
    int create(const std::string& name) override
    {
        if (!isBareName(name) || open_)
            __builtin_trap();  // only bare names, one file at a time
        open_ = true;
        return 0;
    }
    void write(const std::uint8_t*, std::size_t) override
    {
        if (!open_)
            __builtin_trap();
    }
    // exchange clears the flag while reading it, so a second close in a row traps.
    int close(std::uint32_t) override { return std::exchange(open_, false) ? 0 : (__builtin_trap(), 0); }
    void discard() override { open_ = false; }

private:
    bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryInput input(data, size);
    NullOutput output;
    int messages = 0;
    ReaderEvents events;
    events.error = [&](const std::string&) { ++messages; };
    UnzipReader reader(input, output, events, "fuzz.tkz", "/out/");
    reader.run();
    // Both directions count: a problem without a message traps, and so does a message without a
    // problem.
    if (reader.problemReported() != (messages > 0))
        __builtin_trap();
    return 0;
}
