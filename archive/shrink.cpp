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

// Strings are chained in buckets through their codes; code 0 ends a chain (no string has it).
constexpr unsigned kBucketBits = 14;  // twice the number of string codes: short chains
constexpr unsigned kBuckets = 1u << kBucketBits;
constexpr std::uint32_t kNoKey = ~0u;  // the key of code 0: matches no string

inline std::uint32_t keyOf(unsigned prefix, unsigned byte) { return (prefix << 8) | byte; }

inline unsigned bucketOf(std::uint32_t key)
{
    return (key * 2654435761u) >> (32 - kBucketBits);
}

}  // namespace

struct ShrinkEncoder::Tables {
    std::uint16_t head[kBuckets];    // first code of each bucket's chain
    std::uint16_t next[kCodes];      // next code in the same bucket
    std::uint32_t key[kCodes];       // prefix code << 8 | byte
    std::uint16_t children[kCodes];  // number of strings that extend this one
    std::uint16_t freeList[kSlots];  // slot k belongs to position k + 257
    std::uint16_t keep[kSlots];      // scratch of the partial clear
};

ShrinkEncoder::ShrinkEncoder() : t_(std::make_unique<Tables>())
{
    t_->key[0] = kNoKey;
    reset();
}

ShrinkEncoder::~ShrinkEncoder() = default;

void ShrinkEncoder::reset()
{
    std::memset(t_->head, 0, sizeof t_->head);
    std::memset(t_->children, 0, sizeof t_->children);
    for (unsigned k = 0; k < kSlots; ++k)
        t_->freeList[k] = static_cast<std::uint16_t>(k + kFirstString);
    nextFree_ = kFirstString;
    tableFull_ = false;
    first_ = true;
}

inline std::uint16_t ShrinkEncoder::find(std::uint32_t key) const
{
    unsigned code = t_->head[bucketOf(key)];
    while (t_->key[code] != key && code != 0)
        code = t_->next[code];
    return static_cast<std::uint16_t>(code);
}

inline void ShrinkEncoder::link(unsigned code, std::uint32_t key)
{
    std::uint16_t& head = t_->head[bucketOf(key)];
    t_->next[code] = head;
    head = static_cast<std::uint16_t>(code);
}

inline void ShrinkEncoder::addNode(unsigned prefix, unsigned byte, bool findable)
{
    if (nextFree_ >= kCodes)
        return;
    const std::uint16_t code = t_->freeList[nextFree_ - kFirstString];
    ++nextFree_;
    const std::uint32_t key = keyOf(prefix, byte);
    t_->key[code] = key;
    t_->children[code] = 0;
    ++t_->children[prefix];
    if (findable)
        link(code, key);
    if (nextFree_ >= kCodes)
        tableFull_ = true;
}

void ShrinkEncoder::partialClear()
{
    // Only runs on a full table: every string code is in use. The leaves are decided before
    // any is removed, so a string whose extensions all go stays. Freed codes go to the end
    // of the free list in ascending order; the others are chained again.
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
        --t.children[t.key[t.freeList[k]] >> 8];

    // Survivors are distinct strings: a string added while its twin was known is never
    // found, so it never gets an extension and goes in the first clear after it.
    std::memset(t.head, 0, sizeof t.head);
    for (unsigned k = 0; k < kept; ++k)
        link(t.keep[k], t.key[t.keep[k]]);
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
        if (tableFull_) {
            put(prefix);
            put(kControlCode);
            put(2);
            partialClear();
            addNode(prefix, c, find(keyOf(prefix, c)) == 0);
            prefix = c;
            continue;
        }
        if (const std::uint16_t child = find(keyOf(prefix, c))) {
            prefix = child;
            continue;
        }
        put(prefix);
        addNode(prefix, c, true);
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
