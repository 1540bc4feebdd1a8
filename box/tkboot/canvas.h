// Drawing on the mapped screen memory: one byte per pixel, a palette index. Every
// operation is clipped to the visible screen, which is no larger than the mode's
// resolution and no larger than the memory that was mapped.
#pragma once

#include <stdint.h>

namespace tkboot {

struct Canvas {
    uint8_t* memory = nullptr;
    uint32_t size = 0;        // bytes mapped
    uint32_t lineLength = 0;  // bytes per row
    int width = 0;            // visible pixels per row
    int height = 0;           // visible rows

    // A canvas over `size` bytes of rows `lineLength` apart, for a mode of xres x yres.
    static Canvas over(uint8_t* memory, uint32_t size, uint32_t lineLength, uint32_t xres, uint32_t yres);

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* at(int x, int y) const { return memory + static_cast<uint32_t>(y) * lineLength + static_cast<uint32_t>(x); }
};

void setPixel(const Canvas& c, int x, int y, uint8_t colour);
// Pixels x .. x + w - 1 of rows y .. y + h - 1.
void fillBox(const Canvas& c, int x, int y, int w, int h, uint8_t colour);
// Rows y and y + h from x to x + w - 1; columns x and x + w from y to y + h - 1.
void frameBox(const Canvas& c, int x, int y, int w, int h, uint8_t colour);
// Every byte of a w x h picture, zero bytes included.
void copyPicture(const Canvas& c, int x, int y, int w, int h, const uint8_t* picture);
// Every non-zero byte of a w x h picture as a block of 2 x 2 pixels.
void drawPictureDoubled(const Canvas& c, int x, int y, int w, int h, const uint8_t* picture);
// The text with its box's top-left corner at (x, y), `h` pixels high (1 to 132); the
// width drawn. A text with a character that has no glyph draws nothing and gives 0.
int drawText(const Canvas& c, int x, int y, int h, const char* text, uint8_t colour);

}  // namespace tkboot
