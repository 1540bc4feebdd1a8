// Bit input and byte output shared by the three decoders (unshrink, unreduce, explode).
//
// A decoder reads an entry's compressed data through a BitReader over a ByteSource and writes
// what it decodes to a ByteSink. Both ends are abstract, so the same decoder serves an archive
// file, a buffer in a test or a fuzzer's bytes. Memory stays constant whatever the entry size.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace tk::archive {

// The compressed bytes of one entry, handed out in chunks.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next chunk; an empty span once the data has ended (and on every later call).
    virtual std::span<const std::uint8_t> next() = 0;
};

// Where decoded bytes go, in order.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const std::uint8_t* data, std::size_t size) = 0;
};

// How a decoder's run ended. Anything but Ok means the entry is damaged.
enum class Damage {
    Ok,
    EndedEarly,      // the compressed data ran out before the entry was complete
    BadControlCode,  // unshrink: 256 followed by something other than 1 or 2
    BadCode,         // unshrink: a code that is not defined, or a code size above 13
    StackFull,       // unshrink: a string longer than the decoder's stack
    BadFollowers,    // unreduce: a follower set above 32 or an index outside its set
    BadTree,         // explode: a code tree that does not fit its symbols
    BadCoding,       // explode: a bit sequence that reaches no symbol
};

// Least-significant-bit-first reader: the first bit taken is bit 0 of the result.
// Once the data has ended before n bits could be taken, read() gives -1, and so does every
// later call.
class BitReader {
public:
    explicit BitReader(ByteSource& source) : source_(source) {}

    // The next n bits (1..16), or -1.
    int read(unsigned n)
    {
        if (count_ < n) {
            refill();
            if (count_ < n) {
                exhaust();
                return -1;
            }
        }
        const int value = static_cast<int>(bits_ & ((1u << n) - 1));
        bits_ >>= n;
        count_ -= n;
        return value;
    }

    // Up to 57 next bits without taking them; available() tells how many of them are real
    // (the others read as 0).
    std::uint64_t peek()
    {
        if (count_ < 57)
            refill();
        return count_ >= 64 ? bits_ : bits_ & ((std::uint64_t{1} << count_) - 1);
    }
    unsigned available() const { return count_; }

    // Takes n bits already seen by peek(); n must not exceed available().
    void drop(unsigned n)
    {
        bits_ >>= n;
        count_ -= n;
    }

    // Marks the data as ended: every later read() gives -1.
    void exhaust()
    {
        ended_ = true;
        bits_ = 0;
        count_ = 0;
    }
    bool ended() const { return ended_; }

private:
    void refill()
    {
        while (count_ <= 56 && !ended_) {
            if (pos_ == end_) {
                const auto chunk = source_.next();
                if (chunk.empty())
                    return;
                pos_ = chunk.data();
                end_ = pos_ + chunk.size();
            }
            if (end_ - pos_ >= 8) {
                // Eight bytes at once; only the whole bytes that fit are taken, the rest of
                // the load is loaded again (at the same place) by the next refill.
                std::uint64_t word = 0;
                if constexpr (std::endian::native == std::endian::little) {
                    std::memcpy(&word, pos_, 8);
                } else {
                    for (int i = 7; i >= 0; --i)
                        word = (word << 8) | pos_[i];
                }
                bits_ |= word << count_;
                const unsigned taken = (64 - count_) >> 3;
                pos_ += taken;
                count_ += 8 * taken;
            } else {
                bits_ |= std::uint64_t{*pos_++} << count_;
                count_ += 8;
            }
        }
    }

    ByteSource& source_;
    const std::uint8_t* pos_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
    bool ended_ = false;
};

// Decoders hand their output to the sink in pieces of this size (the last piece may be
// shorter), so that files are written in large blocks.
constexpr std::size_t kOutputBlock = 256 * 1024;

// The sliding window of unreduce and explode: every output byte is kept in a ring (all 0 at
// the start) that holds at least the last Size bytes (a power of two), and the ring goes to
// the sink each time it fills. Copies reach back at most Size bytes, so a ring larger than
// the window reads the same bytes.
class Window {
public:
    Window(std::size_t size, ByteSink& sink)
        : ring_(std::max(size, kOutputBlock), 0), mask_(ring_.size() - 1), sink_(sink)
    {
    }
    ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void put(std::uint8_t byte)
    {
        ring_[pos_] = byte;
        if (++pos_ == ring_.size())
            flush();
    }

    // Copies length bytes starting distance bytes (1..size) behind the write position, byte
    // by byte, so a copy may repeat what it has just written.
    void copy(std::size_t distance, std::size_t length)
    {
        std::size_t from = (pos_ - distance) & mask_;
        while (length > 0) {
            // Stretch that wraps neither the source nor the destination.
            std::size_t run = length;
            run = std::min(run, ring_.size() - pos_);
            run = std::min(run, ring_.size() - from);
            std::uint8_t* dst = ring_.data() + pos_;
            const std::uint8_t* src = ring_.data() + from;
            if (from + run <= pos_ || pos_ + run <= from) {
                std::memcpy(dst, src, run);
            } else {
                for (std::size_t i = 0; i < run; ++i)
                    dst[i] = src[i];
            }
            length -= run;
            from = (from + run) & mask_;
            pos_ += run;
            if (pos_ == ring_.size())
                flush();
        }
    }

    // Writes what the ring holds since its last flush.
    void finish()
    {
        if (pos_ > 0)
            sink_.write(ring_.data(), pos_);
        pos_ = 0;
    }

private:
    void flush()
    {
        sink_.write(ring_.data(), ring_.size());
        pos_ = 0;
    }

    std::vector<std::uint8_t> ring_;
    std::size_t mask_;
    std::size_t pos_ = 0;
    ByteSink& sink_;
};

// A source over bytes in memory, handed out in one chunk.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    std::span<const std::uint8_t> next() override
    {
        auto chunk = data_;
        data_ = {};
        return chunk;
    }

private:
    std::span<const std::uint8_t> data_;
};

}  // namespace tk::archive
