#include "central_directory.h"

#include <algorithm>

#include "zip_format.h"

namespace tk::archive {

namespace {

constexpr std::uint32_t kDosFolderAttribute = 0x10;
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixPlainFile = 0100000;
constexpr std::uint32_t kUnixFolder = 0040000;
constexpr std::uint32_t kUnixLink = 0120000;
constexpr std::int64_t kLongestComment = 0xFFFF;

// Reads exactly size bytes at offset; false when the archive ends first.
bool readAt(ArchiveInput& input, std::int64_t offset, std::uint8_t* data, std::size_t size)
{
    input.seek(offset);
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = input.read(data + got, size - got);
        if (n == 0)
            return false;
        got += n;
    }
    return true;
}

// The offset of the end record: the last signature whose record, with its comment, ends
// where the archive ends.
std::optional<std::int64_t> findEndRecord(ArchiveInput& input, std::int64_t archiveSize)
{
    if (archiveSize < static_cast<std::int64_t>(EndRecord::kSize))
        return std::nullopt;
    const std::int64_t tailStart = std::max<std::int64_t>(0, archiveSize - EndRecord::kSize - kLongestComment);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(archiveSize - tailStart));
    if (!readAt(input, tailStart, tail.data(), tail.size()))
        return std::nullopt;
    for (std::size_t at = tail.size() - EndRecord::kSize + 1; at-- > 0;) {
        const std::uint8_t* p = tail.data() + at;
        if (getLe32(p) == kEndRecordSignature && at + EndRecord::kSize + getLe16(p + 20) == tail.size())
            return tailStart + static_cast<std::int64_t>(at);
    }
    return std::nullopt;
}

}  // namespace

EntryKind entryKind(const CentralEntry& entry)
{
    const std::uint32_t type = (entry.externalAttributes >> 16) & kUnixTypeMask;
    if (type == kUnixLink)
        return EntryKind::SymbolicLink;
    if (type == kUnixFolder || (entry.externalAttributes & kDosFolderAttribute) != 0)
        return EntryKind::Folder;
    if (type != 0 && type != kUnixPlainFile)
        return EntryKind::Other;
    return EntryKind::PlainFile;
}

std::optional<std::vector<CentralEntry>> readCentralDirectory(ArchiveInput& input, std::int64_t archiveSize)
{
    const std::optional<std::int64_t> end = findEndRecord(input, archiveSize);
    if (!end)
        return std::nullopt;
    std::uint8_t record[EndRecord::kSize];
    if (!readAt(input, *end, record, sizeof record))
        return std::nullopt;
    const std::uint16_t count = getLe16(record + 10);
    const std::int64_t directorySize = getLe32(record + 12);
    const std::int64_t directoryOffset = getLe32(record + 16);
    if (directoryOffset + directorySize > *end)
        return std::nullopt;

    std::vector<std::uint8_t> directory(static_cast<std::size_t>(directorySize));
    if (!readAt(input, directoryOffset, directory.data(), directory.size()))
        return std::nullopt;
    std::vector<CentralEntry> entries;
    std::size_t at = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (directory.size() - at < CentralRecord::kSize)
            return std::nullopt;
        const std::uint8_t* p = directory.data() + at;
        if (getLe32(p) != kCentralRecordSignature)
            return std::nullopt;
        const std::size_t nameLength = getLe16(p + 28);
        const std::size_t variable = nameLength + getLe16(p + 30) + getLe16(p + 32);
        if (directory.size() - at - CentralRecord::kSize < variable)
            return std::nullopt;
        CentralEntry entry;
        entry.externalAttributes = getLe32(p + 38);
        entry.name.assign(reinterpret_cast<const char*>(p + CentralRecord::kSize), nameLength);
        entries.push_back(std::move(entry));
        at += CentralRecord::kSize + variable;
    }
    return entries;
}

}  // namespace tk::archive
