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
constexpr unsigned kHashBits = 14;  // twice the number of string codes: short probes
constexpr unsigned kHashSize = 1u << kHashBits;

inline unsigned hashOf(unsigned prefix, unsigned byte)
{
    return (((prefix << 8) | byte) * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

struct ShrinkEncoder::Tables {
    std::uint16_t parent[kCodes];
    std::uint8_t byte[kCodes];
    std::uint16_t children[kCodes];  // number of strings that extend this one
    std::uint16_t freeList[kSlots];  // slot k belongs to position k + 257
    std::uint16_t hash[kHashSize];   // string codes; 0 = empty
    bool freed[kCodes];
};

ShrinkEncoder::ShrinkEncoder() : t_(std::make_unique<Tables>())
{
    reset();
}

ShrinkEncoder::~ShrinkEncoder() = default;

void ShrinkEncoder::reset()
{
    std::memset(t_->children, 0, sizeof t_->children);
    std::memset(t_->hash, 0, sizeof t_->hash);
    for (unsigned k = 0; k < kSlots; ++k)
        t_->freeList[k] = static_cast<std::uint16_t>(k + kFirstString);
    nextFree_ = kFirstString;
    tableFull_ = false;
    first_ = true;
}

std::uint16_t ShrinkEncoder::find(std::uint16_t prefix, std::uint8_t byte) const
{
    for (unsigned h = hashOf(prefix, byte);; h = (h + 1) & (kHashSize - 1)) {
        const std::uint16_t code = t_->hash[h];
        if (code == 0 || (t_->parent[code] == prefix && t_->byte[code] == byte))
            return code;
    }
}

void ShrinkEncoder::insert(std::uint16_t code)
{
    const std::uint16_t prefix = t_->parent[code];
    const std::uint8_t byte = t_->byte[code];
    for (unsigned h = hashOf(prefix, byte);; h = (h + 1) & (kHashSize - 1)) {
        const std::uint16_t there = t_->hash[h];
        if (there == 0) {
            t_->hash[h] = code;
            return;
        }
        // A second string for the same pair (added right after a clear) is never found.
        if (t_->parent[there] == prefix && t_->byte[there] == byte)
            return;
    }
}

void ShrinkEncoder::addNode(std::uint16_t prefix, std::uint8_t byte)
{
    if (nextFree_ >= kCodes)
        return;
    const std::uint16_t code = t_->freeList[nextFree_ - kFirstString];
    ++nextFree_;
    t_->parent[code] = prefix;
    t_->byte[code] = byte;
    t_->children[code] = 0;
    ++t_->children[prefix];
    insert(code);
    if (nextFree_ >= kCodes)
        tableFull_ = true;
}

void ShrinkEncoder::partialClear()
{
    // Only runs on a full table: every string code is in use. The leaves are decided before
    // any is removed, so a string whose extensions all go stays.
    for (unsigned code = kFirstString; code < kCodes; ++code)
        t_->freed[code] = t_->children[code] == 0;
    for (unsigned code = kFirstString; code < kCodes; ++code)
        if (t_->freed[code])
            --t_->children[t_->parent[code]];

    std::memset(t_->hash, 0, sizeof t_->hash);
    for (unsigned code = kFirstString; code < kCodes; ++code)
        if (!t_->freed[code])
            insert(static_cast<std::uint16_t>(code));

    nextFree_ = kCodes;
    for (unsigned code = kCodes - 1; code >= kFirstString; --code)
        if (t_->freed[code])
            t_->freeList[--nextFree_ - kFirstString] = static_cast<std::uint16_t>(code);
    if (nextFree_ < kCodes)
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
    auto put = [&](unsigned code) {
        bits |= static_cast<std::uint64_t>(code) << count;
        count += codeSize_;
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
        codeSize_ = 9;
        maxCode_ = (1u << codeSize_) - 1;
        prefix_ = data[i++];
    }
    std::uint16_t prefix = prefix_;
    for (; i < size; ++i) {
        const std::uint8_t c = data[i];
        if (tableFull_) {
            put(prefix);
            put(kControlCode);
            put(2);
            partialClear();
            addNode(prefix, c);
            prefix = c;
            continue;
        }
        if (const std::uint16_t child = find(prefix, c)) {
            prefix = child;
            continue;
        }
        put(prefix);
        addNode(prefix, c);
        prefix = c;
        if (nextFree_ < kCodes && t_->freeList[nextFree_ - kFirstString] > maxCode_ && codeSize_ < kMaxCodeSize) {
            put(kControlCode);
            put(1);
            ++codeSize_;
            maxCode_ = (1u << codeSize_) - 1;
        }
    }
    prefix_ = prefix;
    bits_ = bits;
    bitCount_ = count;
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
