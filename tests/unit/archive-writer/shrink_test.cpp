#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "archive/shrink.h"
#include "sample_data.h"
#include "shrink_reference.h"

using namespace tk::archive;

namespace {

std::vector<std::uint8_t> shrink(const std::vector<std::uint8_t>& in, std::size_t chunk = 4096)
{
    ShrinkEncoder enc;
    enc.reset();
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < in.size(); i += chunk)
        enc.feed(in.data() + i, std::min(chunk, in.size() - i), out);
    enc.finish(out);
    return out;
}

// The code stream read back: every code with the size it was read at, the control pairs
// resolved (code size increase, partial clear).
struct Code {
    unsigned value, size;
};
struct Stream {
    std::vector<Code> codes;      // data codes only
    std::vector<std::size_t> growthAt;  // index into codes where the next size starts
    std::vector<std::size_t> clearAt;   // index into codes where a clear happened
};

Stream parse(const std::vector<std::uint8_t>& bytes)
{
    Stream s;
    std::uint64_t acc = 0;
    unsigned have = 0, size = 9;
    std::size_t pos = 0;
    auto next = [&](unsigned n, unsigned& v) {
        while (have < n) {
            if (pos == bytes.size())
                return false;
            acc |= static_cast<std::uint64_t>(bytes[pos++]) << have;
            have += 8;
        }
        v = static_cast<unsigned>(acc & ((1u << n) - 1));
        acc >>= n;
        have -= n;
        return true;
    };
    unsigned v;
    while (next(size, v)) {
        if (v == 256) {
            unsigned sub = 0;
            EXPECT_TRUE(next(size, sub));
            if (sub == 1) {
                ++size;
                s.growthAt.push_back(s.codes.size());
            } else {
                EXPECT_EQ(sub, 2u);
                s.clearAt.push_back(s.codes.size());
            }
            continue;
        }
        s.codes.push_back({v, size});
    }
    EXPECT_LT(have, 8u) << "more than the padding of the last byte is left over";
    EXPECT_EQ(acc, 0u) << "padding bits must be zero";
    return s;
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ShrinkEncoder, GoldenVectors)
{
    EXPECT_TRUE(shrink({}).empty());
    EXPECT_EQ(shrink({'x'}), (std::vector<std::uint8_t>{'x', 0x00}));
    EXPECT_EQ(shrink(bytesOf("abc")), (std::vector<std::uint8_t>{0x61, 0xC4, 0x8C, 0x01}));

    const std::vector<std::uint8_t> same(10000, 0x55);
    const auto out = shrink(same);
    const Stream s = parse(out);
    EXPECT_EQ(s.codes.size(), 141u);
    EXPECT_TRUE(s.growthAt.empty());
    EXPECT_TRUE(s.clearAt.empty());
    EXPECT_EQ(out.size(), (141u * 9 + 7) / 8);
    EXPECT_EQ(s.codes.front().value, 0x55u);
    EXPECT_EQ(s.codes[1].value, 257u);  // "UU"
    EXPECT_EQ(s.codes[2].value, 258u);  // "UUU"
}

// Distinct pairs of bytes never repeat soon, so every code makes one new string: code k of the
// stream assigns string code 257 + k until the table is full.
std::vector<std::uint8_t> everNewStrings(std::size_t size)
{
    std::vector<std::uint8_t> in;
    for (unsigned a = 0; in.size() < size; a = (a + 1) % 256)
        for (unsigned b = 0; b < 256 && in.size() < size; ++b) {
            in.push_back(static_cast<std::uint8_t>(a));
            in.push_back(static_cast<std::uint8_t>(b));
        }
    return in;
}

// Inputs that clear the table many times, with strings that survive clears, repeated pairs
// right after a clear and long runs; the bytes must be those of the plain algorithm.
TEST(ShrinkEncoder, GivesTheBytesOfThePlainChainSearch)
{
    std::vector<std::vector<std::uint8_t>> inputs = {
        sample::text(300000), sample::mixedBinary(1500000), sample::incompressible(100000), sample::jffs2Dump(),
        everNewStrings(120000)};
    std::mt19937 rng(13);
    for (unsigned alphabet : {2u, 3u, 17u}) {
        std::vector<std::uint8_t> in(200000);
        for (auto& b : in)
            b = static_cast<std::uint8_t>(rng() % alphabet);
        inputs.push_back(std::move(in));
    }
    for (std::size_t k = 0; k < inputs.size(); ++k)
        EXPECT_TRUE(shrink(inputs[k]) == tk::archive::testing::referenceShrink(inputs[k])) << "input " << k;
}

TEST(ShrinkEncoder, OutputDoesNotDependOnHowTheInputIsCut)
{
    std::mt19937 rng(7);
    std::vector<std::uint8_t> in(70000);
    for (auto& b : in)
        b = static_cast<std::uint8_t>(rng() % 7);  // enough repeats to grow, enough variety to clear
    const auto whole = shrink(in, in.size());
    EXPECT_EQ(shrink(in, 1), whole);
    EXPECT_EQ(shrink(in, 10240), whole);
}

TEST(ShrinkEncoder, CodeSizeGrowsRightAfterEachPowerOfTwo)
{
    const Stream s = parse(shrink(everNewStrings(20000)));
    // Growth is announced right after the code whose addition assigned 511, 1023, 2047, 4095.
    ASSERT_EQ(s.growthAt.size(), 4u);
    std::size_t expectedIndex = 511 - 257 + 1;
    unsigned size = 9;
    for (std::size_t g : s.growthAt) {
        EXPECT_EQ(g, expectedIndex);
        EXPECT_EQ(s.codes[g - 1].size, size);
        EXPECT_EQ(s.codes[g].size, size + 1);
        ++size;
        expectedIndex = 2 * (expectedIndex + 257) - 257;
    }
    EXPECT_EQ(s.codes.back().size, 13u);
}

TEST(ShrinkEncoder, PartialClearAfterCode8191)
{
    const auto in = everNewStrings(40000);
    const Stream s = parse(shrink(in));
    ASSERT_FALSE(s.clearAt.empty());
    // The clear comes right after the code that assigned 8191, with the next byte's prefix
    // (a single byte) written just before it.
    const std::size_t first = s.clearAt.front();
    EXPECT_EQ(first, 8191u - 257 + 2);
    EXPECT_LT(s.codes[first - 1].value, 256u);
    EXPECT_EQ(s.codes[first].size, 13u);
    // No code after a clear refers past what the table held before it.
    for (const Code& c : s.codes)
        EXPECT_LT(c.value, 8192u);
}

}  // namespace
