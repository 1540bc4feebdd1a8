/*
 * Paints palette indexes into the mapped screen memory, clipped to the visible area that
 * Canvas::over works out, so callers may pass coordinates off the screen. Boxes are filled row by
 * row, while pictures and text go pixel by pixel. drawText decodes the run-coded glyph columns,
 * keeps those the wanted height allows and hands their runs to drawColumn.
 */
#include "canvas.h"

#include "font.h"

#include <string.h>

namespace tkboot {

// The visible size is the smaller of the mode and the mapping: 414720 bytes at 720 per row hold
// 576 rows, even if yres is larger. Null memory or a zero row length leaves width and height 0, so
// contains refuses every point.
Canvas Canvas::over(uint8_t* memory, uint32_t size, uint32_t lineLength, uint32_t xres, uint32_t yres)
{
    Canvas c;
    c.memory = memory;
    c.size = size;
    c.lineLength = lineLength;
    if (!memory || lineLength == 0)
        return c;
    uint32_t w = xres < lineLength ? xres : lineLength;
    uint32_t rows = size / lineLength;
    uint32_t h = yres < rows ? yres : rows;
    c.width = static_cast<int>(w > 4096 ? 4096 : w);
    c.height = static_cast<int>(h > 4096 ? 4096 : h);
    return c;
}

void setPixel(const Canvas& c, int x, int y, uint8_t colour)
{
    if (c.contains(x, y))
        *c.at(x, y) = colour;
}

// The far edges come from the unclipped x and y, so a box at x = -5 with w = 10 covers columns 0
// to 4.
void fillBox(const Canvas& c, int x, int y, int w, int h, uint8_t colour)
{
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int x1 = x + w > c.width ? c.width : x + w;
    int y1 = y + h > c.height ? c.height : y + h;
    if (w <= 0 || h <= 0 || x0 >= x1 || y0 >= y1)
        return;
    for (int row = y0; row < y1; ++row)
        memset(c.at(x0, row), colour, static_cast<size_t>(x1 - x0));
}

void frameBox(const Canvas& c, int x, int y, int w, int h, uint8_t colour)
{
    fillBox(c, x, y, w, 1, colour);
    fillBox(c, x, y + h, w, 1, colour);
    fillBox(c, x, y, 1, h, colour);
    fillBox(c, x + w, y, 1, h, colour);
}

void copyPicture(const Canvas& c, int x, int y, int w, int h, const uint8_t* picture)
{
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            setPixel(c, x + col, y + row, picture[row * w + col]);
}

void drawPictureDoubled(const Canvas& c, int x, int y, int w, int h, const uint8_t* picture)
{
    for (int row = 0; row < h; ++row) {
        int sy = y + 2 * row;
        for (int col = 0; col < w; ++col) {
            uint8_t v = picture[row * w + col];
            if (v) {
                setPixel(c, x + 2 * col, sy, v);
                setPixel(c, x + 2 * col + 1, sy, v);
            }
        }
        // The lower row is copied from the screen, not the picture: under a zero byte it takes
        // whatever the row above shows, so the upper row must be finished first.
        for (int col = 0; col < 2 * w; ++col)
            if (c.contains(x + col, sy) && c.contains(x + col, sy + 1))
                *c.at(x + col, sy + 1) = *c.at(x + col, sy);
    }
}

namespace {

constexpr int kUnits = 132;

// One glyph column at the pen, bottom row first: `runs` are its (first unit, count) pairs,
// bottom first; each used unit is one pixel row, set where the unit is filled.
void drawColumn(const Canvas& c, int pen, int bottom, const bool* used, const uint8_t* runs, uint32_t runBytes,
                uint8_t colour)
{
    if (runBytes < 2)
        return;
    const int end = runs[runBytes - 2] + runs[runBytes - 1];
    uint32_t r = 0;
    int row = bottom;
    for (int unit = 0; unit < end && unit < kUnits; ++unit) {
        while (r + 2 <= runBytes && unit >= runs[r] + runs[r + 1])
            r += 2;
        if (!used[unit])
            continue;
        if (r + 2 <= runBytes && unit >= runs[r])
            setPixel(c, pen, row, colour);
        // Gaps take up height too, so the row climbs for a kept unit whether or not it was filled.
        --row;
    }
}

}  // namespace

int drawText(const Canvas& c, int x, int y, int h, const char* text, uint8_t colour)
{
    if (h < 1 || h > kUnits)
        return 0;
    char buf[1024];
    unsigned len = 0;
    for (; text[len] && len < sizeof buf - 1; ++len)
        buf[len] = text[len];
    buf[len] = 0;
    for (unsigned i = 0; i < len; ++i) {
        unsigned char ch = static_cast<unsigned char>(buf[i]);
        if (ch > 127 || kGlyphIndex[ch] == 0)
            return 0;
    }
    // Keeps h of the 132 units, evenly spread: h = 68 keeps 0, 1, 3, 5 and so on. Rows and columns
    // share the choice, so width scales with height.
    bool used[kUnits] = {};
    for (int i = 0; i < h; ++i)
        used[i * kUnits / h] = true;

    int pen = x;
    const int bottom = y + h - 1;
    for (unsigned i = 0; i < len; ++i) {
        uint32_t at = kGlyphIndex[static_cast<unsigned char>(buf[i])];
        uint32_t columnStart = at;  // where the current column's runs begin
        int column = 0;
        for (;;) {
            if (at >= kGlyphDataSize)
                return pen - x;
            uint8_t b = kGlyphData[at];
            if (b < 0x80) {
                if (at + 1 >= kGlyphDataSize)
                    return pen - x;
                at += 2;
                continue;
            }
            // The low six bits say how many units wide the column is, and a byte above 0xC0 also
            // ends the glyph: 0x83 repeats the column three times, 0xC2 twice and then stops.
            for (int k = 0; k < (b & 0x3F); ++k, ++column) {
                if (column >= kUnits || !used[column])
                    continue;
                drawColumn(c, pen, bottom, used, kGlyphData + columnStart, at - columnStart, colour);
                ++pen;
            }
            ++at;
            columnStart = at;
            if (b > 0xC0)
                break;
        }
    }
    return pen - x;
}

}  // namespace tkboot
