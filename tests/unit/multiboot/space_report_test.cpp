/*
 * Passes raw replies through splitTextLines and parseSpaceReport, the two steps that turn a
 * device's answer into its free and used values, and checks the text built from them. A reply that
 * is too short leaves values empty instead of failing.
 */
#include "multiboot/space_report.h"
#include "multiboot/text_lines.h"

#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

TEST(DeviceSpaceReport, FreeAndUsedComeFromLinesThreeAndFour)
{
    struct Case {
        QByteArray bytes;
        const char* free;
        const char* used;
    };
    const Case cases[] = {
        {"4000\n3000\n800\n79%\n", "800", "79%"},
        {"4000\r\n3000\r\n800\r\n79%\r\n", "800", "79%"},
        {"1\n0\n0\n0%", "0", "0%"},
        {"4000\n3000\n800\n", "800", ""},
        {"4000\n", "", ""},
    };
    for (const Case& c : cases) {
        const SpaceReport r = parseSpaceReport(splitTextLines(c.bytes));
        EXPECT_EQ(r.free, QLatin1String(c.free)) << c.bytes.constData();
        EXPECT_EQ(r.used, QLatin1String(c.used)) << c.bytes.constData();
    }
    // The percent sign is part of the value already, and a CR separates the two parts.
    EXPECT_EQ(deviceSpaceText({"800", "79%"}), QStringLiteral("800 free\r79% used"));
}

} // namespace
} // namespace tk::multiboot
