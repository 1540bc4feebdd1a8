#pragma once
// Number parsing for the percentage fields of the box programs' lines.

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace tk {

// A text that holds no usable number.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Value of the first run of decimal digits in text; whatever stands before and
// after that run is ignored ("  7" gives 7, " 45 %" gives 45). Throws
// ConversionError when text holds no digit or the run exceeds 32 bits.
int32_t Clean_StrToInt(std::string_view text);

} // namespace tk
