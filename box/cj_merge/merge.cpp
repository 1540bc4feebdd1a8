/*
 * Builds the merged configuration in two passes over one output descriptor: first the lines of the
 * image's own file that no prefix matches, then the lines of the old file that at least one
 * matches. mergeConfig loads the table before either pass, because both ask it about their lines.
 * A write that falls short ends the work.
 */
#include "merge.h"

#include "../common/io.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace box {

namespace {

constexpr unsigned kConfigLineLimit = 799;

unsigned length(const char* s)
{
    unsigned n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

bool beginsWith(const char* line, const char* prefix)
{
    for (; *prefix != '\0'; ++prefix, ++line)
        if (*line != *prefix)
            return false;
    return true;
}

bool writeLine(int out, const char* line)
{
    return writeAll(out, line, length(line)) && writeAll(out, "\n", 1);
}

// Copies the lines of `path` for which `keep` says so; a file that does not open adds
// nothing. False only when the output took less than it was given.
template <typename Keep>
bool copyLines(const char* path, int out, Keep keep)
{
    int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return true;
    LineReader reader(fd);
    char line[kConfigLineLimit + 1];
    bool whole = true;
    while (whole && reader.next(line, kConfigLineLimit)) {
        // Takes the line feed off as well, which writeLine puts back; a carriage return (13) lies
        // above the cut range and stays.
        cutControlChars(line);
        if (keep(line))
            whole = writeLine(out, line);
    }
    closeFd(fd);
    return whole;
}

}  // namespace

bool PrefixTable::load(const char* path)
{
    // A second load replaces the earlier list instead of adding to it.
    count_ = 0;
    int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return false;
    LineReader reader(fd);
    char piece[kPrefixLimit + 1];
    while (reader.next(piece, kPrefixLimit)) {
        if (count_ == kCapacity)
            continue;  // read to the end, keep what fits
        cutControlChars(piece);
        char* slot = prefixes_[count_++];
        // A piece has at most 199 characters and its terminator, exactly what a slot holds.
        for (unsigned i = 0; (slot[i] = piece[i]) != '\0'; ++i) {
        }
    }
    closeFd(fd);
    return true;
}

unsigned PrefixTable::matches(const char* line) const
{
    unsigned n = 0;
    for (unsigned i = 0; i < count_; ++i)
        if (beginsWith(line, prefixes_[i]))
            ++n;
    return n;
}

MergeEnd mergeConfig(const MergeInputs& in, int out, PrefixTable& table)
{
    if (!table.load(in.prefixes))
        return MergeEnd::NoPrefixes;
    // The && leaves the old file unread once the first pass could not be written.
    bool whole = copyLines(in.own, out, [&](const char* line) { return table.matches(line) == 0; }) &&
                 copyLines(in.old, out, [&](const char* line) { return table.matches(line) > 0; });
    return whole ? MergeEnd::Merged : MergeEnd::WriteFailed;
}

}  // namespace box
