// re: writes a flash backup back into the flash. Called as /tmp/re, no arguments.
// Erases /dev/mtd/1 ("--- RejX" lines, "--- RejX END") and writes /tmp/jimg into it
// ("--- RejW" lines, "--- RejW END"); waits for /tmp/goc, which the PC program creates
// once /tmp/cimg is complete; erases /dev/mtd/0 ("--- RecX", "--- RecX END") and writes
// /tmp/cimg into it reading every chunk back ("--- RecW ... - OK", "*** RecW ... - VERIFY
// ERROR!" and the chunk again); prints the finish line twice and restarts the box through
// rb. A partition is erased only once its dump and device have passed every check; a
// fatal "*** " line on standard error ends re with status 1. While it erases and writes a
// partition it outlives its terminal; while it waits for the go-on signal, with nothing being
// written, a hang-up or Ctrl-C ends it as before.
#include "../common/flash.h"
#include "../common/io.h"
#include "../common/marker.h"
#include "../common/reboot.h"
#include "../common/terminal.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace box;

struct RestorePhase {
    const char* eraseTag;
    const char* writeTag;
    const char* device;
    const char* dump;
    int32_t base;
    bool readBack;
    const char* dumpOpenError;
    const char* deviceOpenError;
    const char* emptyDumpError;
    const char* largeDumpError;
    const char* eraseFailure;
    const char* readError;
    const char* writeError;
};

constexpr RestorePhase kJffsPhase = {"RejX", "RejW", kJffsDevice, kJffsDump, kJffsDumpSize, false,
    "JIMG OPEN ERROR!", "JFFS WRITE OPEN ERROR!", "JIMG SIZE=0!", "JIMG TOO LARGE!",
    "JFFS ERASE FAILURE!", "JIMG READ ERROR!", "JFFS WRITE ERROR!"};
constexpr RestorePhase kRootPhase = {"RecX", "RecW", kRootDevice, kRootDump, kRootDumpSize, true,
    "CIMG OPEN ERROR!", "CRAMFS WRITE OPEN ERROR!", "CIMG SIZE=0!", "CIMG TOO LARGE!",
    "CRAMFS ERASE FAILURE!", "CIMG READ ERROR!", "CRAMFS WRITE ERROR!"};

// The descriptors of one phase; closed by whichever way the phase ends.
struct Descriptors {
    int dump = -1;
    int write = -1;
    int readBack = -1;
    ~Descriptors()
    {
        closeFd(dump);
        closeFd(write);
        closeFd(readBack);
    }
};

const char* copyFailureText(const RestorePhase& p, CopyEnd end)
{
    switch (end) {
    case CopyEnd::ReadFailed: return p.readError;
    case CopyEnd::WriteFailed: return p.writeError;
    case CopyEnd::ReadBackFailed: return "fd_ver READ ERROR!";
    default: return "CRAMFS VERIFY GAVE UP!";
    }
}

// Erases the phase's partition and writes its dump into it. Returns the exit status
// for a failure, 0 when the partition is written.
int restorePartition(const RestorePhase& p)
{
    Descriptors fd;
    fd.dump = ::open(p.dump, O_RDONLY);
    if (fd.dump < 0) {
        fatal(p.dumpOpenError);
        return 1;
    }
    raisePriority();
    fd.write = ::open(p.device, O_RDWR);
    if (fd.write < 0) {
        fatal(p.deviceOpenError);
        return 1;
    }
    if (p.readBack) {
        fd.readBack = ::open(p.device, O_RDWR);
        if (fd.readBack < 0) {
            fatal("fd_ver OPEN ERROR!");
            return 1;
        }
    }
    platform::MtdInfo info;
    if (!platform::mtdGetInfo(fd.write, info))
        return 1;
    const int64_t dumpSize = fileSize(fd.dump);
    if (dumpSize < 0) {
        fatal(p.readError);
        return 1;
    }
    if (dumpSize == 0) {
        fatal(p.emptyDumpError);
        return 1;
    }
    if (dumpSize > info.size) {
        fatal(p.largeDumpError);
        return 1;
    }
    ChunkBuffer chunk(info.erasesize);
    ChunkBuffer verify(p.readBack ? info.erasesize : 0);
    if (!chunk || (p.readBack && !verify)) {
        fatal("OUT OF MEMORY!");
        return 1;
    }

    outliveTerminal();
    eraseBlocks(fd.write, info, p.eraseTag, p.eraseFailure);
    toOutput(endLine(p.eraseTag));
    if (::lseek(fd.write, 0, SEEK_SET) != 0) {
        fatal(p.writeError);
        return 1;
    }
    const CopyPhase write = {p.writeTag, p.base, fd.dump, fd.write, fd.readBack};
    CopyEnd end = copyChunks(write, chunk, p.readBack ? &verify : nullptr);
    if (end != CopyEnd::Complete) {
        fatal(copyFailureText(p, end));
        return 1;
    }
    if (!p.readBack)
        toOutput(endLine(p.writeTag));
    return 0;
}

}  // namespace

int main()
{
    if (int status = restorePartition(kJffsPhase))
        return status;
    followTerminal();  // nothing is written while it waits; the PC program may stop it here
    waitForGoOn();
    if (int status = restorePartition(kRootPhase))
        return status;
    for (int i = 0; i < 2; ++i)
        toOutput(finishLineAfterEnd("RecW"));
    rebootBox();
    return 0;
}
