#include "clean_str_to_int.h"

#include <string>

namespace tk {

int32_t Clean_StrToInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] < '0' || text[i] > '9'))
        ++i;
    if (i == text.size())
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            throw ConversionError("'" + std::string(text) + "' is too large for an integer value");
    }
    return static_cast<int32_t>(value);
}

} // namespace tk
