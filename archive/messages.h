// Every text the archive codec reports. They are built in (not language texts) and are shown
// exactly as written here: Czech, English and one Italian text, in UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace tk::archive::msg {

// Writer.
inline constexpr char kNoFilesForCompress[] = "No files for compress !";
inline constexpr char kNoMemoryForFilenames[] = "Not enough memory to process all filenames!";
inline constexpr char kNoMemoryForLzw[] = "Not enough memory to allocate LZW data structures!";
inline constexpr char kNothingToShrink[] = "Nejsou žádné soubory k smrsknutí !";
inline constexpr char kAssignFileFailed[] = "Assignfile fallito!";
std::string noOverwriteRights(const std::string& archiveFile);  // "No overwite rights for file %s!"
std::string cannotOpen(const std::string& entryName);           // "Nejde otevřít <name>.  Překračuji ..."

// Writer: limits of the format and files that change while they are packed.
std::string nameTooLong(const std::string& path);
std::string fileTooLarge(const std::string& path);
std::string archiveTooLarge(const std::string& archiveFile);
std::string fileChanged(const std::string& path);
inline constexpr char kTooManyFiles[] = "Too many files for one archive (more than 65535) !";

// Reader.
inline constexpr char kBadName[] = "Jméno je chybné !";
inline constexpr char kNoMemoryForUnshrink[] = "Není dost paměti k rozmrsknutí ! Překračuji ...";
inline constexpr char kNoMemoryForUnreduce[] = "Není dost paměti k rozvinutí ! Překračuji ...";
inline constexpr char kNoMemoryForExplode[] = "Není dost paměti k rozpnutí ! Překračuji ...";
inline constexpr char kBadControlCode[] = "Kód špatně navazuje ! Pokračujem...";
inline constexpr char kBadCode[] = "Kód se jeví chybný !";
inline constexpr char kBadTree[] = "Chybný dekódovací strom !";
inline constexpr char kBadCoding[] = "Úplně chybné kódování !";
std::string badHeader(const std::string& archiveName);  // "Hlava chybí nebo je poškozena u <name>"
std::string unknownMethod(int method, const std::string& entryName);
std::string badCrc(const std::string& path, std::uint32_t stored, std::uint32_t computed);
std::string stackOverflow(int depth);  // "Promiňte, přetekl mi zásobník (<n>)!"

}  // namespace tk::archive::msg

namespace tk::archive {

// Result codes of file operations, as the codec's messages know them (0 = success).
constexpr int kIoFileNotFound = 2;
constexpr int kIoPathNotFound = 3;
constexpr int kIoAccessDenied = 5;
constexpr int kIoDiskFull = 101;
constexpr int kIoFileNotOpen = 103;

// The result code for an errno value: the four codes above where they fit, else 1000 + errno.
int ioCodeFromErrno(int error);

// The message for a result code other than 0, as IOCheck reports it.
std::string ioCheckMessage(int code);

// Decimal text of an integer, with a minus sign when negative.
std::string decimalText(long long value);

}  // namespace tk::archive
