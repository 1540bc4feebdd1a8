#include "tzip.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "file_list.h"
#include "messages.h"
#include "platform_io.h"
#include "shrink.h"
#include "zip_format.h"

namespace tk::archive {

namespace {

constexpr std::size_t kBufferSize = 10240;
// Shrunk bytes are held in memory up to this much before they go to the archive: an entry
// that ends up stored then costs no writes for them.
constexpr std::size_t kHeldShrunkBytes = 32u << 20;
// Blocks of the stored copy; each is handed to the disk as soon as it is written, so that
// little is left for the final sync.
constexpr std::size_t kCopyBlock = 1u << 20;

// The run failed with a problem already reported: the archive is given up.
struct RunFailed {};

// The progress values Round(n / S × 100) of the byte counts n of a file of S bytes, found
// change by change: the counts in between would repeat the value before them.
class ByteProgress {
public:
    ByteProgress(std::int64_t fileSize, std::int64_t firstCount)
        : s_(static_cast<double>(fileSize)), next_(firstCount)
    {
    }

    // The first count to report: the first one, then each at which the value changes.
    std::int64_t nextChange() const { return next_; }
    // The value at the count nextChange() gave; moves on to the next change.
    std::int16_t take()
    {
        value_ = valueAt(next_);
        next_ = nextChangeAfter(next_);
        return value_;
    }

private:
    std::int16_t valueAt(std::int64_t n) const
    {
        double v = static_cast<double>(n) / s_ * 100.0;
        if (!(v <= kMost))  // also a file that was empty when opened and then grew
            v = kMost;
        // Rounded to the nearest, halves to even: adding and taking away 2^52 leaves no
        // fraction bits, and the default rounding mode rounds ties to even.
        constexpr double kNoFraction = 4503599627370496.0;
        return static_cast<std::int16_t>((v + kNoFraction) - kNoFraction);
    }

    // The first count after n whose value differs from value_ (the values never fall).
    std::int64_t nextChangeAfter(std::int64_t n) const
    {
        if (value_ >= kMost || !(s_ > 0))
            return std::numeric_limits<std::int64_t>::max();
        std::int64_t c = std::max<std::int64_t>(n + 1, static_cast<std::int64_t>((value_ + 0.5) * s_ / 100.0) - 1);
        if (valueAt(c) != value_) {
            while (c - 1 > n && valueAt(c - 1) != value_)
                --c;
        } else {
            while (valueAt(c) == value_)
                ++c;
        }
        return c;
    }

    static constexpr double kMost = 32767.0;
    double s_;
    std::int64_t next_;
    std::int16_t value_ = 0;
};

// The archive being written under its temporary name; removed unless it was committed.
class TemporaryArchive {
public:
    explicit TemporaryArchive(std::string target) : target_(std::move(target)) {}
    ~TemporaryArchive()
    {
        if (!path_.empty()) {
            file.close();
            removeFile(path_);
        }
    }

    // 0 or a result code.
    int create()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = target_ + ".tmp" + uniqueSuffix();
            const int rc = file.createNew(candidate);
            if (rc == 0) {
                path_ = candidate;
                return 0;
            }
            if (rc != RandomFile::kIoFileExists)
                return rc;
        }
        return kIoAccessDenied;
    }

    // Puts the finished archive in place of the target.
    void commit()
    {
        file.sync();
        if (const int rc = file.close())
            throw EInOutError(rc);
        if (const int rc = renameReplacing(path_, target_))
            throw EInOutError(rc);
        path_.clear();
    }

    RandomFile file;

private:
    std::string target_;
    std::string path_;
};

class Writer {
public:
    Writer(TZip& zip, RandomFile& archive, const std::string& arcFile)
        : zip_(zip), archive_(archive), arcFile_(arcFile)
    {
        in_.resize(kBufferSize);
        out_.reserve(kBufferSize * 6);
    }

    void header()
    {
        ArcHeader h;
        h.Signature = zip_.Signature;
        h.ImageName = zip_.ImageName;
        h.ImageSize = zip_.ImageSize;
        const auto bytes = h.encode();
        archive_.write(bytes.data(), bytes.size());
    }

    void entry(const TZipEntry& e, ShrinkEncoder& encoder)
    {
        const std::string path = e.Folder + e.Name;
        RandomFile input;
        if (input.openForReading(path) != 0) {
            zip_.DoError(msg::cannotOpen(e.Name));
            throw RunFailed{};
        }
        const std::int64_t openSize = input.size();
        if (openSize > kMaxArchiveOffset) {
            zip_.DoError(msg::fileTooLarge(path));
            throw RunFailed{};
        }
        encoder.reset();
        out_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(openSize, kHeldShrunkBytes)) + kBufferSize * 6);

        const std::int64_t p = archive_.position();
        LocalHeader local;
        local.fields.method = kMethodShrunk;
        local.fields.time = e.Time;
        local.fields.date = e.Date;
        local.fields.uncompressedSize = static_cast<std::uint32_t>(e.Size);
        local.fields.nameLength = static_cast<std::uint16_t>(e.Name.size());
        writeLocal(local, e.Name);
        const std::int64_t dataStart = archive_.position();

        // Shrink pass. Once the shrunk bytes have reached the size the file had when it was
        // opened, the entry is stored unless the file has grown beyond them: the rest is only
        // read for its CRC and its size.
        std::uint32_t crc = 0;
        std::int64_t n = 1;  // the progress counter: one ahead of the bytes seen
        std::int64_t bytesRead = 0;
        std::int64_t shrunkWhenStopped = -1;
        ByteProgress progress(openSize, n + 1);
        while (const std::size_t got = input.read(in_.data(), in_.size())) {
            bytesRead += static_cast<std::int64_t>(got);
            if (bytesRead > kMaxArchiveOffset) {
                zip_.DoError(msg::fileTooLarge(path));
                throw RunFailed{};
            }
            n += static_cast<std::int64_t>(got);
            while (zip_.OnProgress && progress.nextChange() <= n)  // it may take itself away
                zip_.OnProgress(zip_, progress.take());
            crc = crc32Update(crc, in_.data(), got);
            if (shrunkWhenStopped < 0) {
                encoder.feed(in_.data(), got, out_);
                drain(false, dataStart);
                const std::int64_t shrunk = archive_.position() - dataStart + static_cast<std::int64_t>(out_.size());
                if (!zip_.ShrinkToEnd && shrunk >= openSize)
                    shrunkWhenStopped = shrunk;
            }
        }
        if (shrunkWhenStopped >= 0) {
            discardHeld();
            if (bytesRead > shrunkWhenStopped)
                shrinkAgain(input, path, encoder, dataStart, bytesRead, crc);
        } else {
            encoder.finish(out_);
            drain(true, dataStart);
        }

        // Stopped early, the entry is stored: its shrunk bytes would have been more still.
        const std::int64_t compressed =
            shrunkWhenStopped >= 0 && bytesRead <= shrunkWhenStopped ? bytesRead : archive_.position() - dataStart;
        local.fields.crc32 = crc;
        local.fields.uncompressedSize = static_cast<std::uint32_t>(bytesRead);
        local.fields.compressedSize = static_cast<std::uint32_t>(compressed);
        const bool stored = compressed >= bytesRead;
        if (stored) {
            local.fields.method = kMethodStored;
            local.fields.compressedSize = static_cast<std::uint32_t>(bytesRead);
        }
        const std::int64_t end = archive_.position();
        archive_.seek(p);
        writeLocal(local, e.Name);
        if (stored)
            copyStored(input, path, bytesRead, crc);
        else
            archive_.seek(end);
        input.close();
    }

    // Central directory from the local headers written, then the end record.
    void directory()
    {
        const std::int64_t d = archive_.position();
        std::int64_t at = static_cast<std::int64_t>(ArcHeader::kSize);
        std::int64_t end = d;
        std::uint32_t size = 0;
        std::uint16_t count = 0;
        std::uint8_t raw[LocalHeader::kSize];
        std::string name;
        while (at < d) {
            archive_.seek(at);
            archive_.readExactly(raw, sizeof raw);
            LocalHeader local;
            LocalHeader::decode(raw, local);
            name.resize(local.fields.nameLength);
            archive_.readExactly(reinterpret_cast<std::uint8_t*>(name.data()), name.size());

            CentralRecord record;
            record.versionMadeBy = local.fields.version;
            record.fields = local.fields;
            record.localHeaderOffset = static_cast<std::uint32_t>(at);
            const auto bytes = record.encode();
            if (end + CentralRecord::kSize + name.size() + EndRecord::kSize > kMaxArchiveOffset) {
                zip_.DoError(msg::archiveTooLarge(arcFile_));
                throw RunFailed{};
            }
            archive_.seek(end);
            archive_.write(bytes.data(), bytes.size());
            archive_.write(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
            end = archive_.position();
            size += static_cast<std::uint32_t>(CentralRecord::kSize + name.size());
            ++count;
            at += static_cast<std::int64_t>(LocalHeader::kSize + name.size() + local.fields.compressedSize);
        }
        archive_.seek(end);
        EndRecord record;
        record.entries = count;
        record.directorySize = size;
        record.directoryOffset = static_cast<std::uint32_t>(d);
        const auto bytes = record.encode();
        archive_.write(bytes.data(), bytes.size());
    }

private:
    void writeLocal(const LocalHeader& local, const std::string& name)
    {
        const auto bytes = local.encode();
        archive_.write(bytes.data(), bytes.size());
        archive_.write(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
    }


    // Checks the archive's size limits once a buffer's worth of encoder output has come
    // (and at the end); the output is written once much of it is held, and at the end.
    void drain(bool all, std::int64_t dataStart)
    {
        if (out_.size() - checked_ < kBufferSize && !all)
            return;
        if (archive_.position() + static_cast<std::int64_t>(out_.size()) > kMaxArchiveOffset ||
            archive_.position() - dataStart + static_cast<std::int64_t>(out_.size()) > kMaxArchiveOffset) {
            zip_.DoError(msg::archiveTooLarge(arcFile_));
            throw RunFailed{};
        }
        checked_ = out_.size();
        if (out_.size() < kHeldShrunkBytes && !all)
            return;
        archive_.write(out_.data(), out_.size());
        discardHeld();
    }

    void discardHeld()
    {
        out_.clear();
        checked_ = 0;
    }

    // The file grew past the shrunk bytes after they had stopped: it might shrink after all,
    // so it is shrunk whole from its start. The file must give the same bytes again.
    void shrinkAgain(RandomFile& input, const std::string& path, ShrinkEncoder& encoder, std::int64_t dataStart,
                     std::int64_t expected, std::uint32_t expectedCrc)
    {
        input.seek(0);
        archive_.seek(dataStart);
        encoder.reset();
        std::int64_t fed = 0;
        std::uint32_t crc = 0;
        while (fed < expected) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(expected - fed, in_.size()));
            const std::size_t got = input.read(in_.data(), want);
            if (got == 0)
                break;
            crc = crc32Update(crc, in_.data(), got);
            fed += static_cast<std::int64_t>(got);
            encoder.feed(in_.data(), got, out_);
            drain(false, dataStart);
        }
        if (fed != expected || crc != expectedCrc) {
            zip_.DoError(msg::fileChanged(path));
            throw RunFailed{};
        }
        encoder.finish(out_);
        drain(true, dataStart);
        // The first pass's bytes that went to the archive may reach further: the archive ends
        // where this pass ends.
        archive_.truncate();
    }

    // The entry did not shrink: its bytes are written right after the name, and the shrunk
    // bytes beyond them are cut off. The file must give the same bytes again.
    void copyStored(RandomFile& input, const std::string& path, std::int64_t expected, std::uint32_t expectedCrc)
    {
        input.seek(0);
        copy_.resize(kCopyBlock);
        std::int64_t copied = 0;
        std::uint32_t crc = 0;
        while (const std::size_t got = input.read(copy_.data(), copy_.size())) {
            if (copied + static_cast<std::int64_t>(got) > expected)
                break;
            const std::int64_t at = archive_.position();
            archive_.write(copy_.data(), got);
            archive_.startWriteBack(at, static_cast<std::int64_t>(got));
            crc = crc32Update(crc, copy_.data(), got);
            copied += static_cast<std::int64_t>(got);
        }
        if (copied != expected || crc != expectedCrc) {
            zip_.DoError(msg::fileChanged(path));
            throw RunFailed{};
        }
        archive_.truncate();
    }

    TZip& zip_;
    RandomFile& archive_;
    const std::string& arcFile_;
    std::vector<std::uint8_t> in_;
    std::vector<std::uint8_t> out_;
    std::size_t checked_ = 0;  // encoder output held when the size limits were last checked
    std::vector<std::uint8_t> copy_;
};

}  // namespace

bool TZip::Compress(const std::string& ArcFile, const std::vector<std::string>& List, const std::string& BaseDir)
{
    std::vector<TZipEntry> entries;
    try {
        const FileListRequest request{ArcFile, List, BaseDir, Overwrite()};
        if (!buildFileList(request, [this](const std::string& m) { DoError(m); }, entries))
            return false;
    } catch (const std::bad_alloc&) {
        DoError(msg::kNoMemoryForFilenames);
        return false;
    }

    std::unique_ptr<ShrinkEncoder> encoder;
    try {
        encoder = std::make_unique<ShrinkEncoder>();
    } catch (const std::bad_alloc&) {
        DoError(msg::kNoMemoryForLzw);
        return false;
    }

    TemporaryArchive archive(ArcFile);
    if (archive.create() != 0) {
        DoError(msg::kAssignFileFailed);
        throw EInOutError(kIoFileNotOpen);
    }
    try {
        Writer writer(*this, archive.file, ArcFile);
        writer.header();
        for (const TZipEntry& e : entries)
            writer.entry(e, *encoder);
        writer.directory();
        archive.commit();
    } catch (const RunFailed&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace tk::archive
