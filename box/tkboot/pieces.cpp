/*
 * Serves text from a 512-byte buffer that is refilled only once all its bytes are used; a failed
 * read or a negative descriptor counts as the end of the file.
 */
#include "pieces.h"

#include "../common/io.h"

namespace tkboot {

bool PieceReader::fill()
{
    if (pos_ < len_)
        return true;
    int32_t n = fd_ >= 0 ? box::readFull(fd_, buf_, sizeof buf_) : -1;
    pos_ = 0;
    len_ = n > 0 ? n : 0;
    return len_ > 0;
}

int PieceReader::next(char* out, int max)
{
    int n = 0;
    while (n < max && fill()) {
        char ch = buf_[pos_++];
        out[n++] = ch;
        if (ch == '\n')
            break;
    }
    // At n == max this writes out[max], so `out` needs max + 1 bytes.
    out[n] = 0;
    return n;
}

bool PieceReader::skipLine()
{
    while (fill())
        if (buf_[pos_++] == '\n')
            return true;
    return false;
}

void cutAtControl(char* text)
{
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) <= 10) {
            *text = 0;
            return;
        }
}

}  // namespace tkboot
