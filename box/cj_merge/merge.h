// The merge at the heart of CJ_merge: the image's own configuration keeps every line whose
// key no listed prefix names, and takes the listed keys from the previous system's file.
#pragma once

#include "../common/lines.h"

#include <stdint.h>

namespace box {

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
