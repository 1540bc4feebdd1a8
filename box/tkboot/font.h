// The loader's vector font: 128 offsets into one glyph byte stream (0: no glyph), and the
// banner picture of the boot menu. Data in font_data.cpp, made by make_font.py.
#pragma once

#include <stdint.h>

namespace tkboot {

extern const uint32_t kGlyphIndex[128];
extern const uint8_t kGlyphData[];
extern const uint32_t kGlyphDataSize;

constexpr int kBannerWidth = 25;
constexpr int kBannerHeight = 250;
extern const uint8_t kBanner[kBannerWidth * kBannerHeight];

}  // namespace tkboot
