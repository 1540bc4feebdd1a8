/*
 * Splits a descriptor's bytes into pieces through a buffer that keeps unread bytes between calls,
 * so the descriptor's own offset runs ahead of the lines handed out.
 */
#include "lines.h"

#include <errno.h>
#include <unistd.h>

namespace box {

bool LineReader::next(char* out, unsigned limit)
{
    unsigned n = 0;
    while (n < limit) {
        if (pos_ == len_) {
            ssize_t r = ::read(fd_, buf_, sizeof buf_);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            pos_ = 0;
            len_ = static_cast<unsigned>(r);
        }
        char c = buf_[pos_++];
        out[n++] = c;
        if (c == '\n')
            break;
    }
    // A last line without a line feed still counts; only an empty piece reports the end.
    out[n] = '\0';
    return n > 0;
}

void cutControlChars(char* line)
{
    for (; *line != '\0'; ++line) {
        unsigned char c = static_cast<unsigned char>(*line);
        if (c >= 1 && c <= 10) {
            *line = '\0';
            return;
        }
    }
}

}  // namespace box
