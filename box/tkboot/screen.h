// The screen of the receiver's frame buffer: mode set-up and release, the palette of 256
// colours with a transparency value each, and the canvas over the mapped memory.
#pragma once

#include "canvas.h"

#include "../platform/display.h"

namespace tkboot {

class Screen {
public:
    // Opens /dev/fb/0, sets the mode w x h at `bpp` bits per pixel, loads the first four
    // colours, maps the memory and paints it colour 1. False (with a message where the
    // device gave a reason) when the screen cannot be used.
    bool setUp(uint32_t w, uint32_t h, uint32_t bpp);
    // Paints the screen transparent, restores the mode found at set-up, unmaps the memory.
    void release();
    bool active() const { return memory_ != nullptr; }

    // One palette entry, 8-bit components; index 0 is transparent, every other opaque.
    void setColour(unsigned index, uint8_t red, uint8_t green, uint8_t blue);
    // Sends the whole colour map to the device.
    void loadPalette();

    const Canvas& canvas() const { return canvas_; }
    uint32_t memorySize() const { return fix_.smemLen; }

private:
    // line_length x yres bytes of the memory, as far as it was mapped.
    void paintRows(uint8_t colour);

    int fd_ = -1;
    box::platform::FbVarInfo mode_ = {};
    box::platform::FbVarInfo found_ = {};
    box::platform::FbFixInfo fix_;
    box::platform::FbColourMap cmap_ = {};
    uint8_t* memory_ = nullptr;
    Canvas canvas_;
};

// A message on standard error followed by the system's reason, as perror prints it.
void sayError(const char* what);
// A line on standard error as it stands.
void sayLine(const char* line);

}  // namespace tkboot
