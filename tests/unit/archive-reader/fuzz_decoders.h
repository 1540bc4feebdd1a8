// What the decoder fuzz targets share: the decoded bytes go nowhere.
#pragma once

#include <cstdint>

#include "archive/bitstream.h"

namespace tk::archive::fuzz {

class NullSink : public ByteSink {
public:
    void write(const std::uint8_t*, std::size_t size) override { written += size; }
    std::size_t written = 0;
};

// Entry sizes the fuzzer gives the decoders: big enough for every path, small enough to be quick.
constexpr std::int64_t kMaxSize = 1 << 22;

inline std::int64_t sizeFrom(const std::uint8_t* p)
{
    return (std::int64_t{p[0]} | std::int64_t{p[1]} << 8 | std::int64_t{p[2]} << 16) % kMaxSize;
}

}  // namespace tk::archive::fuzz
