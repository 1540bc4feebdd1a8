// TZip: writes a backup archive (zip_format.h) from files on disk.
//
//   TZip zip;
//   zip.SetOverwrite(true);
//   std::memcpy(zip.Signature.data(), kFlashBackupSignature, 16);
//   bool complete = zip.Compress("/home/u/flash.tkz", {tmp + "/jimg", tmp + "/cimg"}, "");
//
// Compress gives true only when every listed file went into a finished archive. The archive
// is written beside the target under a temporary name and renamed over it at the very end, so
// a run that fails for any reason leaves an existing archive of that name as it was. Problems
// are reported through DoError; a failed block read or write (a full disk, for example) is
// raised as EInOutError after the temporary file has been removed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zip_component.h"

namespace tk::archive {

class TZip : public TZipBase {
public:
    // Written unchanged as the archive's first 52 bytes; zero when created, kept between runs.
    std::array<char, 16> Signature{};
    std::int32_t ImageSize = 0;
    std::array<std::uint8_t, 32> ImageName{};
    // Shrinks every entry to its end, also one whose shrunk bytes have already reached its
    // size and which will therefore be stored. The archive is the same; it only takes longer.
    // Off: the writer stops shrinking such an entry early.
    bool ShrinkToEnd = false;

    // Packs the files that List and BaseDir name into ArcFile.
    //  - BaseDir names a folder: an empty List packs every file below it; items with '*' and
    //    no folder part are patterns scanned below BaseDir; other items are files by name.
    //  - Otherwise every item is a file by name; an empty List is an error.
    // Files named one by one must exist. Entries are the bare file names, sorted.
    bool Compress(const std::string& ArcFile, const std::vector<std::string>& List, const std::string& BaseDir);
};

}  // namespace tk::archive
