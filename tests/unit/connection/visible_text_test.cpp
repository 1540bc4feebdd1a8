// What a message shows of a box line or a PC name.
#include "connection/visible_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace tk;

TEST(VisibleText, BoxLinesLoseEscapesControlsAndSurroundingBlanks)
{
    const struct {
        std::string line;
        QString shown;
    } cases[] = {
        {"*** IMG SIZE=0!\r", "*** IMG SIZE=0!"},
        {" \twget: server returned error: HTTP/1.1 404\r\n", "wget: server returned error: HTTP/1.1 404"},
        {"\x1b[6n\x1b[?25lrm: can't remove '/tmp/x'\x1b[0m", "rm: can't remove '/tmp/x'"},
        {std::string("a\0b\x7f" "c", 5), "abc"},
        {"\r\n", ""},
        {"gr\xc3\xb6\xc3\x9f" "e", QString::fromUtf8("gr\xc3\xb6\xc3\x9f" "e")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleLine(c.line), c.shown) << c.line;
}

TEST(VisibleText, NamesShowEachControlCharacterAsAQuestionMark)
{
    EXPECT_EQ(visibleName(QString::fromLatin1("a\nb\rc\x7f", 6) + QChar(0) + "d"), "a?b?c??d");
    EXPECT_EQ(visibleName(" bouquets.tv "), " bouquets.tv ");
}
