// er: writes a firmware image into the root partition. Called as /tmp/er, no arguments.
// Erases /dev/mtd/3 block by block ("--- Er" lines, the last with 100), writes /tmp/img
// into /dev/mtd/0 reading every chunk back ("--- Wr ... - OK", "*** Wr ... - VERIFY
// ERROR!" and the chunk again), prints the finish line twice and restarts the box through
// rb. Everything that could stop it is checked before the first erase (also that /tmp/img
// begins with a cramfs superblock whose size fits the file), so a fatal "*** " line on
// standard error (status 1) leaves the flash as it was, unless the write itself fails
// midway. From the first erase on it outlives its terminal.
#include "../common/flash.h"
#include "../common/io.h"
#include "../common/marker.h"
#include "../common/reboot.h"
#include "../common/terminal.h"

#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

namespace {

using namespace box;

constexpr const char* kEraseDevice = "/dev/mtd/3";
constexpr const char* kImage = "/tmp/img";

constexpr uint32_t kCramfsMagic = 0x28cd3d45;
constexpr uint32_t kCramfsSuperblockSize = 76;

// The descriptors of the run; closed by whichever way main ends.
struct Descriptors {
    int erase = -1;
    int image = -1;
    int write = -1;
    int readBack = -1;
    ~Descriptors()
    {
        closeFd(erase);
        closeFd(image);
        closeFd(write);
        closeFd(readBack);
    }
};

const char* copyFailureText(CopyEnd end)
{
    switch (end) {
    case CopyEnd::ReadFailed: return "IMG READ ERROR!";
    case CopyEnd::WriteFailed: return "MTD WRITE ERROR!";
    case CopyEnd::ReadBackFailed: return "fd_ver READ ERROR!";
    default: return "MTD VERIFY GAVE UP!";
    }
}

uint32_t bigEndian32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The image's first bytes: a big-endian cramfs superblock whose size field fits the file.
// Returns the fatal text, or nullptr when the image may be written. Leaves the image at its start.
const char* cramfsHeadProblem(int image, int64_t imageSize)
{
    unsigned char head[8];
    const int32_t got = readFull(image, head, sizeof head);
    if (got < 0 || ::lseek(image, 0, SEEK_SET) != 0)
        return "IMG READ ERROR!";
    if (got < 4 || bigEndian32(head) != kCramfsMagic)
        return "IMG NO CRAMFS!";
    const uint32_t size = got < 8 ? 0 : bigEndian32(head + 4);
    if (size < kCramfsSuperblockSize || size > imageSize)
        return "IMG CRAMFS SIZE ERROR!";
    return nullptr;
}

int flash()
{
    Descriptors fd;
    fd.erase = ::open(kEraseDevice, O_RDWR);
    if (fd.erase < 0) {
        fatal("MTD OPEN ERROR!");
        return 1;
    }
    platform::MtdInfo eraseInfo;
    if (!platform::mtdGetInfo(fd.erase, eraseInfo) || eraseInfo.size == 0) {
        fatal("MTD GETINFO ERROR!");
        return 1;
    }
    fd.image = ::open(kImage, O_RDONLY);
    if (fd.image < 0) {
        fatal("IMG OPEN ERROR!");
        return 1;
    }
    const int64_t imageSize = fileSize(fd.image);
    if (imageSize < 0) {
        fatal("IMG READ ERROR!");
        return 1;
    }
    if (imageSize == 0) {
        fatal("IMG SIZE=0!");
        return 1;
    }
    if (const char* problem = cramfsHeadProblem(fd.image, imageSize)) {
        fatal(problem);
        return 1;
    }
    fd.write = ::open(kRootDevice, O_RDWR);
    if (fd.write < 0) {
        fatal("MTD WRITE OPEN ERROR!");
        return 1;
    }
    fd.readBack = ::open(kRootDevice, O_RDWR);
    if (fd.readBack < 0) {
        fatal("fd_ver OPEN ERROR!");
        return 1;
    }
    platform::MtdInfo rootInfo;
    if (!platform::mtdGetInfo(fd.write, rootInfo) || rootInfo.size == 0)
        return 1;
    if (imageSize > rootInfo.size || imageSize > INT32_MAX) {
        fatal("IMG TOO LARGE!");
        return 1;
    }
    ChunkBuffer chunk(rootInfo.erasesize);
    ChunkBuffer verify(rootInfo.erasesize);
    if (!chunk || !verify) {
        fatal("OUT OF MEMORY!");
        return 1;
    }

    outliveTerminal();
    eraseBlocks(fd.erase, eraseInfo, "Er", "MTD ERASE FAILURE!");
    toOutput(progressLine("Er", 100));
    closeFd(fd.erase);

    raisePriority();
    const CopyPhase write = {"Wr", static_cast<int32_t>(imageSize), fd.image, fd.write, fd.readBack};
    CopyEnd end = copyChunks(write, chunk, &verify);
    if (end != CopyEnd::Complete) {
        fatal(copyFailureText(end));
        return 1;
    }
    closeFd(fd.image);
    closeFd(fd.write);
    closeFd(fd.readBack);
    for (int i = 0; i < 2; ++i)
        toOutput(finishLineWithPercent("Wr", 100));
    rebootBox();
    return 0;
}

}  // namespace

int main() { return flash(); }
