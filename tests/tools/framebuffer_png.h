// Pictures of the box's screen: a frame-buffer dump (one palette index per pixel, rows
// `lineLength` bytes apart) and the colour map the box loaded (red, green, blue and
// transparency, 256 big-endian 16-bit values each) as a PNG. Transparent pixels show as
// a grey checkerboard.
#pragma once

#include <string>

namespace tktools {

// False when the dump is too short for the picture or the file cannot be written.
bool framebufferToPng(const std::string& pixels, const std::string& colourMap, int width, int height,
                      int lineLength, const std::string& pngPath);

}  // namespace tktools
