// Telling from the box's ps whether a flash program of an earlier run still runs, whatever
// columns the box's busybox prints between the process id and the command.
#include "flash/running_flasher.h"

#include <gtest/gtest.h>

namespace {

TEST(RunningFlasher, FoundInTheCommandColumnOfEveryPsLayout)
{
    struct Case {
        const char* name;
        QStringList lines;
        QString found;
    } cases[] = {
        {"old busybox, er writing",
         {"ps", "  PID  Uid     VmSize Stat Command", "    1 root        364 S   init",
          "    2 root            SW  [keventd]", "   88 root        412 S   -sh", "   97 root        208 R N /tmp/er",
          "   98 root        396 R   ps", "TK>"},
         "/tmp/er"},
        {"newer busybox, re", {"PID   USER     TIME  COMMAND", "  101 root      0:02 /tmp/re", "TK>"}, "/tmp/re"},
        {"bk waiting, carriage returns", {"  PID USER       VSZ STAT COMMAND\r", "  340 root       200 S    /tmp/bk\r"},
         "/tmp/bk"},
        {"nothing of ours", {"  PID  Uid     VmSize Stat Command", "   88 root        412 S   -sh", "   90 root  396 R ps"},
         {}},
        {"the name only as an argument of the echo or elsewhere, no process id",
         {"TK>ps /tmp/er", "ps: invalid option -- /tmp/er", "  Command /tmp/re"}, {}},
        {"rb and a lookalike path are not flashers", {"  120 root  /tmp/rb", "  121 root  /tmp/er2"}, {}},
        {"ps missing", {"ps: not found", "TK>"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tk::flashProgramInPs(c.lines), c.found) << c.name;
}

} // namespace
