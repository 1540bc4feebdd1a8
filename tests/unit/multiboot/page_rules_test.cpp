#include "multiboot/page_rules.h"

#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

TEST(PageRules, MarksFollowThePositions)
{
    struct Case {
        bool flashList;
        int row, active, boot;
        bool running, isDefault;
    };
    const Case cases[] = {
        {true, 0, 0, 0, true, true},     // flash runs and is the default
        {true, 0, 2, -1, false, false},
        {false, 0, 0, 0, false, false},  // image entries never carry the flash marks
        {false, 1, 2, 2, true, true},    // position k is entry k - 1
        {false, 0, 2, 1, false, true},
        {false, 2, -1, -1, false, false},
    };
    for (const Case& c : cases) {
        const EntryMarks m = marksFor(c.flashList, c.row, c.active, c.boot);
        EXPECT_EQ(m.running, c.running) << c.flashList << c.row << c.active << c.boot;
        EXPECT_EQ(m.isDefault, c.isDefault) << c.flashList << c.row << c.active << c.boot;
    }
    // Both the dash and the underscore are drawn as blanks, so the drawn text cannot be turned
    // back into the name.
    EXPECT_EQ(drawnImageText("my-new_image"), QStringLiteral("my new image"));
}

TEST(PageRules, ButtonsFollowTheSelection)
{
    ImageButtonStates all;
    // These six are usable for whichever image is selected; SBboot and the two device marks stay
    // false and are set per case.
    all.TelnetHereSB = all.SBrinomina = all.SBrimuovi = all.SBbackup = all.SB_imageSize = all.SBlogo = true;

    ImageButtonStates usbImage = all;
    usbImage.USBhaveimage = true;
    usbImage.SBboot = true;
    // Row 1 lies below the stick count of 2, so it is a stick image. Its position 2 differs from
    // the default 3, so SBboot is set.
    EXPECT_EQ(afterImageClick(1, 2, 3), usbImage);

    ImageButtonStates hddDefault = all;
    hddDefault.HDDhaveimage = true;
    EXPECT_EQ(afterImageClick(2, 2, 3), hddDefault); // the default already: no boot choice
    // Without stick images even row 0 belongs to the disk.
    EXPECT_TRUE(afterImageClick(0, 0, -1).HDDhaveimage);

    ImageButtonStates flashRunsImageDefault;
    flashRunsImageDefault.SBboot = true;
    flashRunsImageDefault.TelnetHereSB = true;
    // The default comes first and the running position second: SBboot needs a default other than
    // 0, TelnetHereSB a running position of 0.
    EXPECT_EQ(afterFlashClick(2, 0), flashRunsImageDefault);
    EXPECT_EQ(afterFlashClick(0, 1), ImageButtonStates{}); // flash is the default, an image runs
}

TEST(PageRules, ImageCountTexts)
{
    auto text = [](int n) { return QStringLiteral("T%1").arg(n); };
    EXPECT_EQ(imageCountText(0, "USB", text), QStringLiteral("T69 USB"));
    EXPECT_EQ(imageCountText(2, "HDD", text), QStringLiteral("2 T70 HDD"));
    EXPECT_EQ(imageCountText(1, "USB", text), QStringLiteral("1 image on USB"));
}

} // namespace
} // namespace tk::multiboot
