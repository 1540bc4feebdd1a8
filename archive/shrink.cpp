#include "shrink.h"

#include <algorithm>
#include <cstring>

namespace tk::archive {

namespace {

constexpr unsigned kControlCode = 256;
constexpr unsigned kFirstString = 257;
constexpr unsigned kCodes = 8192;  // 0..8191
constexpr unsigned kSlots = kCodes - kFirstString;
constexpr unsigned kMaxCodeSize = 13;

// Hash slots hold the key (prefix code << 8 | byte, 21 bits) under a generation number in the
// upper 11 bits: a slot of another generation is empty, so a clear needs no memset.
constexpr unsigned kHashBits = 14;  // twice the number of string codes: short probes
constexpr unsigned kHashSize = 1u << kHashBits;
constexpr unsigned kKeyBits = 21;
constexpr std::uint32_t kGenerations = 1u << (32 - kKeyBits);
constexpr unsigned kNoSlot = ~0u;

inline unsigned hashOf(std::uint32_t key)
{
    return (key * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

struct Slot {
    std::uint32_t key;
    std::uint32_t code;
};

struct ShrinkEncoder::Tables {
    Slot hash[kHashSize];
    std::uint16_t parent[kCodes];
    std::uint8_t byte[kCodes];
    std::uint16_t children[kCodes];  // number of strings that extend this one
    std::uint16_t freeList[kSlots];  // slot k belongs to position k + 257
    std::uint16_t keep[kSlots];      // scratch of the partial clear
};

ShrinkEncoder::ShrinkEncoder() : t_(std::make_unique<Tables>())
{
    std::memset(t_->hash, 0, sizeof t_->hash);
    reset();
}

ShrinkEncoder::~ShrinkEncoder() = default;

void ShrinkEncoder::newGeneration()
{
    if (++generation_ == kGenerations) {
        std::memset(t_->hash, 0, sizeof t_->hash);
        generation_ = 1;
    }
}

void ShrinkEncoder::reset()
{
    newGeneration();
    std::memset(t_->children, 0, sizeof t_->children);
    for (unsigned k = 0; k < kSlots; ++k)
        t_->freeList[k] = static_cast<std::uint16_t>(k + kFirstString);
    nextFree_ = kFirstString;
    tableFull_ = false;
    first_ = true;
}

inline std::uint16_t ShrinkEncoder::find(unsigned prefix, unsigned byte, unsigned& slot) const
{
    const std::uint32_t key = (prefix << 8) | byte;
    const std::uint32_t want = (generation_ << kKeyBits) | key;
    for (unsigned h = hashOf(key);; h = (h + 1) & (kHashSize - 1)) {
        const Slot there = t_->hash[h];
        if (there.key == want)
            return static_cast<std::uint16_t>(there.code);
        if ((there.key >> kKeyBits) != generation_) {
            slot = h;
            return 0;
        }
    }
}

inline void ShrinkEncoder::addNode(unsigned prefix, unsigned byte, unsigned slot)
{
    if (nextFree_ >= kCodes)
        return;
    const std::uint16_t code = t_->freeList[nextFree_ - kFirstString];
    ++nextFree_;
    t_->parent[code] = static_cast<std::uint16_t>(prefix);
    t_->byte[code] = static_cast<std::uint8_t>(byte);
    t_->children[code] = 0;
    ++t_->children[prefix];
    if (slot != kNoSlot) {
        t_->hash[slot] = Slot{(generation_ << kKeyBits) | (prefix << 8) | byte, code};
    }
    if (nextFree_ >= kCodes)
        tableFull_ = true;
}

void ShrinkEncoder::partialClear()
{
    // Only runs on a full table: every string code is in use. The leaves are decided before
    // any is removed, so a string whose extensions all go stays. Freed codes go to the end
    // of the free list in ascending order; the others are hashed again.
    Tables& t = *t_;
    unsigned freed = 0;
    for (unsigned code = kFirstString; code < kCodes; ++code)
        freed += t.children[code] == 0;
    unsigned out = kCodes - freed - kFirstString, kept = 0;
    for (unsigned code = kFirstString; code < kCodes; ++code) {
        const bool leaf = t.children[code] == 0;
        t.freeList[out] = static_cast<std::uint16_t>(code);
        t.keep[kept] = static_cast<std::uint16_t>(code);
        out += leaf;
        kept += !leaf;
    }
    for (unsigned k = kCodes - freed - kFirstString; k < kSlots; ++k)
        --t.children[t.parent[t.freeList[k]]];

    newGeneration();
    for (unsigned k = 0; k < kept; ++k) {
        const std::uint16_t code = t.keep[k];
        unsigned slot = 0;
        find(t.parent[code], t.byte[code], slot);  // survivors are distinct pairs
        t.hash[slot] = Slot{(generation_ << kKeyBits) | (static_cast<std::uint32_t>(t.parent[code]) << 8) | t.byte[code], code};
    }
    nextFree_ = kCodes - freed;
    if (freed > 0)
        tableFull_ = false;
}

void ShrinkEncoder::feed(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out)
{
    if (size == 0)
        return;
    const std::size_t start = out.size();
    // At most three codes of 13 bits per input byte.
    out.resize(start + size * 5 + 16);
    std::uint8_t* o = out.data() + start;

    std::uint64_t bits = bits_;
    unsigned count = bitCount_;
    unsigned codeSize = codeSize_;
    auto put = [&](unsigned code) {
        bits |= static_cast<std::uint64_t>(code) << count;
        count += codeSize;
        if (count >= 32) {
            o[0] = static_cast<std::uint8_t>(bits);
            o[1] = static_cast<std::uint8_t>(bits >> 8);
            o[2] = static_cast<std::uint8_t>(bits >> 16);
            o[3] = static_cast<std::uint8_t>(bits >> 24);
            o += 4;
            bits >>= 32;
            count -= 32;
        }
    };

    std::size_t i = 0;
    if (first_) {
        first_ = false;
        bits = 0;
        count = 0;
        codeSize = 9;
        maxCode_ = (1u << codeSize) - 1;
        prefix_ = data[i++];
    }
    unsigned prefix = prefix_;
    for (; i < size; ++i) {
        const unsigned c = data[i];
        unsigned slot = 0;
        if (tableFull_) {
            put(prefix);
            put(kControlCode);
            put(2);
            partialClear();
            addNode(prefix, c, find(prefix, c, slot) ? kNoSlot : slot);
            prefix = c;
            continue;
        }
        if (const std::uint16_t child = find(prefix, c, slot)) {
            prefix = child;
            continue;
        }
        put(prefix);
        addNode(prefix, c, slot);
        prefix = c;
        if (nextFree_ < kCodes && t_->freeList[nextFree_ - kFirstString] > maxCode_ && codeSize < kMaxCodeSize) {
            put(kControlCode);
            put(1);
            ++codeSize;
            maxCode_ = (1u << codeSize) - 1;
        }
    }
    prefix_ = static_cast<std::uint16_t>(prefix);
    bits_ = bits;
    bitCount_ = count;
    codeSize_ = codeSize;
    out.resize(static_cast<std::size_t>(o - out.data()));
}

void ShrinkEncoder::finish(std::vector<std::uint8_t>& out)
{
    if (first_)
        return;
    bits_ |= static_cast<std::uint64_t>(prefix_) << bitCount_;
    bitCount_ += codeSize_;
    while (bitCount_ > 0) {
        out.push_back(static_cast<std::uint8_t>(bits_));
        bits_ >>= 8;
        bitCount_ = bitCount_ > 8 ? bitCount_ - 8 : 0;
    }
    first_ = true;
}

}  // namespace tk::archive
