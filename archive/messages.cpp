/*
 * Builds the codec's messages that carry a name or number, and translates failed file operations
 * in two steps. ioCodeFromErrno folds many errno values into a few result codes, and
 * ioCheckMessage turns such a code into text. An errno without a code of its own stays readable in
 * the general message.
 */
#include "messages.h"

#include <cerrno>
#include <cstdio>

namespace tk::archive::msg {

std::string noOverwriteRights(const std::string& archiveFile)
{
    return "No overwite rights for file " + archiveFile + "!";
}

std::string cannotOpen(const std::string& entryName)
{
    return "Nejde otevřít " + entryName + ".  Překračuji ...";
}

std::string nameTooLong(const std::string& path)
{
    return "Name of file " + path + " is too long for the archive !";
}

std::string fileTooLarge(const std::string& path)
{
    return "File " + path + " is too large for the archive (2 GB or more) !";
}

std::string archiveTooLarge(const std::string& archiveFile)
{
    return "Archive " + archiveFile + " would grow to 2 GB or more !";
}

std::string fileChanged(const std::string& path)
{
    return "File " + path + " changed while it was packed !";
}

std::string badHeader(const std::string& archiveName)
{
    return "Hlava chybí nebo je poškozena u " + archiveName;
}

std::string unknownMethod(int method, const std::string& entryName)
{
    return "Unknown compress method (" + decimalText(method) + ") use on " + entryName + " ! Skip next...";
}

// Gives no leading zeros: 0x0000ABCD becomes "ABCD". Eight digits and the end mark fit easily in
// buf.
static std::string hexUpper(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
    return buf;
}

std::string badCrc(const std::string& path, std::uint32_t stored, std::uint32_t computed)
{
    return "File " + path + " has bad CRC ! Stored CRC is " + hexUpper(stored) + ", computed CRC is " +
           hexUpper(computed) + ".";
}

std::string stackOverflow(int depth)
{
    return "Promiňte, přetekl mi zásobník (" + decimalText(depth) + ")!";
}

}  // namespace tk::archive::msg

namespace tk::archive {

int ioCodeFromErrno(int error)
{
    switch (error) {
    case 0:
        return 0;
    case ENOENT:
        return kIoFileNotFound;
    // A path part that is no folder, an overlong name and a loop of links all count as a bad path.
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
        return kIoAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kIoDiskFull;
    case EBADF:
        return kIoFileNotOpen;
    default:
        // The offset keeps raw errno values clear of the fixed codes: on Linux EIO is 5 and
        // becomes 1005, not kIoAccessDenied.
        return 1000 + error;
    }
}

std::string ioCheckMessage(int code)
{
    switch (code) {
    case kIoFileNotFound:
        return "Soubor nebyl nalezen";
    case kIoPathNotFound:
        return "Cesta není platná/nebyla nalezana";
    case kIoAccessDenied:
        return "Chyba souboru/cesty/syntaxe";
    case kIoDiskFull:
        return "Disk je plný";
    // kIoFileNotOpen has no text of its own and ends here as number 103, like the codes above
    // 1000.
    default:
        return "Vstupně/výstupní chyba " + decimalText(code);
    }
}

std::string decimalText(long long value)
{
    return std::to_string(value);
}

}  // namespace tk::archive
