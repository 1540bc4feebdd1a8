// Edges and damage of the three decoders, on streams built bit by bit.
#include <gtest/gtest.h>

#include <string>

#include "archive/explode.h"
#include "archive/unreduce.h"
#include "archive/unshrink.h"
#include "bit_writer.h"

namespace tk::archive::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
    Damage damage;
    Bytes out;
};

Decoded runUnshrink(const Bytes& data)
{
    MemorySource source(data);
    BitReader in(source);
    CollectSink sink;
    const Damage damage = unshrink(in, sink);
    return {damage, sink.bytes};
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// ---- unshrink ----

TEST(Unshrink, CodesOfNineBitsAndTheSelfPrefixCode)
{
    EXPECT_EQ(runUnshrink(BitWriter().codes({97, 98, 99}, 9).bytes()).out, text("abc"));
    // 257 is not defined when it arrives: the old string followed by its own first byte.
    EXPECT_EQ(runUnshrink(BitWriter().codes({97, 257}, 9).bytes()).out, text("aaa"));
    // 98 defines 257 = "ab", 257 defines 258 = "ba".
    EXPECT_EQ(runUnshrink(BitWriter().codes({97, 98, 257, 258}, 9).bytes()).out, text("ababba"));
    EXPECT_EQ(runUnshrink({}).out, Bytes{});
}

TEST(Unshrink, GrowthWidensLaterCodes)
{
    BitWriter w;
    w.codes({97, 256, 1}, 9).codes({98, 257}, 10);
    const Decoded d = runUnshrink(w.bytes());
    EXPECT_EQ(d.damage, Damage::Ok);
    EXPECT_EQ(d.out, text("abab"));
}

TEST(Unshrink, PartialClearGivesTheLowestFreedCodeFirst)
{
    // 257 = "ab", 258 = "bc" (a leaf), 259 = "ca"; 260 = "abx" makes 257 a parent.
    // The clear frees 258, 259, 260 (the leaves) and keeps 257; the next string takes 258.
    BitWriter w;
    w.codes({'a', 'b', 'c', 257, 'x', 256, 2, 'y', 258}, 9);
    const Decoded d = runUnshrink(w.bytes());
    EXPECT_EQ(d.damage, Damage::Ok);
    // After the clear: 'y' adds (x, y) as 258, so 258 reads "xy".
    EXPECT_EQ(d.out, text("abcabxyxy"));
}

TEST(Unshrink, StringAddedAfterAClearMayExtendAFreedString)
{
    // 257 = "ab", 258 = "bc", 259 = "cb". The code before the clear is "bc" (258), a leaf that
    // the clear frees; the string added next (given 257, the lowest freed code) is "bc" + 'd'
    // and must read so although 258 itself is free.
    BitWriter w;
    w.codes({'a', 'b', 'c', 258, 256, 2, 'd', 257}, 9);
    const Decoded d = runUnshrink(w.bytes());
    EXPECT_EQ(d.damage, Damage::Ok);
    EXPECT_EQ(d.out, text("abcbcdbcd"));
}

TEST(Unshrink, DamagedStreamsStopCleanly)
{
    struct Case {
        const char* what;
        Bytes data;
        Damage damage;
        Bytes out;
    };
    BitWriter growth;
    growth.codes({'a', 256, 1}, 9).codes({256, 1}, 10).codes({256, 1}, 11).codes({256, 1}, 12).codes({256, 1}, 13);
    BitWriter badControl;
    badControl.codes({'a', 256, 7, 'b'}, 9);
    const Case cases[] = {
        {"code size past 13", growth.bytes(), Damage::BadCode, text("a")},
        {"undefined code that is not the next one", BitWriter().codes({'a', 300, 'b'}, 9).bytes(), Damage::BadCode,
         text("a")},
        {"first code not a byte", BitWriter().codes({300}, 9).bytes(), Damage::BadCode, {}},
        {"control code of the wrong kind is skipped", badControl.bytes(), Damage::BadControlCode, text("ab")},
    };
    for (const Case& c : cases) {
        const Decoded d = runUnshrink(c.data);
        EXPECT_EQ(d.damage, c.damage) << c.what;
        EXPECT_EQ(d.out, c.out) << c.what;
    }
}

// ---- unreduce ----

// A reduced stream with every follower set empty: each byte is 8 raw bits.
BitWriter reducedWithoutFollowers()
{
    BitWriter w;
    for (int i = 0; i < 256; ++i)
        w.put(0, 6);
    return w;
}

Decoded runUnreduce(const Bytes& data, int method, std::int64_t size)
{
    MemorySource source(data);
    BitReader in(source);
    CollectSink sink;
    const Damage damage = unreduce(in, sink, method, size);
    return {damage, sink.bytes};
}

// n bytes counting 0, 1, 2, ... as raw literals (none is the marker).
void literals(BitWriter& w, int n)
{
    for (int i = 0; i < n; ++i)
        w.put(static_cast<unsigned>(i % 0x80), 8);
}

Bytes counting(int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<std::uint8_t>(i % 0x80));
    return b;
}

// The bytes that a copy of length bytes from distance back appends to out.
Bytes withCopy(Bytes out, std::size_t distance, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(out.size() >= distance ? out[out.size() - distance] : 0);
    return out;
}

TEST(Unreduce, MarkerSequences)
{
    struct Case {
        const char* what;
        int method;
        std::initializer_list<unsigned> marker;
        std::size_t distance, length;
    };
    const Case cases[] = {
        {"factor 1, short length", 2, {0x90, 0x85, 0x10}, 273, 8},
        {"factor 1, extra length byte", 2, {0x90, 0xFF, 0x03, 0x01}, 258, 133},
        {"factor 4, extra length byte 0", 5, {0x90, 0x3F, 0x00, 0x10}, 785, 18},
    };
    for (const Case& c : cases) {
        BitWriter w = reducedWithoutFollowers();
        literals(w, 1000);
        w.codes(c.marker, 8);
        const Bytes expected = withCopy(counting(1000), c.distance, c.length);
        const Decoded d = runUnreduce(w.bytes(), c.method, static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(d.damage, Damage::Ok) << c.what;
        EXPECT_EQ(d.out, expected) << c.what;
    }
    BitWriter escaped = reducedWithoutFollowers();
    escaped.codes({0x90, 0x00}, 8);
    EXPECT_EQ(runUnreduce(escaped.bytes(), 2, 1).out, Bytes{0x90});
}

TEST(Unreduce, FollowerIndexesTakeTheBitsTheSetNeeds)
{
    // Byte 0 has 5 followers (3 index bits), byte 'A' has 32 (5 bits); all others none.
    BitWriter w;
    for (int byte = 255; byte >= 0; --byte) {
        if (byte == 'A') {
            w.put(32, 6);
            for (int i = 0; i < 32; ++i)
                w.put(static_cast<unsigned>('a' + (i % 26)), 8);
        } else if (byte == 0) {
            w.put(5, 6);
            w.codes({'A', 'B', 'C', 'D', 'E'}, 8);
        } else {
            w.put(0, 6);
        }
    }
    // last = 0 at the start: index 0 (3 bits) gives 'A'; then index 31 (5 bits) of 'A's set.
    w.put(0, 1).put(0, 3);
    w.put(0, 1).put(31, 5);
    const Decoded d = runUnreduce(w.bytes(), 2, 2);
    EXPECT_EQ(d.damage, Damage::Ok);
    EXPECT_EQ(d.out, (Bytes{'A', static_cast<std::uint8_t>('a' + 31 % 26)}));
}

TEST(Unreduce, DamagedStreamsStopCleanly)
{
    BitWriter tooMany;
    tooMany.put(33, 6);
    EXPECT_EQ(runUnreduce(tooMany.bytes(), 2, 10).damage, Damage::BadFollowers);

    // The header claims 2 GB; the data ends after 10 literals.
    BitWriter shortData = reducedWithoutFollowers();
    literals(shortData, 10);
    const Decoded d = runUnreduce(shortData.bytes(), 3, 0x7FFFFFFF);
    EXPECT_EQ(d.damage, Damage::EndedEarly);
    EXPECT_EQ(d.out, counting(10));
}

// ---- explode ----

Decoded runExplode(const Bytes& data, unsigned flags, std::int64_t size)
{
    MemorySource source(data);
    BitReader in(source);
    CollectSink sink;
    const Damage damage = explode(in, sink, flags, size);
    return {damage, sink.bytes};
}

// A tree of 64 symbols, all of 6 bits: symbol s has code 63 - s, sent most significant bit
// first, that is reversed in the stream.
void flatTree(BitWriter& w)
{
    w.put(3, 8);           // four description bytes
    for (int i = 0; i < 4; ++i)
        w.put(0xF5, 8);    // 16 symbols of length 6
}
void flatSymbol(BitWriter& w, unsigned symbol)
{
    const unsigned code = 63 - symbol;
    for (int bit = 5; bit >= 0; --bit)
        w.put((code >> bit) & 1, 1);
}

// A literal tree of 256 symbols, all of 8 bits: symbol s has code 255 - s.
void flatLiteralTree(BitWriter& w)
{
    w.put(15, 8);
    for (int i = 0; i < 16; ++i)
        w.put(0xF7, 8);
}
void flatLiteral(BitWriter& w, unsigned symbol)
{
    const unsigned code = 255 - symbol;
    for (int bit = 7; bit >= 0; --bit)
        w.put((code >> bit) & 1, 1);
}

TEST(Explode, FourKWindowWithoutLiteralTree)
{
    BitWriter w;
    flatTree(w);  // lengths
    flatTree(w);  // distances
    w.put(1, 1).put('x', 8);
    w.put(1, 1).put('y', 8);
    // Copy: distance low 6 bits 1, high 0 => distance 2; length symbol 0 => 2 bytes.
    w.put(0, 1).put(1, 6);
    flatSymbol(w, 0);
    flatSymbol(w, 0);
    // Distance 0 repeats the byte just before: length symbol 3 => 5 bytes.
    w.put(0, 1).put(0, 6);
    flatSymbol(w, 0);
    flatSymbol(w, 3);
    const Decoded d = runExplode(w.bytes(), 0, 9);
    EXPECT_EQ(d.damage, Damage::Ok);
    EXPECT_EQ(d.out, text("xyxyyyyyy"));
}

TEST(Explode, EightKWindowWithLiteralTreeAndLongestLength)
{
    BitWriter w;
    flatLiteralTree(w);
    flatTree(w);
    flatTree(w);
    w.put(1, 1);
    flatLiteral(w, 'q');
    // Length symbol 63 plus 8 bits of 255, plus the minimum match 3: 321 bytes from distance 1.
    w.put(0, 1).put(0, 7);
    flatSymbol(w, 0);
    flatSymbol(w, 63);
    w.put(255, 8);
    const Decoded d = runExplode(w.bytes(), kExplodeBigWindow | kExplodeLiteralTree, 322);
    EXPECT_EQ(d.damage, Damage::Ok);
    EXPECT_EQ(d.out, Bytes(322, 'q'));
}

TEST(Explode, DamagedStreamsStopCleanly)
{
    // Four symbols of length 1 cannot make a tree.
    BitWriter overfull;
    overfull.put(0, 8).put(0x30, 8);
    EXPECT_EQ(runExplode(overfull.bytes(), 0, 10).damage, Damage::BadTree);

    // More symbols than the tree has.
    BitWriter tooMany;
    tooMany.put(4, 8);
    for (int i = 0; i < 5; ++i)
        tooMany.put(0xF5, 8);
    EXPECT_EQ(runExplode(tooMany.bytes(), 0, 10).damage, Damage::BadTree);

    // A length tree of one symbol (code 0, one bit): the bit 1 leads nowhere.
    BitWriter incomplete;
    incomplete.put(0, 8).put(0x00, 8);
    flatTree(incomplete);
    incomplete.put(0, 1).put(0, 6);
    flatSymbol(incomplete, 0);
    incomplete.put(1, 1);
    EXPECT_EQ(runExplode(incomplete.bytes(), 0, 10).damage, Damage::BadCoding);

    // The header claims 2 GB; the data ends after two literals.
    BitWriter shortData;
    flatTree(shortData);
    flatTree(shortData);
    shortData.put(1, 1).put('a', 8).put(1, 1).put('b', 8);
    const Decoded d = runExplode(shortData.bytes(), 0, 0x7FFFFFFF);
    EXPECT_EQ(d.damage, Damage::EndedEarly);
    EXPECT_EQ(d.out, text("ab"));
}

}  // namespace
}  // namespace tk::archive::test
