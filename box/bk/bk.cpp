// bk: dumps the two flash partitions into /tmp for a flash backup. Called as /tmp/bk,
// no arguments. First /dev/mtd/1 (jffs2) into /tmp/jimg ("--- Bkj" lines, "--- Bkj END"),
// then it waits for /tmp/goc, which the PC program creates once it has fetched and
// deleted /tmp/jimg, and dumps /dev/mtd/0 (root) into /tmp/cimg ("--- Bkc" lines,
// "--- Bkc END"). A fatal "*** " line on standard error ends it with status 1.
#include "../common/flash.h"
#include "../common/io.h"
#include "../common/marker.h"

#include <fcntl.h>

namespace {

using namespace box;

struct DumpPhase {
    const char* tag;
    const char* device;
    const char* dump;
    int32_t base;
    const char* dumpOpenError;
    const char* deviceOpenError;
    const char* readError;
    const char* writeError;
    bool endLineAfterClose;
};

constexpr DumpPhase kJffsPhase = {"Bkj", kJffsDevice, kJffsDump, kJffsDumpSize,
    "JIMG OPEN ERROR!", "JFFS READ OPEN ERROR!", "JFFS READ ERROR!", "JIMG WRITE ERROR!", false};
constexpr DumpPhase kRootPhase = {"Bkc", kRootDevice, kRootDump, kRootDumpSize,
    "CIMG OPEN ERROR!", "CRAMFS READ OPEN ERROR!", "CRAMFS READ ERROR!", "CIMG WRITE ERROR!", true};

// Returns the exit status: 0 when the partition was dumped whole.
int dumpPartition(const DumpPhase& p)
{
    // Truncated, so that a longer dump of an earlier run leaves no stale bytes behind.
    int dump = ::open(p.dump, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (dump < 0) {
        fatal(p.dumpOpenError);
        return 1;
    }
    raisePriority();
    int device = ::open(p.device, O_RDWR);
    if (device < 0) {
        fatal(p.deviceOpenError);
        closeFd(dump);
        return 1;
    }
    platform::MtdInfo info;
    if (!platform::mtdGetInfo(device, info)) {
        closeFd(device);
        closeFd(dump);
        return 1;
    }
    ChunkBuffer chunk(info.erasesize);
    if (!chunk) {
        fatal("OUT OF MEMORY!");
        closeFd(device);
        closeFd(dump);
        return 1;
    }
    CopyEnd end = copyChunks({p.tag, p.base, device, dump}, chunk);
    if (end != CopyEnd::Complete) {
        fatal(end == CopyEnd::ReadFailed ? p.readError : p.writeError);
        closeFd(device);
        closeFd(dump);
        return 1;
    }
    if (!p.endLineAfterClose)
        toOutput(endLine(p.tag));
    closeFd(dump);
    closeFd(device);
    if (p.endLineAfterClose)
        toOutput(endLine(p.tag));
    return 0;
}

}  // namespace

int main()
{
    if (int status = dumpPartition(kJffsPhase))
        return status;
    waitForGoOn();
    return dumpPartition(kRootPhase);
}
