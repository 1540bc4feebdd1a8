// The central directory of a backup archive: what each entry is (a plain file, a folder, a
// symbolic link), which only the directory records. The walk that extracts the entries reads
// the local headers alone, so a link entry comes out as a small file holding its target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "unzip_reader.h"

namespace tk::archive {

struct CentralEntry {
    std::string name;
    std::uint32_t externalAttributes = 0;  // low byte: MS-DOS attributes; high half: a Unix mode
};

enum class EntryKind { PlainFile, Folder, SymbolicLink, Other };

// From the MS-DOS folder attribute and the file type of a Unix mode in the high half (when
// there is one); an entry with neither is a plain file.
EntryKind entryKind(const CentralEntry& entry);

// The records of the directory that the archive's end record points to (the end record is
// looked for in the last 64 KiB + 22 bytes). nullopt when there is no end record or the
// directory does not read whole. Throws EInOutError when reading fails.
std::optional<std::vector<CentralEntry>> readCentralDirectory(ArchiveInput& input, std::int64_t archiveSize);

}  // namespace tk::archive
