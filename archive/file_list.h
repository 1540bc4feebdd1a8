// The writer's list of files to pack: found from the caller's list and base folder, sorted by
// name byte by byte, one entry per name (a later file of the same name replaces the earlier),
// the archive itself left out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tk::archive {

struct TZipEntry {
    std::string Folder;  // folder part as the list item gave it, with its '/'; may be empty
    std::string Name;    // bare file name
    std::int64_t Size = 0;
    std::uint16_t Date = 0;  // MS-DOS date of the last modification, local time
    std::uint16_t Time = 0;
};

struct FileListRequest {
    std::string arcFile;
    std::vector<std::string> list;
    std::string baseDir;
    bool overwrite = false;
};

// Builds the sorted entry list. Every problem goes to report. Gives true only when the list
// names at least one file and every file it names can go into the archive: a missing file, a
// name longer than an entry name may be or a file of 2^31 bytes or more makes it false.
bool buildFileList(const FileListRequest& request, const std::function<void(const std::string&)>& report,
                   std::vector<TZipEntry>& entries);

}  // namespace tk::archive
