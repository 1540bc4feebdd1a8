// Builds compressed streams bit by bit for the decoder tests, least significant bit first.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "archive/bitstream.h"

namespace tk::archive::test {

class BitWriter {
public:
    BitWriter& put(unsigned value, unsigned bits)
    {
        for (unsigned i = 0; i < bits; ++i) {
            if (used_ == 0)
                bytes_.push_back(0);
            bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << used_);
            used_ = (used_ + 1) & 7;
        }
        return *this;
    }
    BitWriter& codes(std::initializer_list<unsigned> values, unsigned bits)
    {
        for (unsigned v : values)
            put(v, bits);
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    unsigned used_ = 0;
};

// Collects what a decoder writes.
class CollectSink : public ByteSink {
public:
    void write(const std::uint8_t* data, std::size_t size) override { bytes.insert(bytes.end(), data, data + size); }
    std::vector<std::uint8_t> bytes;
};

}  // namespace tk::archive::test
