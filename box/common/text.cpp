/*
 * Appends characters and integers to a fixed buffer, silently dropping input past the capacity and
 * keeping a NUL behind the text after each append, so that data() also serves as a C string.
 */
#include "text.h"

namespace box {

Text& Text::add(const char* s)
{
    while (*s && len_ < kCapacity)
        buf_[len_++] = *s++;
    buf_[len_] = 0;
    return *this;
}

Text& Text::add(char c)
{
    if (len_ < kCapacity)
        buf_[len_++] = c;
    buf_[len_] = 0;
    return *this;
}

Text& Text::addNumber(int64_t value, unsigned width)
{
    char digits[24];
    unsigned n = 0;
    // Work on the negative side so that the smallest value needs no special case.
    int64_t v = value < 0 ? value : -value;
    // The digits come out last first: -42 gives '2', '4', then '-', and is added back to front.
    // Testing at the end gives 0 its one digit.
    do {
        digits[n++] = static_cast<char>('0' - v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        digits[n++] = '-';
    for (unsigned pad = n; pad < width; ++pad)
        add(' ');
    while (n > 0)
        add(digits[--n]);
    return *this;
}

bool Text::operator==(const char* s) const
{
    unsigned i = 0;
    for (; s[i]; ++i)
        if (i >= len_ || buf_[i] != s[i])
            return false;
    return i == len_;
}

}  // namespace box
