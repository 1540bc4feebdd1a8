// Reading text files the way the box programs' line reads do, and cutting what they read.
#pragma once

namespace box {

// Reads a file in pieces as a C library's line read with a buffer of `limit` + 1 bytes
// would: a piece ends after a line feed or after `limit` bytes, whichever comes first.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    // The next piece as a zero-terminated string in `out` (room for `limit` + 1 bytes);
    // false at the end of the file or on a read error.
    bool next(char* out, unsigned limit);

private:
    int fd_;
    char buf_[4096];
    unsigned pos_ = 0;
    unsigned len_ = 0;
};

// Cuts a line at its first byte with a value from 1 to 10 (tab and line feed among them).
void cutControlChars(char* line);

}  // namespace box
