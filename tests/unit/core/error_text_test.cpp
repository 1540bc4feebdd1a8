#include "core/error_text.h"

#include <gtest/gtest.h>

namespace {

TEST(UnhandledErrorTextTest, AddsAFullStopOnlyAfterCharactersThatSortAfterIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Connection refused", "Connection refused."},
        {"Disk full.", "Disk full."},
        {"Failed!", "Failed!"},
        {"Error (5)", "Error (5)"},
        {"Code 550", "Code 550."},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(tk::unhandledErrorText(QLatin1String(in)), QLatin1String(out)) << in;
}

} // namespace
