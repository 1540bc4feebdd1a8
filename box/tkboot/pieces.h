// Reads a text file piece by piece: each piece ends after a LF or at `max` characters,
// whichever comes first, like the C library's line reads.
#pragma once

#include <stdint.h>

namespace tkboot {

class PieceReader {
public:
    explicit PieceReader(int fd) : fd_(fd) {}
    // The next piece into `out` (NUL-terminated, at most `max` characters); its length,
    // 0 at the end of the file.
    int next(char* out, int max);
    // Skips to just after the next LF; false at the end of the file.
    bool skipLine();

private:
    bool fill();

    int fd_;
    char buf_[512];
    int len_ = 0;
    int pos_ = 0;
};

// Cuts the text at its first byte of value 10 or less.
void cutAtControl(char* text);

}  // namespace tkboot
