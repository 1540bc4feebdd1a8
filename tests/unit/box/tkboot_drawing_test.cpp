// The loader's drawing layer and font on plain memory: boundaries, clipping, glyphs.
#include "tkboot/canvas.h"
#include "tkboot/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tkboot {
namespace {

// A 720 x 576 screen with guard bytes after the mapped memory.
struct Memory {
    explicit Memory(uint32_t lineLength = 720, uint32_t rows = 576, uint32_t xres = 720, uint32_t yres = 576)
        : bytes(lineLength * rows + kGuard, 0xAA)
    {
        canvas = Canvas::over(bytes.data(), lineLength * rows, lineLength, xres, yres);
    }
    uint8_t at(int x, int y) const { return bytes[static_cast<size_t>(y) * canvas.lineLength + x]; }
    bool guardIntact() const
    {
        for (size_t i = bytes.size() - kGuard; i < bytes.size(); ++i)
            if (bytes[i] != 0xAA)
                return false;
        return true;
    }
    // Every pixel of the visible screen that differs from 0xAA.
    int changed() const
    {
        int n = 0;
        for (size_t i = 0; i + kGuard < bytes.size(); ++i)
            n += bytes[i] != 0xAA;
        return n;
    }
    static constexpr size_t kGuard = 4096;
    std::vector<uint8_t> bytes;
    Canvas canvas;
};

// The commands of one glyph: runs of two bytes, emits of one, up to the last command.
std::vector<uint8_t> glyphBytes(char c)
{
    std::vector<uint8_t> out;
    uint32_t at = kGlyphIndex[static_cast<unsigned char>(c)];
    while (at < kGlyphDataSize) {
        uint8_t b = kGlyphData[at++];
        out.push_back(b);
        if (b < 0x80)
            out.push_back(kGlyphData[at++]);
        else if (b > 0xC0)
            break;
    }
    return out;
}

TEST(LoaderFont, ReferenceGlyphsHaveTheirBytes)
{
    EXPECT_EQ(kGlyphIndex[' '], 1u);
    EXPECT_EQ(glyphBytes(' '), (std::vector<uint8_t>{0xE3}));
    EXPECT_EQ(glyphBytes('-'), (std::vector<uint8_t>{0x3C, 0x04, 0x98, 0xC1}));
    EXPECT_EQ(glyphBytes('l'), (std::vector<uint8_t>{0x1E, 0x04, 0x75, 0x04, 0x82, 0x1E, 0x5B, 0x88, 0x1E, 0x04, 0x82, 0xC1}));
}

TEST(LoaderFont, CharacterSetAndWidths)
{
    const std::string withGlyph =
        " !\"#$%&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ`abcdefghijklmnopqrstuvwxyz";
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ(kGlyphIndex[c] != 0, withGlyph.find(static_cast<char>(c)) != std::string::npos) << c;

    Memory m;
    const struct {
        char c;
        int width;
    } widths[] = {{' ', 35}, {'I', 18}, {'A', 56}, {'W', 63}, {'i', 13}, {'l', 13}, {'-', 25}};
    for (const auto& w : widths)
        EXPECT_EQ(drawText(m.canvas, 0, 0, 132, std::string(1, w.c).c_str(), 1), w.width) << w.c;
    for (char c : withGlyph) {
        int w = drawText(m.canvas, 0, 0, 132, std::string(1, c).c_str(), 1);
        EXPECT_GE(w, 11) << c;
        EXPECT_LE(w, 63) << c;
    }
}

TEST(LoaderFont, GlyphsStayOnTheirLines)
{
    // Bottom row of a 132-pixel text is unit 0: units 30 (baseline), 83, 120, 1.
    const struct {
        char c;
        int lowest, highest;
    } lines[] = {{'H', 30, 120}, {'T', 30, 120}, {'x', 30, 83}, {'z', 30, 83}, {'v', 30, 83}, {'p', 1, 83}};
    for (const auto& l : lines) {
        Memory m;
        drawText(m.canvas, 10, 0, 132, std::string(1, l.c).c_str(), 7);
        int low = 200, high = -1;
        for (int y = 0; y < 132; ++y)
            for (int x = 0; x < 80; ++x)
                if (m.at(x, y) == 7) {
                    low = std::min(low, 131 - y);
                    high = std::max(high, 131 - y);
                }
        EXPECT_EQ(low, l.lowest) << l.c;
        EXPECT_EQ(high, l.highest) << l.c;
    }
}

TEST(LoaderText, HeightPicksUnits)
{
    // "l" at height 132: columns 2..9 filled from row 131 - 30 up to 131 - 120.
    Memory full;
    EXPECT_EQ(drawText(full.canvas, 100, 0, 132, "l", 9), 13);
    EXPECT_EQ(full.at(102, 131 - 30), 9);
    EXPECT_EQ(full.at(102, 131 - 120), 9);
    EXPECT_EQ(full.at(102, 131 - 121), 0xAA);
    EXPECT_EQ(full.at(100, 131 - 33), 9);  // serif column: units 30 to 33 and 117 to 120
    EXPECT_EQ(full.at(100, 131 - 34), 0xAA);
    EXPECT_EQ(full.at(100, 131 - 117), 9);
    // Height 66 uses units 0, 2, 4, ...: 7 columns of "l" (0, 2, ..., 12), rows halved.
    Memory half;
    EXPECT_EQ(drawText(half.canvas, 100, 0, 66, "l", 9), 7);
    EXPECT_EQ(half.at(101, 65 - 15), 9);       // column 2, unit 30
    EXPECT_EQ(half.at(101, 65 - 60), 9);       // unit 120
    EXPECT_EQ(half.at(101, 65 - 61), 0xAA);
    // A space draws nothing and advances by its used columns.
    Memory space;
    EXPECT_EQ(drawText(space.canvas, 0, 0, 66, " ", 9), 18);
    EXPECT_EQ(drawText(space.canvas, 0, 0, 132, "  ", 9), 70);
    EXPECT_EQ(space.changed(), 0);
}

TEST(LoaderText, CharacterWithoutGlyphDrawsNothing)
{
    const char* texts[] = {"my_image", "a<b", "x\x80", "tab\there", "{"};
    for (const char* t : texts) {
        Memory m;
        EXPECT_EQ(drawText(m.canvas, 175, 51, 68, t, 4), 0) << t;
        EXPECT_EQ(m.changed(), 0) << t;
    }
    Memory m;
    EXPECT_GT(drawText(m.canvas, 175, 51, 68, "FlashImage - 2.4.21", 4), 300);
    EXPECT_EQ(drawText(m.canvas, 0, 0, 0, "A", 4), 0);
    EXPECT_EQ(drawText(m.canvas, 0, 0, 133, "A", 4), 0);
}

TEST(LoaderDrawing, FillAndFrameBoundaries)
{
    Memory m;
    fillBox(m.canvas, 135, 48, 480, 65, 5);
    EXPECT_EQ(m.at(135, 48), 5);
    EXPECT_EQ(m.at(614, 112), 5);
    EXPECT_EQ(m.at(615, 112), 0xAA);
    EXPECT_EQ(m.at(614, 113), 0xAA);
    EXPECT_EQ(m.at(134, 48), 0xAA);
    EXPECT_EQ(m.changed(), 480 * 65);

    Memory empty;
    fillBox(empty.canvas, 10, 10, 0, 5, 3);
    fillBox(empty.canvas, 10, 10, 5, 0, 3);
    fillBox(empty.canvas, 10, 10, -4, 5, 3);
    EXPECT_EQ(empty.changed(), 0);

    Memory f;
    frameBox(f.canvas, 650, 50, 20, 460, 128);
    EXPECT_EQ(f.at(650, 50), 128);
    EXPECT_EQ(f.at(669, 50), 128);
    EXPECT_EQ(f.at(670, 50), 128);   // column x + w from row y
    EXPECT_EQ(f.at(669, 510), 128);  // row y + h to x + w - 1
    EXPECT_EQ(f.at(670, 509), 128);
    EXPECT_EQ(f.at(670, 510), 0xAA); // the corner stays untouched
    EXPECT_EQ(f.at(650, 510), 128);
    EXPECT_EQ(f.at(660, 100), 0xAA);
    EXPECT_EQ(f.changed(), 20 + 20 + 460 + 460 - 1);  // (650, 50) is in a row and a column
}

TEST(LoaderDrawing, PicturesCopiedAndDoubled)
{
    const uint8_t picture[] = {1, 0, 2, 3, 4, 0};  // 3 x 2
    Memory copy;
    copyPicture(copy.canvas, 10, 20, 3, 2, picture);
    EXPECT_EQ(copy.at(11, 20), 0);  // zero bytes are copied too
    EXPECT_EQ(copy.at(12, 21), 0);
    EXPECT_EQ(copy.at(10, 21), 3);
    EXPECT_EQ(copy.changed(), 6);
    copyPicture(copy.canvas, 100, 100, 0, 2, picture);
    EXPECT_EQ(copy.changed(), 6);

    Memory twice;
    drawPictureDoubled(twice.canvas, 50, 30, 3, 2, picture);
    for (int dy : {0, 1})
        for (int dx : {0, 1}) {
            EXPECT_EQ(twice.at(50 + dx, 30 + dy), 1);
            EXPECT_EQ(twice.at(52 + dx, 30 + dy), 0xAA);  // a zero byte leaves the pixels
            EXPECT_EQ(twice.at(52 + dx, 32 + dy), 4);
        }
}

// A driver that keeps a smaller mode, or maps less memory than the mode needs: nothing
// is written outside the visible screen or the mapping.
TEST(LoaderDrawing, ClippedToResolutionAndMapping)
{
    const struct {
        const char* name;
        uint32_t lineLength, rows, xres, yres;
    } screens[] = {
        {"smaller mode", 640, 480, 640, 480},
        {"less memory than the mode", 720, 300, 720, 576},
        {"rows longer than the mode", 768, 576, 720, 576},
    };
    for (const auto& s : screens) {
        Memory m(s.lineLength, s.rows, s.xres, s.yres);
        fillBox(m.canvas, 0, 0, 720, 576, 3);
        fillBox(m.canvas, -50, -50, 2000, 2000, 3);
        frameBox(m.canvas, 650, 50, 20, 460, 128);
        drawPictureDoubled(m.canvas, 600, 250, kBannerWidth, kBannerHeight, kBanner);
        drawText(m.canvas, 175, 450, 132, "WWWWWWWWWWWWWWWW", 2);
        drawText(m.canvas, -30, -30, 72, "Starting flash image....", 2);
        setPixel(m.canvas, 719, 575, 1);
        setPixel(m.canvas, -1, 0, 1);
        EXPECT_TRUE(m.guardIntact()) << s.name;
        const uint32_t visibleWidth = std::min(s.xres, s.lineLength);
        for (uint32_t y = 0; y < s.rows; ++y)
            for (uint32_t x = visibleWidth; x < s.lineLength; ++x)
                ASSERT_EQ(m.at(static_cast<int>(x), static_cast<int>(y)), 0xAA) << s.name;
    }
}

}  // namespace
}  // namespace tkboot
