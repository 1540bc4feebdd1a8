/*
 * Checks the arithmetic of the progress bar: receiving climbs to 100, while sending and reloading
 * stop at ceilings of their own.
 */
#include "settings/progress_rules.h"

#include <gtest/gtest.h>

namespace tk::settings {
namespace {

TEST(SettingsProgress, ReceiveClimbsByTwoAndStopsAt100)
{
    // With steps of two and 98 shown at entry 32, the first entry shows 98 - 31 * 2 = 36.
    int q = kReceiveFirstEntry;
    int shown = 0;
    for (int entry = 1; entry <= 40; ++entry) {
        shown = q;
        q = receiveNextEntry(q);
        if (entry == 32) {
            EXPECT_EQ(shown, 98);
        }
        if (entry >= 33) {
            EXPECT_EQ(shown, 100) << entry;
        }
    }
}

TEST(SettingsProgress, SendNeverPassesItsCeilings)
{
    int p = 4;  // after the deletions and the satellite list
    for (int entry = 0; entry < 200; ++entry)
        p = sendAfterEntry(p);
    EXPECT_EQ(p, kSendUploadCeiling);

    EXPECT_EQ(sendWhileReloading(10, 9999), 10);
    EXPECT_EQ(sendWhileReloading(10, 10000), 11);
    // One point for each full 10 seconds: 25000 ms gives 10 + 2 = 12.
    EXPECT_EQ(sendWhileReloading(10, 25000), 12);
    EXPECT_EQ(sendWhileReloading(80, 3600 * 1000), kReloadCeiling);
    // A bar already this far is not pulled back.
    EXPECT_EQ(sendWhileReloading(97, 60000), 97);

    // Adds ten, but stops at 100.
    EXPECT_EQ(sendAfterBouquetReload(95), 100);
    EXPECT_EQ(sendAfterBouquetReload(20), 30);
}

} // namespace
} // namespace tk::settings
