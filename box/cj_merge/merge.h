// The merge at the heart of CJ_merge: the image's own configuration keeps every line whose
// key no listed prefix names, and takes the listed keys from the previous system's file.
#pragma once

#include <stdint.h>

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

// The key-prefix list, one prefix per line; a table of fixed size that later lines beyond
// its capacity never overrun.
class PrefixTable {
public:
    static constexpr unsigned kCapacity = 800;
    static constexpr unsigned kPrefixLimit = 199;

    // Reads every line of the list; false when the file cannot be opened.
    bool load(const char* path);
    // How many prefixes the line begins with (an empty prefix matches every line).
    unsigned matches(const char* line) const;
    unsigned size() const { return count_; }

private:
    char prefixes_[kCapacity][kPrefixLimit + 1];
    unsigned count_ = 0;
};

enum class MergeEnd {
    Merged,       // the merged file is complete
    WriteFailed,  // the merged file could not be written whole
    NoPrefixes,   // the key-prefix list cannot be read: nothing is merged
};

struct MergeInputs {
    const char* prefixes;  // key-prefix list
    const char* own;       // the image's own configuration (may be missing)
    const char* old;       // the previous system's configuration (may be missing)
};

// Writes to `out` the lines of `own` that no prefix matches, then the lines of `old` that
// a prefix matches, each ended by a line feed. The table is the caller's (it is large).
MergeEnd mergeConfig(const MergeInputs& in, int out, PrefixTable& table);

}  // namespace box
