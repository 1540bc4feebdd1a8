#include "multiboot/image_names.h"
#include "multiboot/image_positions.h"

#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

struct ScanCase {
    const char* label;
    QStringList usb, hdd;  // the two listings, stick first
    QString defaultImage, activeImage;
    QStringList images;    // the image list afterwards
    int usbCount;
    int boot, active;
};

TEST(ImagePositions, ListingsGiveTheImageListAndThePositions)
{
    const ScanCase cases[] = {
        {"default on the disk, flash runs", {}, {"alpha", "beta"}, "beta", "FlashImage", {"alpha", "beta"}, 0, 2, 0},
        {"default not found", {}, {"alpha", "beta"}, "gamma", "FlashImage", {"alpha", "beta"}, 0, -1, 0},
        {"same name on both devices: the later wins", {"twin", "a"}, {"b", "twin"}, "twin", "a",
         {"twin", "a", "b", "twin"}, 2, 4, 2},
        {"names compared with their case", {"Alpha"}, {"alpha"}, "ALPHA", "alpha", {"Alpha", "alpha"}, 1, -1, 2},
        {"flash default even beside a folder of that name", {"FlashImage"}, {}, "FlashImage", "FlashImage",
         {"FlashImage"}, 1, 0, 0},
        {"no image at all: nothing marked", {}, {}, "FlashImage", "FlashImage", {}, 0, -1, -1},
        {"running image on the stick", {"s1", "s2"}, {"h1"}, "h1", "s2", {"s1", "s2", "h1"}, 2, 3, 2},
        {"names that cannot be acted on are skipped", {"", ".", "..", "ok", "a\rb", "tab\tname", "dash-and_under"},
         {"x\x7f"}, "ok", "dash-and_under", {"ok", "dash-and_under"}, 2, 1, 2},
        // The prompt in a name would end every wait on its command line; ls writes "?" for a
        // line end (or another character it cannot print), so that name is not the folder's.
        {"names with the prompt or the listing's stand-in are skipped", {"aTK>b", "TK>", "new?line", "?"},
         {"TK", "K>", "ok"}, "ok", "TK", {"TK", "K>", "ok"}, 0, 3, 1},
    };
    for (const ScanCase& c : cases) {
        QStringList images;
        ImagePositions pos;
        const int usb = addListedImages(images, c.usb, c.defaultImage, c.activeImage, pos);
        addListedImages(images, c.hdd, c.defaultImage, c.activeImage, pos);
        EXPECT_EQ(images, c.images) << c.label;
        EXPECT_EQ(usb, c.usbCount) << c.label;
        EXPECT_EQ(pos.BootIndex, c.boot) << c.label;
        EXPECT_EQ(pos.ActiveIndex, c.active) << c.label;
    }
}

TEST(ImagePositions, EntriesLieOnTheStickFirst)
{
    // The first argument is an index from 0. With two stick images, entry 1 is the last one on the
    // stick and entry 2 the first on the disk.
    EXPECT_EQ(GetDevice(1, 2), QStringLiteral("/mnt/usb"));
    EXPECT_EQ(GetDevice(2, 2), QStringLiteral("/hdd"));
    EXPECT_EQ(GetDevice(0, 0), QStringLiteral("/hdd"));
}

TEST(ImageNames, QuotedNamesStayOneShellWord)
{
    EXPECT_EQ(shellQuote("plain"), QStringLiteral("'plain'"));
    // A single quote cannot be escaped inside single quotes, so the quoting closes, adds \' and
    // opens again. The other special characters lose their meaning there and stay as they are.
    EXPECT_EQ(shellQuote("it's $(x) `y` \"z\""), QStringLiteral("'it'\\''s $(x) `y` \"z\"'"));
    // An empty name must still be a word, or the arguments after it would move up.
    EXPECT_EQ(shellQuote(""), QStringLiteral("''"));
}

} // namespace
} // namespace tk::multiboot
