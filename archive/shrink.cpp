#include "shrink.h"

#include <algorithm>
#include <cstring>

namespace tk::archive {

namespace {

constexpr unsigned kControlCode = 256;
constexpr unsigned kFirstString = 257;
constexpr unsigned kCodes = 8192;  // 0..8191
constexpr unsigned kSlots = kCodes - kFirstString;

// Strings are chained in buckets through their codes; code 0 ends a chain (no string has it).
// The bucket of (prefix, byte) costs one xor once the prefix is known: the byte's part is
// ready long before.
constexpr unsigned kBucketBits = 16;  // eight times the number of string codes: a chain is
                                      // rarely longer than one string
constexpr unsigned kBuckets = 1u << kBucketBits;
constexpr unsigned kByteShift = kBucketBits - 8;
constexpr std::size_t kChunk = 2048;  // input bytes encoded between two appends to the output
constexpr std::uint32_t kNoKey = ~0u;  // the key of code 0: matches no string

inline std::uint32_t keyOf(unsigned prefix, unsigned byte) { return (prefix << 8) | byte; }
inline unsigned bucketOf(unsigned prefix, unsigned byte) { return prefix ^ (byte << kByteShift); }

}  // namespace

struct ShrinkEncoder::Tables {
    std::uint16_t head[kBuckets];    // first code of each bucket's chain
    std::uint32_t key[kCodes];       // prefix code << 8 | byte
    std::uint16_t next[kCodes];      // next code in the same bucket; next[0] = 0
    // Slot k belongs to position k + 257. The extra slot stands for "no code left" and holds
    // 0, so the code-size check needs no test for a full table.
    std::uint16_t freeList[kSlots + 1];
    std::uint8_t extended[kCodes];  // scratch of the partial clear: the string has an extension
    // Output of one chunk of input: at most three codes of 13 bits per byte.
    std::uint8_t stage[kChunk * 5 + 8];

    // The code of the string (prefix, byte), 0 when it is unknown.
    std::uint16_t find(unsigned prefix, unsigned byte) const
    {
        const std::uint32_t want = keyOf(prefix, byte);
        unsigned code = head[bucketOf(prefix, byte)];
        while (key[code] != want && code != 0)
            code = next[code];
        return static_cast<std::uint16_t>(code);
    }

    void link(unsigned code)
    {
        std::uint16_t& first = head[bucketOf(key[code] >> 8, key[code] & 0xFF)];
        next[code] = first;
        first = static_cast<std::uint16_t>(code);
    }

    // Gives the code of position nextFree to (prefix, byte).
    unsigned add(unsigned nextFree, unsigned prefix, unsigned byte)
    {
        const unsigned code = freeList[nextFree - kFirstString];
        key[code] = keyOf(prefix, byte);
        return code;
    }
};

ShrinkEncoder::ShrinkEncoder() : t_(std::make_unique<Tables>())
{
    t_->key[0] = kNoKey;
    t_->next[0] = 0;
    t_->freeList[kSlots] = 0;
    reset();
}

ShrinkEncoder::~ShrinkEncoder() = default;

void ShrinkEncoder::reset()
{
    std::memset(t_->head, 0, sizeof t_->head);
    for (unsigned k = 0; k < kSlots; ++k)
        t_->freeList[k] = static_cast<std::uint16_t>(k + kFirstString);
    nextFree_ = kFirstString;
    first_ = true;
}

unsigned ShrinkEncoder::partialClear()
{
    // Only runs on a full table: every string code is in use, so the strings that extend
    // another are all there is to look at. The leaves are decided before any is removed, so
    // a string whose extensions all go stays. Freed codes go to the end of the free list in
    // ascending order (filled from the end, the codes taken downwards) and leave their
    // chains. A string added while its twin was known is in no chain; it never gets an
    // extension, so it goes in the first clear after it.
    Tables& t = *t_;
    std::memset(t.extended, 0, sizeof t.extended);
    for (unsigned code = kFirstString; code < kCodes; ++code)
        t.extended[t.key[code] >> 8] = 1;
    unsigned free = kSlots;
    for (unsigned code = kCodes - 1; code >= kFirstString; --code) {
        t.freeList[free - 1] = static_cast<std::uint16_t>(code);
        free -= 1 - t.extended[code];
    }
    const unsigned freed = kSlots - free;
    if (freed * 8 < kSlots) {
        for (unsigned k = free; k < kSlots; ++k) {
            const unsigned code = t.freeList[k];
            std::uint16_t* at = &t.head[bucketOf(t.key[code] >> 8, t.key[code] & 0xFF)];
            while (*at != code && *at != 0)
                at = &t.next[*at];
            if (*at == code)
                *at = t.next[code];
        }
    } else {
        // Most strings go: the chains are built anew from those that stay. Every one of them
        // is in a chain (a string in none never gets an extension) and no two share a key, so
        // the order within a bucket changes nothing that is found.
        std::memset(t.head, 0, sizeof t.head);
        for (unsigned code = kFirstString; code < kCodes; ++code)
            if (t.extended[code])
                t.link(code);
    }
    return free + kFirstString;
}

void ShrinkEncoder::feed(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out)
{
    if (size == 0)
        return;
    Tables& t = *t_;
    std::uint64_t bits = bits_;
    unsigned count = bitCount_;
    unsigned codeSize = codeSize_;
    std::uint8_t* o = t.stage;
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
        prefix_ = data[i++];
    }
    unsigned prefix = prefix_;
    unsigned nextFree = nextFree_;
    unsigned maxCode = (1u << codeSize) - 1;
    while (i < size) {
        const std::size_t chunkEnd = i + std::min(size - i, kChunk);
        for (; i < chunkEnd; ++i) {
            const unsigned c = data[i];
            if (nextFree == kCodes) [[unlikely]] {
                // The table is full: the prefix is a single byte here, as every addition
                // ends the string. No longer match is looked for.
                put(prefix);
                put(kControlCode);
                put(2);
                nextFree = partialClear();
                if (nextFree < kCodes) {
                    const bool known = t.find(prefix, c) != 0;
                    const unsigned code = t.add(nextFree++, prefix, c);
                    if (!known)
                        t.link(code);
                }
                prefix = c;
                continue;
            }
            const std::uint32_t want = keyOf(prefix, c);
            std::uint16_t& first = t.head[bucketOf(prefix, c)];
            unsigned code = first;
            if (t.key[code] == want) {
                prefix = code;
                continue;
            }
            // Not the first string of its bucket. An empty bucket ends here too: code 0
            // links to 0, which is seen without a second test.
            unsigned last = code;
            code = t.next[code];
            while (t.key[code] != want && code != 0) {
                last = code;
                code = t.next[code];
            }
            if (code != 0) {
                // Found behind another string: it moves to the front of its bucket.
                t.next[last] = t.next[code];
                t.next[code] = first;
                first = static_cast<std::uint16_t>(code);
                prefix = code;
                continue;
            }
            put(prefix);
            code = t.freeList[nextFree - kFirstString];
            ++nextFree;
            t.key[code] = want;
            t.next[code] = first;
            first = static_cast<std::uint16_t>(code);
            prefix = c;
            // The next code no longer fits: announce the next size (never past 13 bits,
            // where no code is greater than MaxCode).
            if (t.freeList[nextFree - kFirstString] > maxCode) [[unlikely]] {
                put(kControlCode);
                put(1);
                ++codeSize;
                maxCode = (1u << codeSize) - 1;
            }
        }
        out.insert(out.end(), t.stage, o);
        o = t.stage;
    }
    prefix_ = static_cast<std::uint16_t>(prefix);
    nextFree_ = nextFree;
    bits_ = bits;
    bitCount_ = count;
    codeSize_ = codeSize;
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
