#include "unshrink.h"

#include <cstring>
#include <memory>

namespace tk::archive {
namespace {

constexpr int kCodes = 8192;       // codes 0..8191
constexpr int kFirstString = 257;  // 0..255 are the bytes, 256 the control code
constexpr int kNoFreeCode = kCodes;
constexpr unsigned kFirstCodeSize = 9;
constexpr unsigned kLastCodeSize = 13;
constexpr std::size_t kStack = 8192;  // longest string the decoder takes
constexpr std::size_t kOutSize = kOutputBlock + kStack;  // a block, then at most one string

// A string code is a parent code followed by one byte. A partial clear puts the codes without
// extension back on the free list but leaves their strings in place until the code is given
// out again: the string added right after a clear may extend a string the clear has just
// freed (the original compressor does this), and it must still read as it did.
class Unshrinker {
public:
    Unshrinker(BitReader& in, ByteSink& out) : in_(in), out_(out)
    {
        for (int code = 0; code < kCodes; ++code) {
            parent_[code] = -1;
            value_[code] = code < 256 ? static_cast<std::uint8_t>(code) : 0;
            children_[code] = 0;
            free_[code] = code >= kFirstString;
        }
        for (int slot = 0; slot < kCodes - kFirstString; ++slot)
            freeList_[slot] = static_cast<std::uint16_t>(slot + kFirstString);
    }

    Damage run()
    {
        const Damage damage = decode();
        flush();
        if (damage == Damage::Ok && badControl_)
            return Damage::BadControlCode;
        return damage;
    }

private:
    Damage decode()
    {
        unsigned size = kFirstCodeSize;
        int code = in_.read(size);
        if (code < 0)
            return Damage::Ok;
        if (code > 255)
            return Damage::BadCode;
        int old = code;
        std::uint8_t first = static_cast<std::uint8_t>(code);
        put(first);

        for (;;) {
            code = in_.read(size);
            if (code < 0)
                return Damage::Ok;
            if (code == 256) {
                const int next = in_.read(size);
                if (next < 0)
                    return Damage::Ok;
                if (next == 1) {
                    if (size == kLastCodeSize)
                        return Damage::BadCode;
                    ++size;
                } else if (next == 2) {
                    partialClear();
                } else {
                    badControl_ = true;
                }
                continue;
            }

            Damage damage;
            if (code > 256 && free_[code]) {
                // The code this very step defines: the old string and its own first byte.
                if (nextFree_ == kNoFreeCode || code != freeList_[nextFree_ - kFirstString])
                    return Damage::BadCode;
                if ((damage = putString(old, first)) != Damage::Ok)
                    return damage;
                put(first);
            } else if ((damage = putString(code, first)) != Damage::Ok) {
                return damage;
            }
            addString(old, first);
            old = code;
        }
    }

    // Writes the string of code; first becomes its first byte.
    Damage putString(int code, std::uint8_t& first)
    {
        std::uint8_t* const top = stack_.get() + kStack;
        std::uint8_t* p = top;
        while (code > 255) {
            if (p == stack_.get())
                return Damage::StackFull;
            if (parent_[code] == -1)
                return Damage::BadCode;
            *--p = value_[code];
            code = parent_[code];
        }
        first = static_cast<std::uint8_t>(code);
        put(first);
        const std::size_t length = static_cast<std::size_t>(top - p);
        std::memcpy(buffer_.get() + pos_, p, length);
        pos_ += length;
        if (pos_ >= kOutputBlock)
            flush();
        return Damage::Ok;
    }

    // Gives the next free code to the string of old followed by first, when one is free.
    void addString(int old, std::uint8_t first)
    {
        if (nextFree_ == kNoFreeCode)
            return;
        const int code = freeList_[nextFree_ - kFirstString];
        ++nextFree_;
        free_[code] = false;
        parent_[code] = static_cast<std::int16_t>(old);
        value_[code] = first;
        ++children_[old];
    }

    // Frees every string code without an extension; the lowest freed code is given out first.
    // Counts are taken before anything is freed.
    void partialClear()
    {
        // The leaves, ascending, go to the end of the free list.
        std::uint16_t* const list = freeList_.get();
        int leaves = 0;
        for (int code = kFirstString; code < kCodes; ++code) {
            list[leaves] = static_cast<std::uint16_t>(code);
            leaves += children_[code] == 0;
        }
        nextFree_ = kCodes - leaves;
        std::uint16_t* const first = list + (nextFree_ - kFirstString);
        std::memmove(first, list, static_cast<std::size_t>(leaves) * sizeof *list);
        for (int i = 0; i < leaves; ++i) {
            const int code = first[i];
            if (!free_[code] && parent_[code] != -1 && children_[parent_[code]] > 0)
                --children_[parent_[code]];
            free_[code] = true;
        }
    }

    void put(std::uint8_t byte)
    {
        buffer_[pos_++] = byte;
        if (pos_ >= kOutputBlock)
            flush();
    }

    void flush()
    {
        if (pos_ > 0)
            out_.write(buffer_.get(), pos_);
        pos_ = 0;
    }

    BitReader& in_;
    ByteSink& out_;
    std::unique_ptr<std::int16_t[]> parent_ = std::make_unique<std::int16_t[]>(kCodes);
    std::unique_ptr<std::uint8_t[]> value_ = std::make_unique<std::uint8_t[]>(kCodes);
    std::unique_ptr<std::uint16_t[]> children_ = std::make_unique<std::uint16_t[]>(kCodes);
    std::unique_ptr<bool[]> free_ = std::make_unique<bool[]>(kCodes);
    std::unique_ptr<std::uint16_t[]> freeList_ = std::make_unique<std::uint16_t[]>(kCodes - kFirstString);
    int nextFree_ = kFirstString;
    std::unique_ptr<std::uint8_t[]> stack_ = std::make_unique<std::uint8_t[]>(kStack);
    std::unique_ptr<std::uint8_t[]> buffer_ = std::make_unique<std::uint8_t[]>(kOutSize);
    std::size_t pos_ = 0;
    bool badControl_ = false;
};

}  // namespace

Damage unshrink(BitReader& in, ByteSink& out)
{
    return Unshrinker(in, out).run();
}

}  // namespace tk::archive
