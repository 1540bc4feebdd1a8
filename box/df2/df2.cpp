// df2: reports the file system that holds a path, for the PC program's free-space check.
// Called as /tmp/df2 PATH. Four lines: total, used and available KiB (each rounded to the
// nearest) and the used share of used + available as "NN%". Status 255 and no output when
// there is no argument or the file system cannot be asked.
#include "report.h"

#include "../common/io.h"
#include "../platform/device.h"

int main(int argc, char** argv)
{
    box::platform::FsStats stats;
    if (argc < 2 || !box::platform::fileSystemStats(argv[1], stats))
        return 255;
    box::Text report = box::spaceReport(stats);
    return box::writeAll(1, report.data(), report.size()) ? 0 : 255;
}
