/*
 * Undoes both layers of a reduced stream in one pass. It first reads all 256 follower sets, then
 * loops: the set of the byte just decoded decides how the next one is read, and that byte goes
 * through a four-state switch that writes it to the window or collects it as part of a copy.
 */
#include "unreduce.h"

#include <memory>

namespace tk::archive {
namespace {

constexpr std::uint8_t kMarker = 0x90;
constexpr int kMaxFollowers = 32;
constexpr std::size_t kWindowSize = 4096;

struct FollowerSet {
    std::uint8_t count;
    std::uint8_t index_bits;
    std::uint8_t bytes[kMaxFollowers];
};

// Bits of an index into a set of n followers.
unsigned indexBits(int n)
{
    // One follower still takes one bit. Five give 3 bits, since 4 < 5 <= 8, and 32 give 5.
    unsigned bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits == 0 ? 1 : bits;
}

}  // namespace

Damage unreduce(BitReader& in, ByteSink& out, int method, std::int64_t size)
{
    const int factor = method - 1;  // 1..4
    // Method 2 gives mask 0x7F and shift 7, method 5 gives 0x0F and 4: the byte after a marker
    // holds the length in its low bits and the high part of the distance above them.
    const unsigned lengthMask = 0xFFu >> factor;
    const unsigned distanceShift = 8u - factor;

    auto sets = std::make_unique<FollowerSet[]>(256);
    Window window(kWindowSize, out);

    for (int byte = 255; byte >= 0; --byte) {
        const int count = in.read(6);
        if (count < 0)
            return Damage::EndedEarly;
        // Six bits can say 63, but bytes has room for 32.
        if (count > kMaxFollowers)
            return Damage::BadFollowers;
        FollowerSet& set = sets[byte];
        set.count = static_cast<std::uint8_t>(count);
        set.index_bits = static_cast<std::uint8_t>(indexBits(count));
        for (int i = 0; i < count; ++i) {
            const int follower = in.read(8);
            if (follower < 0)
                return Damage::EndedEarly;
            set.bytes[i] = static_cast<std::uint8_t>(follower);
        }
    }

    enum { Literal, AfterMarker, ExtraLength, Distance } state = Literal;
    unsigned v = 0;
    unsigned length = 0;
    std::uint8_t last = 0;
    std::int64_t written = 0;
    Damage damage = Damage::Ok;

    while (written < size) {
        const FollowerSet& set = sets[last];
        int c;
        if (set.count == 0) {
            c = in.read(8);
        } else {
            const int literal = in.read(1);
            if (literal < 0) {
                damage = Damage::EndedEarly;
                break;
            }
            if (literal != 0) {
                c = in.read(8);
            } else {
                const int index = in.read(set.index_bits);
                // With 5 followers the 3 bits can also give 5 to 7, which name nothing. A failed
                // read, -1, passes this test and becomes c = -1 below.
                if (index >= set.count) {
                    damage = Damage::BadFollowers;
                    break;
                }
                c = index < 0 ? -1 : set.bytes[index];
            }
        }
        if (c < 0) {
            damage = Damage::EndedEarly;
            break;
        }

        switch (state) {
        case Literal:
            if (c == kMarker) {
                state = AfterMarker;
            } else {
                window.put(static_cast<std::uint8_t>(c));
                ++written;
            }
            break;
        case AfterMarker:
            if (c == 0) {
                window.put(kMarker);
                ++written;
                state = Literal;
            } else {
                v = static_cast<unsigned>(c);
                length = v & lengthMask;
                state = length == lengthMask ? ExtraLength : Distance;
            }
            break;
        case ExtraLength:
            length += static_cast<unsigned>(c);
            state = Distance;
            break;
        case Distance: {
            // Method 5 with v = 0xF2 and c = 255 gives 15 * 256 + 255 + 1 = 4096, the whole
            // window; length 2 then copies 5 bytes.
            const std::size_t distance = ((v >> distanceShift) << 8) + static_cast<unsigned>(c) + 1;
            window.copy(distance, length + 3);
            written += length + 3;
            state = Literal;
            break;
        }
        }
        // The context is the coded byte, marker and length bytes included, not the last byte
        // written.
        last = static_cast<std::uint8_t>(c);
    }
    window.finish();
    return damage;
}

}  // namespace tk::archive
