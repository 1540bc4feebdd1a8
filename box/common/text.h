// A line of text built in a fixed buffer, with the few number formats the box programs
// print. No stdio: the receiver's CPU has no FPU and the C library's printf would touch
// floating-point registers.
#pragma once

#include <stdint.h>

namespace box {

class Text {
public:
    static constexpr unsigned kCapacity = 160;

    Text& add(const char* s);
    Text& add(char c);
    // Decimal, right-aligned in `width` characters (padded with blanks, never cut).
    Text& addNumber(int64_t value, unsigned width = 0);
    // Percentage as the marker lines show it: three characters wide, like "%3d".
    Text& addPercent(int32_t value) { return addNumber(value, 3); }

    const char* data() const { return buf_; }
    unsigned size() const { return len_; }
    bool operator==(const char* s) const;

private:
    char buf_[kCapacity + 1] = {};
    unsigned len_ = 0;
};

}  // namespace box
