#include "unzip_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>

#include "bitstream.h"
#include "explode.h"
#include "unreduce.h"
#include "messages.h"
#include "unshrink.h"
#include "zip_component.h"
#include "zip_format.h"

namespace tk::archive {
namespace {

constexpr std::size_t kBufferSize = 8192;
constexpr std::size_t kMaxNameLength = 255;

// The message of a decoder's damage that has one of its own, else empty.
std::string damageMessage(Damage damage)
{
    switch (damage) {
    case Damage::BadControlCode: return msg::kBadControlCode;
    case Damage::BadCode: return msg::kBadCode;
    case Damage::StackFull: return msg::stackOverflow(8192);
    case Damage::BadTree: return msg::kBadTree;
    case Damage::BadCoding: return msg::kBadCoding;
    case Damage::Ok:
    // These give no text of their own; decode reports them through the CRC message or
    // damagedEntry.
    case Damage::EndedEarly:
    case Damage::BadFollowers: break;
    }
    return {};
}

// Reported for an entry whose name would lead out of the target folder.
std::string unsafeName(const std::string& name)
{
    return "Unsafe file name " + name + " ! Skip next...";
}

// Reported for an entry whose stream is damaged although its CRC matches.
std::string damagedEntry(const std::string& path)
{
    return "File " + path + " is damaged ! Skip next...";
}

}  // namespace

bool isBareName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The length 4 keeps the final NUL in the search set. Without it the set would end at the
    // colon and a name with a NUL inside would pass, though c_str() stops at that NUL.
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

// The archive's bytes through one 8192-byte buffer. A read past the end of the file gives 0xFF
// bytes and sets ranOut.
class UnzipReader::Buffer {
public:
    explicit Buffer(ArchiveInput& input) : input_(input), data_(new std::uint8_t[kBufferSize]) {}

    void seek(std::int64_t offset)
    {
        // Still within the buffer, so nothing is read again. The upper bound is inclusive: at
        // start_ + fill_ the next take refills, and the input already stands there.
        if (offset >= start_ && offset <= start_ + static_cast<std::int64_t>(fill_)) {
            pos_ = static_cast<std::size_t>(offset - start_);
            return;
        }
        input_.seek(offset);
        start_ = offset;
        fill_ = pos_ = 0;
    }

    std::int64_t offset() const { return start_ + static_cast<std::int64_t>(pos_); }

    // Fills `size` bytes; those past the end of the file read as 0xFF.
    void read(std::uint8_t* out, std::size_t size)
    {
        while (size > 0) {
            const auto chunk = take(size);
            if (chunk.empty()) {
                std::memset(out, 0xFF, size);
                return;
            }
            std::memcpy(out, chunk.data(), chunk.size());
            out += chunk.size();
            size -= chunk.size();
        }
    }

    // Up to `most` of the next bytes, straight from the buffer; empty at the end of the file.
    std::span<const std::uint8_t> take(std::size_t most)
    {
        // A refill overwrites data_, so a span handed out earlier must be used up before the next
        // take. start_ moves on by the old fill_ first, to stay the offset of data_[0].
        if (pos_ == fill_) {
            start_ += static_cast<std::int64_t>(fill_);
            pos_ = 0;
            fill_ = input_.read(data_.get(), kBufferSize);
            if (fill_ == 0) {
                ranOut = true;
                return {};
            }
        }
        const std::size_t size = std::min(most, fill_ - pos_);
        const std::span<const std::uint8_t> chunk(data_.get() + pos_, size);
        pos_ += size;
        return chunk;
    }

    // Not cleared by seek, so an entry cut short also ends the walk at the next readHeader.
    bool ranOut = false;

private:
    ArchiveInput& input_;
    std::unique_ptr<std::uint8_t[]> data_;
    std::int64_t start_ = 0;  // file offset of data_[0]
    std::size_t fill_ = 0;
    std::size_t pos_ = 0;
};

// One local header. run reuses a single Entry, so readHeader must set every field each time.
struct UnzipReader::Entry {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t dosDateTime = 0;
    std::uint32_t crc = 0;
    std::int32_t compressedSize = 0;
    std::int32_t size = 0;
    std::string name;
    bool nameTooLong = false;
    std::int64_t dataStart = 0;
};

// The compressed bytes of one entry. The progress value of a byte handed out is
// 100 - Round(left / size × 100), left counting the bytes not yet handed out with that one;
// the event comes with the first byte and then at each byte whose value differs from the one
// before.
class UnzipReader::EntrySource : public ByteSource {
public:
    EntrySource(Buffer& buffer, std::int32_t size, const std::function<void(std::int16_t)>& progress)
        : buffer_(buffer), size_(size), left_(size), progress_(progress)
    {
    }

    std::span<const std::uint8_t> next() override
    {
        if (left_ <= 0)
            return {};
        const auto chunk = buffer_.take(static_cast<std::size_t>(left_));
        if (chunk.empty()) {
            left_ = 0;
            short_ = true;
            return {};
        }
        const std::int32_t end = left_ - static_cast<std::int32_t>(chunk.size());
        if (progress_) {
            while (left_ > end) {
                const std::int16_t value = valueAt(left_);
                if (value != last_) {
                    last_ = value;
                    progress_(value);
                }
                left_ = std::max(end, lastWithValueBelow(left_, value));
            }
        }
        left_ = end;
        return chunk;
    }

    // Whether the archive ended before the entry's compressed size.
    bool endedShort() const { return short_; }

private:
    std::int16_t valueAt(std::int32_t left) const
    {
        return static_cast<std::int16_t>(100 - std::nearbyint(double(left) / size_ * 100));
    }

    // The greatest count below `left` whose value differs from `value`, the value at `left`
    // (the values only grow as the count falls); 0 when there is none.
    std::int32_t lastWithValueBelow(std::int32_t left, std::int16_t value) const
    {
        if (value >= 100)
            return 0;
        // Round(c / size × 100) falls below 100 - value near c = (100 - value - 0.5) × size / 100.
        std::int32_t c = std::clamp(static_cast<std::int32_t>((100 - value - 0.5) * size_ / 100.0), 0, left - 1);
        if (valueAt(c) == value) {
            while (c > 0 && valueAt(c) == value)
                --c;
        } else {
            while (c + 1 < left && valueAt(c + 1) != value)
                ++c;
        }
        return c;
    }

    Buffer& buffer_;
    std::int32_t size_;
    std::int32_t left_;
    const std::function<void(std::int16_t)>& progress_;
    std::int16_t last_ = -1;
    bool short_ = false;
};

// The decoded bytes on their way to the output, with their CRC-32.
class UnzipReader::CheckedSink : public ByteSink {
public:
    explicit CheckedSink(EntryOutput& output) : output_(output) {}
    void write(const std::uint8_t* data, std::size_t size) override
    {
        crc_ = crc32Update(crc_, data, size);
        count_ += size;
        output_.write(data, size);
    }
    std::uint32_t crc() const { return crc_; }
    std::uint64_t count() const { return count_; }

private:
    EntryOutput& output_;
    std::uint32_t crc_ = 0;
    std::uint64_t count_ = 0;
};

UnzipReader::UnzipReader(ArchiveInput& input, EntryOutput& output, ReaderEvents events, std::string archiveName,
                         std::string dir)
    : input_(input), output_(output), events_(std::move(events)), archiveName_(std::move(archiveName)),
      dir_(std::move(dir))
{
}

UnzipReader::~UnzipReader() = default;

void UnzipReader::report(const std::string& message, ReadProblem::Kind kind, const std::string& entry)
{
    if (problems_ == 0)
        first_ = {kind, entry};
    ++problems_;
    if (events_.error)
        events_.error(message);
}

void UnzipReader::run()
{
    Buffer buffer(input_);
    buffer_ = &buffer;
    // Declared after buffer, so it clears buffer_ before the buffer is destroyed, also when a read
    // or an event throws.
    struct Reset {
        Buffer*& b;
        ~Reset() { b = nullptr; }
    } reset{buffer_};

    buffer.seek(kFirstHeader);
    Entry entry;
    while (readHeader(entry)) {
        if (entry.nameTooLong) {
            report(msg::kBadName);
        } else if (!isBareName(entry.name)) {
            report(unsafeName(entry.name));
        } else if (!events_.wanted || events_.wanted(entry.name)) {
            extract(entry);
        }
        // Needed even after extract, because a decoder may stop before the compressed data ends,
        // and a skipped entry has not been read at all. With dataStart 100 and compressedSize 50
        // the next header is read at 150.
        buffer.seek(entry.dataStart + entry.compressedSize);
    }
}

// Reads the local header at the current position. False ends the walk: the central directory
// or the end record was reached, or the header is damaged (reported).
bool UnzipReader::readHeader(Entry& entry)
{
    Buffer& in = *buffer_;
    std::uint8_t header[30];
    in.read(header, 4);
    const std::uint32_t signature = getLe32(header);
    if (!in.ranOut && (signature == kCentralRecordSignature || signature == kEndRecordSignature))
        return false;
    in.read(header + 4, 26);
    const std::uint16_t nameLength = getLe16(header + 26);
    const std::uint16_t extraLength = getLe16(header + 28);
    std::string name(nameLength, '\0');
    in.read(reinterpret_cast<std::uint8_t*>(name.data()), nameLength);
    const std::int64_t dataStart = in.offset() + extraLength;

    entry.flags = getLe16(header + 6);
    entry.method = getLe16(header + 8);
    entry.dosDateTime = getLe32(header + 10);
    entry.crc = getLe32(header + 14);
    entry.compressedSize = static_cast<std::int32_t>(getLe32(header + 18));
    entry.size = static_cast<std::int32_t>(getLe32(header + 22));
    entry.nameTooLong = nameLength > kMaxNameLength || extraLength > kMaxNameLength;
    entry.name = std::move(name);
    entry.dataStart = dataStart;

    // A header that is not one, or that the file cuts short, leaves nothing to walk on by.
    if (signature != kLocalHeaderSignature || in.ranOut || entry.compressedSize < 0) {
        report(msg::badHeader(archiveName_), in.ranOut ? ReadProblem::Kind::Cut : ReadProblem::Kind::HeaderDamaged);
        return false;
    }
    return true;
}

void UnzipReader::extract(const Entry& entry)
{
    // Past this point there is an output to settle: each way out below ends in a successful close
    // or a discard.
    if (const int code = output_.create(entry.name); code != 0) {
        report(ioCheckMessage(code));
        return;
    }
    int closed = 0;
    try {
        CheckedSink sink(output_);
        if (!decode(entry, sink)) {
            output_.discard();
            return;
        }
        closed = output_.close(entry.dosDateTime);
    } catch (...) {
        // A failed read or write drops the partial output here and then ends the whole run, not
        // just this entry.
        output_.discard();
        throw;
    }
    if (closed != 0) {
        report(ioCheckMessage(closed));
        output_.discard();
    }
}

// Decodes the entry into sink; false when a problem was reported for it.
bool UnzipReader::decode(const Entry& entry, CheckedSink& sink)
{
    buffer_->seek(entry.dataStart);
    EntrySource source(*buffer_, entry.compressedSize, events_.progress);
    BitReader bits(source);
    Damage damage = Damage::Ok;
    const char* outOfMemory = msg::kNoMemoryForLzw;
    try {
        switch (entry.method) {
        case 0:
            for (auto chunk = source.next(); !chunk.empty(); chunk = source.next())
                sink.write(chunk.data(), chunk.size());
            break;
        case 1:
            outOfMemory = msg::kNoMemoryForUnshrink;
            damage = unshrink(bits, sink);
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            outOfMemory = msg::kNoMemoryForUnreduce;
            damage = unreduce(bits, sink, entry.method, entry.size);
            break;
        case 6:
            outOfMemory = msg::kNoMemoryForExplode;
            damage = explode(bits, sink, entry.flags, entry.size);
            break;
        default:
            report(msg::unknownMethod(entry.method, entry.name));
            return false;
        }
    } catch (const std::bad_alloc&) {
        report(outOfMemory);
        return false;
    }
    // The archive itself ended inside the entry's data.
    if (damage == Damage::Ok && source.endedShort())
        damage = Damage::EndedEarly;

    // The header states the decoded size; any other count is a damaged entry.
    const bool sizeDiffers = sink.count() != static_cast<std::uint32_t>(entry.size);

    const ReadProblem::Kind kind =
        damage == Damage::EndedEarly ? ReadProblem::Kind::Cut : ReadProblem::Kind::EntryDamaged;
    bool ok = true;
    if (const std::string message = damageMessage(damage); !message.empty()) {
        report(message, kind, entry.name);
        ok = false;
    }
    if (sink.crc() != entry.crc) {
        report(msg::badCrc(dir_ + entry.name, entry.crc, sink.crc()), kind, entry.name);
        ok = false;
    } else if ((damage != Damage::Ok || sizeDiffers) && ok) {
        report(damagedEntry(dir_ + entry.name), kind, entry.name);
        ok = false;
    }
    return ok;
}

// ---- files on disk ----

FileArchiveInput::~FileArchiveInput()
{
    close();
}

int FileArchiveInput::open(const std::string& path)
{
    close();
    errno = 0;
    file_ = std::fopen(path.c_str(), "rb");
    return file_ ? 0 : ioCodeFromErrno(errno);
}

int FileArchiveInput::close()
{
    if (!file_)
        return 0;
    const int result = std::fclose(file_);
    // fclose gives up the stream even when it fails, so the pointer must be dropped in both cases.
    file_ = nullptr;
    return result == 0 ? 0 : ioCodeFromErrno(errno);
}

std::size_t FileArchiveInput::read(std::uint8_t* data, std::size_t size)
{
    if (!file_)
        throw EInOutError(kIoFileNotOpen);
    const std::size_t got = std::fread(data, 1, size, file_);
    // A short count alone means the end of the file, which Buffer::take must see as a count of 0,
    // not as an exception.
    if (got < size && std::ferror(file_))
        throw EInOutError::fromErrno(errno);
    return got;
}

void FileArchiveInput::seek(std::int64_t offset)
{
    if (!file_)
        throw EInOutError(kIoFileNotOpen);
    // Offsets of the format stay below 2^32; one beyond what fseek takes lies past the end.
    const int result = offset > std::numeric_limits<long>::max()
                           ? std::fseek(file_, 0, SEEK_END)
                           : std::fseek(file_, static_cast<long>(offset), SEEK_SET);
    if (result != 0)
        throw EInOutError::fromErrno(errno);
}

FolderOutput::FolderOutput(std::string dir) : dir_(std::move(dir))
{
    // write keeps pending_ at kWriteBlock bytes or fewer and clear keeps the capacity, so this one
    // allocation serves every entry.
    pending_.reserve(kWriteBlock);
}

FolderOutput::~FolderOutput()
{
    if (file_.isOpen())
        discard();
}

int FolderOutput::create(const std::string& name)
{
    // Plain joining, so dir_ must bring its own separator: "out/" and "a.bin" give "out/a.bin".
    // discard later removes the file by this path.
    path_ = dir_ + name;
    pending_.clear();
    // The old file goes before the new data has been decoded, so an entry that proves damaged
    // leaves neither behind.
    removeFile(path_);
    return file_.createNew(path_);
}

void FolderOutput::write(const std::uint8_t* data, std::size_t size)
{
    // Large pieces skip the copy, but only when nothing is pending, or they would overtake earlier
    // bytes.
    if (pending_.empty() && size >= kWriteBlock) {
        file_.write(data, size);
        return;
    }
    while (size > 0) {
        // With 10 bytes of room left and 25 arriving, 10 complete the block and are written out
        // with it, and 15 start the next one.
        const std::size_t room = std::min(size, kWriteBlock - pending_.size());
        pending_.insert(pending_.end(), data, data + room);
        data += room;
        size -= room;
        if (pending_.size() == kWriteBlock)
            writePending();
    }
}

void FolderOutput::writePending()
{
    file_.write(pending_.data(), pending_.size());
    pending_.clear();
}

int FolderOutput::close(std::uint32_t dosDateTime)
{
    // Comes before the time is set, since a later write would change the file's time again.
    writePending();
    // The high half is the date and the low half the time: 0x58216000 splits into 0x5821, 1
    // January 2024, and 0x6000, 12:00.
    const std::time_t when = fromDosDateTime(static_cast<std::uint16_t>(dosDateTime >> 16),
                                             static_cast<std::uint16_t>(dosDateTime & 0xFFFF));
    if (when != static_cast<std::time_t>(-1))
        file_.setModified(when);
    return file_.close();
}

void FolderOutput::discard()
{
    // Closed before removal, since some systems refuse to remove an open file.
    file_.close();
    pending_.clear();
    removeFile(path_);
}

}  // namespace tk::archive
