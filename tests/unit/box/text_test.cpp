// The number formatter and the exact bytes of every kind of marker line.
#include "common/marker.h"

#include <gtest/gtest.h>

#include <string>

namespace box {
namespace {

std::string str(const Text& t) { return std::string(t.data(), t.size()); }

TEST(Text, NumbersRightAlignedLikePrintf)
{
    struct Case {
        int64_t value;
        unsigned width;
        const char* text;
    } cases[] = {
        {7, 3, "  7"}, {42, 3, " 42"}, {100, 3, "100"}, {114, 3, "114"}, {1234, 3, "1234"},
        {0, 3, "  0"}, {-5, 3, " -5"}, {0, 0, "0"}, {4000, 0, "4000"},
        {INT64_MIN, 0, "-9223372036854775808"}, {INT64_MAX, 0, "9223372036854775807"},
    };
    for (const auto& c : cases) {
        Text t;
        t.addNumber(c.value, c.width);
        EXPECT_EQ(str(t), c.text) << c.value;
    }
}

TEST(Text, StopsAtItsCapacity)
{
    Text t;
    for (int i = 0; i < 100; ++i)
        t.add("abc");
    EXPECT_EQ(t.size(), Text::kCapacity);
}

TEST(MarkerLines, ExactBytes)
{
    struct Case {
        Text line;
        const char* bytes;
    } cases[] = {
        {progressLine("Bkj", 7), "--- Bkj   7 %\n"},
        {progressLine("Bkc", 42), "--- Bkc  42 %\n"},
        {progressLine("Bkj", 114), "--- Bkj 114 %\n"},
        {progressLine("Wr", 100, true), "--- Wr 100 % - OK\n"},
        {endLine("Bkj"), "--- Bkj END\n"},
        {verifyErrorLine("RecW", 42), "*** RecW  42 % - VERIFY ERROR!\n"},
        {errorLine("JIMG OPEN ERROR!"), "\n*** JIMG OPEN ERROR!\n"},
        {finishLineWithPercent("Wr", 100), "--- Wr 100 % - FINISHED OK!\n"},
        {finishLineAfterEnd("RecW"), "--- RecW END - FINISHED OK!\n"},
        {rebootLine(), "\n--- REBOOT ---\n\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(c.line), c.bytes);
}

}  // namespace
}  // namespace box
