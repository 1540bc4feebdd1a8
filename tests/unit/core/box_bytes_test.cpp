#include "core/box_bytes.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

TEST(BoxBytes, EveryTextGoesBackAsItsBytesAndIsShownAsItReads)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"ASCII", "alpha-1", "alpha-1"},
        {"UTF-8", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5", QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe6\x97\xa5")},
        {"outside the basic plane", "\xf0\x9f\x93\xba", QString::fromUtf8("\xf0\x9f\x93\xba")},
        {"Windows-1252", "\xd6sterreich \x80 \x93x\x94", QString::fromUtf8("\xc3\x96sterreich \xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d")},
        {"a byte the code page leaves open", "a\x81", QStringLiteral("a\u0081")},
        {"UTF-8 and another byte", "\xc3\xa9\xe9", QString::fromUtf8("\xc3\x83\xc2\xa9\xc3\xa9")},
        {"a surrogate written as UTF-8", "\xed\xb3\xa9", QString::fromUtf8("\xc3\xad\xc2\xb3\xc2\xa9")},
        {"cut character", "ab\xe6\x97", QString::fromUtf8("ab\xc3\xa6\xe2\x80\x94")},
        {"NUL and line end", QByteArray("a\0\n\xff", 4), QString::fromUtf8("a\0\n\xc3\xbf", 5)},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        const QString text = fromBoxBytes(c.bytes);
        EXPECT_EQ(toBoxBytes(text), c.bytes) << c.label;
        EXPECT_EQ(shownBoxText(text), c.shown) << c.label;
        EXPECT_EQ(holdsBoxBytes(text), c.shown != QString::fromUtf8(c.bytes)) << c.label;
        // Put together with other text, each part keeps its bytes.
        EXPECT_EQ(toBoxBytes(QStringLiteral("/hdd/tkboot/") + text + QString::fromUtf8("/\xe5\xa4\x9c")),
                  "/hdd/tkboot/" + c.bytes + "/\xe5\xa4\x9c")
            << c.label;
    }
}

} // namespace
} // namespace tk
