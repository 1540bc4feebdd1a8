/*
 * Switches the frame buffer to the wanted mode, loads the palette and maps the memory that the
 * canvas draws on. setUp() saves the mode it finds in found_ before changing mode_, and release()
 * puts it back. A non-null memory_ marks the screen as active; release() does nothing while it is
 * null.
 */
#include "screen.h"

#include "../common/io.h"

#include <errno.h>
#include <string.h>

namespace tkboot {

namespace bp = box::platform;

void sayLine(const char* line) { box::writeAll(2, line, static_cast<uint32_t>(strlen(line))); }

void sayError(const char* what)
{
    // Taken before any output, because the writes below may change errno.
    const char* reason = strerror(errno);
    sayLine(what);
    sayLine(": ");
    sayLine(reason);
    sayLine("\n");
}

bool Screen::setUp(uint32_t w, uint32_t h, uint32_t bpp)
{
    fd_ = bp::fbOpen();
    if (fd_ < 0) {
        sayError("failed - open /dev/fb/0");
        return false;
    }
    if (!bp::fbGetVar(fd_, mode_)) {
        sayError("failed - FBIOGET_VSCREENINFO");
        return false;
    }
    found_ = mode_;
    mode_.xres = w;
    mode_.yres = h;
    mode_.xresVirtual = w;
    mode_.yresVirtual = h;
    mode_.xoffset = 0;
    mode_.yoffset = 0;
    mode_.bitsPerPixel = bpp;
    mode_.height = 0;
    mode_.width = 0;
    for (unsigned i = 0; i < 256; ++i) {
        // Entries without a colour of their own share one grey and are fully transparent.
        cmap_.red[i] = cmap_.green[i] = cmap_.blue[i] = 0x6464;
        cmap_.transp[i] = 0xFFFF;
    }
    if (!bp::fbPutVar(fd_, mode_))
        sayError("FBSetMode");
    // Reads back what the driver really set; the depth check and the canvas size below rely on it.
    if (!bp::fbGetVar(fd_, mode_))
        sayError("failed - FBIOGET_VSCREENINFO");
    setColour(1, 0, 0, 0);
    setColour(0, 1, 1, 1);
    setColour(2, 210, 210, 210);
    setColour(3, 240, 50, 80);
    loadPalette();
    if (mode_.bitsPerPixel != 8)
        return false;
    if (!bp::fbGetFix(fd_, fix_)) {
        sayError("failed - FBIOGET_FSCREENINFO");
        return false;
    }
    memory_ = fix_.smemLen ? bp::fbMap(fd_, fix_.smemLen) : nullptr;
    if (!memory_) {
        sayError("failed - mmap");
        return false;
    }
    canvas_ = Canvas::over(memory_, fix_.smemLen, fix_.lineLength, mode_.xres, mode_.yres);
    paintRows(1);
    return true;
}

void Screen::release()
{
    if (!memory_)
        return;
    // Needs the mapping and the line length of the current mode, so it comes before the restore
    // and the unmapping.
    paintRows(0);
    if (!bp::fbPutVar(fd_, found_))
        sayError("FBSetMode");
    bp::fbUnmap(memory_, fix_.smemLen);
    memory_ = nullptr;
    canvas_ = Canvas();
}

void Screen::paintRows(uint8_t colour)
{
    // The 64-bit product cannot wrap, and the cap keeps the fill inside the mapping: 720 bytes x
    // 576 rows gives 414720.
    uint64_t n = static_cast<uint64_t>(fix_.lineLength) * mode_.yres;
    memset(memory_, colour, static_cast<size_t>(n < fix_.smemLen ? n : fix_.smemLen));
}

void Screen::setColour(unsigned index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (index > 255)
        return;
    // Moves 8 bits to the top of the 16-bit component: 210 becomes 53760.
    cmap_.red[index] = static_cast<uint16_t>(red << 8);
    cmap_.green[index] = static_cast<uint16_t>(green << 8);
    cmap_.blue[index] = static_cast<uint16_t>(blue << 8);
    cmap_.transp[index] = index == 0 ? 0xFFFF : 0;
}

void Screen::loadPalette()
{
    if (fd_ >= 0 && !bp::fbPutColourMap(fd_, cmap_))
        sayError("FBSetCMap");
}

}  // namespace tkboot
