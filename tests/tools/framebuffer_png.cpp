/*
 * Turns a dump of palette indexes into a PNG, looking each pixel up in the colour map and blending
 * it over a grey checkerboard by its transparency.
 */
#include "framebuffer_png.h"

#include <QImage>

namespace tktools {

namespace {

unsigned mapValue(const std::string& map, int part, int index)
{
    // Each part takes 256 * 2 = 512 bytes, so green (part 1) of index 10 lies at 512 + 20 = 532.
    // Past the end of a short map colours read as 0 and transparency as full, which leaves the
    // checkerboard.
    size_t at = static_cast<size_t>(part * 512 + index * 2);
    if (at + 1 >= map.size())
        return part == 3 ? 0xFFFF : 0;
    return (static_cast<unsigned char>(map[at]) << 8) | static_cast<unsigned char>(map[at + 1]);
}

}  // namespace

bool framebufferToPng(const std::string& pixels, const std::string& colourMap, int width, int height,
                      int lineLength, const std::string& pngPath)
{
    // The last row needs only width bytes, not a full line: 720 x 576 with lines of 768 needs 768
    // * 575 + 720 = 442320.
    if (width <= 0 || height <= 0 || lineLength < width ||
        pixels.size() < static_cast<size_t>(lineLength) * static_cast<size_t>(height - 1) + static_cast<size_t>(width))
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int index = static_cast<unsigned char>(pixels[static_cast<size_t>(y) * lineLength + x]);
            // Transparency 0 is opaque, 0xFFFF fully transparent; in between blends.
            unsigned alpha = 0xFFFF - mapValue(colourMap, 3, index);
            int checker = ((x / 8 + y / 8) % 2) ? 0xC0 : 0x80;
            auto blend = [&](int part) {
                unsigned c = mapValue(colourMap, part, index) >> 8;
                // Transparency 0x8000 gives alpha 32767, so a colour of 255 over the grey 128
                // becomes 191.
                return static_cast<int>((c * alpha + static_cast<unsigned>(checker) * (0xFFFF - alpha)) / 0xFFFF);
            };
            image.setPixel(x, y, qRgb(blend(0), blend(1), blend(2)));
        }
    return image.save(QString::fromStdString(pngPath), "PNG");
}

}  // namespace tktools
