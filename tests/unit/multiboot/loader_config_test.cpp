/*
 * Checks reading and writing of the loader's settings, four lines of text with the version first
 * and the default image second. parseLoaderCfg fills a LoaderCfg from any bytes without reporting
 * an error, so loaderCfgUsable has to be asked afterwards whether the version is accepted.
 * writeLoaderCfg turns the values back into bytes.
 */
#include "multiboot/loader_config.h"

#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

struct ReadCase {
    const char* label;
    QByteArray bytes;
    LoaderCfg expected;
    bool usable;
};

TEST(TkBootCfg, ReadsFourLinesAndAcceptsOnlyVersionOnePointZero)
{
    // Missing lines become empty values and a fifth line is dropped, and neither makes the
    // settings unusable; only the version decides. One CR before the LF belongs to the line end,
    // so "1.0\r\r\n" leaves "1.0\r", which is not the accepted version.
    const ReadCase cases[] = {
        {"as written", "1.0\nalpha\nno\nyes\n", {"1.0", "alpha", "no", "yes"}, true},
        {"CR LF line ends", "1.0\r\nbeta\r\nyes\r\nno\r\n", {"1.0", "beta", "yes", "no"}, true},
        {"two lines", "1.0\nalpha\n", {"1.0", "alpha", "", ""}, true},
        {"last line without LF", "1.0\nalpha\nyes\nno", {"1.0", "alpha", "yes", "no"}, true},
        {"empty file", "", {"", "", "", ""}, false},
        {"another version", "1.1\nalpha\nyes\nyes\n", {"1.1", "alpha", "yes", "yes"}, false},
        {"version with a blank", "1.0 \nalpha\nyes\nyes\n", {"1.0 ", "alpha", "yes", "yes"}, false},
        {"lone CR stays in the line", "1.0\r\r\nx\n", {"1.0\r", "x", "", ""}, false},
        {"more than four lines", "1.0\na\nb\nc\nd\n", {"1.0", "a", "b", "c"}, true},
    };
    for (const ReadCase& c : cases) {
        const LoaderCfg cfg = parseLoaderCfg(c.bytes);
        EXPECT_EQ(cfg, c.expected) << c.label;
        EXPECT_EQ(loaderCfgUsable(cfg), c.usable) << c.label;
    }
}

TEST(TkBootCfg, WritesEachValueWithOneLf)
{
    const QByteArray defaults = writeLoaderCfg(LoaderCfg{});
    EXPECT_EQ(defaults, QByteArray("1.0\nFlashImage\nyes\nyes\n"));
    // 4 bytes for "1.0", 11 for "FlashImage" and 4 for each "yes", line ends included.
    EXPECT_EQ(defaults.size(), 23);
    EXPECT_EQ(writeLoaderCfg({"1.0", "my-image", "no", "no"}), QByteArray("1.0\nmy-image\nno\nno\n"));
    // What was read is written back unchanged, empty lines too.
    const QByteArray twoLines = writeLoaderCfg(parseLoaderCfg("1.0\nalpha\n"));
    // Values that were missing come out as empty lines, so the result has four line ends again.
    EXPECT_EQ(twoLines, QByteArray("1.0\nalpha\n\n\n"));
    EXPECT_EQ(writeLoaderCfg(parseLoaderCfg("1.0\r\nbeta\r\nno\r\nyes\r\n")), QByteArray("1.0\nbeta\nno\nyes\n"));
}

} // namespace
} // namespace tk::multiboot
