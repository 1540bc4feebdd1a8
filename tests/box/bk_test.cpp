// bk in a box root, built for this machine and for the receiver (under qemu).
#include "box_root.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace tkbox {
namespace {

// With blocks of 0x20000 bytes this is 14 blocks, and kRoot is 48; the expected line counts below
// follow from that.
constexpr size_t kJffs = 0x1C0000;
constexpr size_t kRoot = 0x600000;

// Percentages are cut, not rounded: block 1 of 14 is 7.14, shown as 7, and block 13 is 92.86,
// shown as 92.
const std::string kBkjLines = progressLines("Bkj", {7, 14, 21, 28, 35, 42, 50, 57, 64, 71, 78, 85, 92, 100}) + "--- Bkj END\n";

class BkTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (auto why = BoxRoot::unavailable(GetParam()); !why.empty())
            GTEST_SKIP() << why;
        box.write("/dev/mtd/1", jffs);
        box.write("/dev/mtd/0", root);
        box.write("/dev/mtd/3", std::string(kRoot, '\xff'));
    }
    BoxRoot box;
    // Members rather than locals, so that the tests can compare the dumps with what SetUp wrote to
    // the partitions.
    std::string jffs = patternBytes(kJffs, 1);
    std::string root = patternBytes(kRoot, 2);
};

TEST_P(BkTest, DumpsBothPartitionsAroundTheGoOnSignal)
{
    auto bk = box.start(GetParam(), "bk");
    // An assertion, since the checks below make sense only once the first dump has ended.
    ASSERT_TRUE(bk.readUntil("--- Bkj END\n")) << bk.output();
    EXPECT_EQ(bk.output(), kBkjLines);
    EXPECT_TRUE(box.read("/tmp/jimg") == jffs);
    // Waiting: nothing more is printed, and the root dump is not begun before the signal.
    EXPECT_FALSE(bk.readUntil("Bkc", 1));
    EXPECT_FALSE(box.exists("/tmp/cimg"));

    box.remove("/tmp/jimg");
    box.write("/tmp/goc", "go");
    RunResult r = bk.finish();
    EXPECT_EQ(r.status, 0);
    // finish returns the output from the start of the run, so the part already checked is cut off.
    const std::string bkc = r.output.substr(kBkjLines.size());
    // 0x600000 / 0x20000 = 48 progress lines, plus the end line.
    EXPECT_EQ(std::count(bkc.begin(), bkc.end(), '\n'), 49) << bkc;
    EXPECT_EQ(bkc.substr(0, 14), "--- Bkc   2 %\n");
    // The last 26 characters are a progress line of 14 and the end line of 12.
    EXPECT_EQ(bkc.substr(bkc.size() - 26), "--- Bkc 100 %\n--- Bkc END\n");
    EXPECT_TRUE(box.read("/tmp/cimg") == root);
    EXPECT_TRUE(box.exists("/tmp/goc")) << "bk must leave the signal to the PC program";
}

TEST_P(BkTest, ExistingSignalPassesAtOnceAndOldLongerDumpsAreReplacedWhole)
{
    // An empty file will do: the signal is that the file exists, not what it holds.
    box.write("/tmp/goc", "");
    // Longer than the new dump by 0x40000 bytes, so a bk that overwrote without truncating would
    // leave a tail of old bytes and fail the comparison.
    box.write("/tmp/jimg", std::string(kJffs + 0x40000, 'J'));
    box.write("/tmp/cimg", std::string(kRoot + 0x40000, 'C'));
    RunResult r = box.run(GetParam(), "bk");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.substr(r.output.size() - 12), "--- Bkc END\n");
    EXPECT_TRUE(box.read("/tmp/jimg") == jffs);
    EXPECT_TRUE(box.read("/tmp/cimg") == root);
}

TEST_P(BkTest, LargerPartitionIsCopiedWholeAndPassesHundred)
{
    // SetUp has already written the usual partition, so both the member and the file are replaced.
    // The percentage still counts against 14 blocks: this partition has 16, and blocks 15 and 16
    // show 107 and 114.
    jffs = patternBytes(0x200000, 3);
    box.write("/dev/mtd/1", jffs);
    box.write("/tmp/goc", "");
    RunResult r = box.run(GetParam(), "bk");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("--- Bkj 100 %\n--- Bkj 107 %\n--- Bkj 114 %\n--- Bkj END\n"), std::string::npos)
        << r.output;
    EXPECT_TRUE(box.read("/tmp/jimg") == jffs);
}

TEST_P(BkTest, OtherEraseSizeGivesOneLinePerBlock)
{
    // Blocks of twice the size: 0x1C0000 / 0x40000 = 7, so the first line shows 100 / 7, cut to
    // 14.
    box.write("/etc/tksim/erasesize", "0x40000\n");
    box.write("/tmp/goc", "");
    RunResult r = box.run(GetParam(), "bk");
    EXPECT_EQ(r.status, 0);
    // Seven lines of 14 characters and an end line of 12, which leaves the second dump out of the
    // comparison.
    EXPECT_EQ(r.output.substr(0, 7 * 14 + 12), progressLines("Bkj", {14, 28, 42, 57, 71, 85, 100}) + "--- Bkj END\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, BkTest, ::testing::Values(Build::Host, Build::ReceiverSim), ByBuild());

// One way to make bk fail: what to change in a prepared box and what bk must then print.
struct Failure {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*prepare)(BoxRoot&);
    std::string output;               // the whole output, standard output and error together
    const char* emptyDump = nullptr;  // a dump that is left created and empty
};

// Must stay below kBkjLines: both are built at run time, in the order they stand in the file. A
// folder in place of a dump makes opening it for writing fail. With the root partition missing,
// the empty /tmp/cimg shows that bk creates that dump before it opens the partition.
const Failure kFailures[] = {
    {"MissingJffsPartition", [](BoxRoot& b) { b.remove("/dev/mtd/1"); }, "\n*** JFFS READ OPEN ERROR!\n"},
    {"JffsDumpCannotBeOpened", [](BoxRoot& b) { b.makeFolder("/tmp/jimg"); }, "\n*** JIMG OPEN ERROR!\n"},
    {"JffsGetInfoFails", [](BoxRoot& b) { b.write("/etc/tksim/erasesize", "0"); }, "", "/tmp/jimg"},
    {"RootDumpCannotBeOpened", [](BoxRoot& b) { b.makeFolder("/tmp/cimg"); },
     kBkjLines + "\n*** CIMG OPEN ERROR!\n"},
    {"MissingRootPartition", [](BoxRoot& b) { b.remove("/dev/mtd/0"); },
     kBkjLines + "\n*** CRAMFS READ OPEN ERROR!\n", "/tmp/cimg"},
    // A device that is no regular file makes the simulated get-info request fail.
    {"RootGetInfoFails", [](BoxRoot& b) { b.remove("/dev/mtd/0"); ::mkfifo(b.hostPath("/dev/mtd/0").c_str(), 0600); },
     kBkjLines, "/tmp/cimg"},
};

// GoogleTest finds this through the type's namespace and then prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class BkFailureTest : public ::testing::TestWithParam<std::tuple<Build, Failure>> {
};

TEST_P(BkFailureTest, EndsWithItsFatalLineAndNoEndLine)
{
    const auto& [build, failure] = GetParam();
    if (auto why = BoxRoot::unavailable(build); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    box.write("/dev/mtd/1", patternBytes(kJffs, 1));
    box.write("/dev/mtd/0", patternBytes(kRoot, 2));
    // The signal is there from the start, so the cases that fail in the root dump are reached
    // without a wait.
    box.write("/tmp/goc", "");
    // Comes last because it removes or replaces files written above.
    failure.prepare(box);
    RunResult r = box.run(build, "bk");
    EXPECT_EQ(r.status, 1);
    // Comparing the whole output also proves that no end line follows the fatal one.
    EXPECT_EQ(r.output, failure.output);
    if (failure.emptyDump) {
        EXPECT_TRUE(box.exists(failure.emptyDump));
        EXPECT_EQ(box.read(failure.emptyDump).size(), 0u);
    }
}

// Two builds times six failures make twelve tests.
INSTANTIATE_TEST_SUITE_P(Cases, BkFailureTest,
                         ::testing::Combine(::testing::Values(Build::Host, Build::ReceiverSim),
                                            ::testing::ValuesIn(kFailures)),
                         ByBuildAndCase());

// A full /tmp: the dump stops short, so bk must say so and never print its end line.
TEST(BkFullTmp, WriteFailureIsFatal)
{
    for (Build build : {Build::Host, Build::ReceiverSim}) {
        SCOPED_TRACE(buildName(build));
        if (auto why = BoxRoot::unavailable(build); !why.empty())
            GTEST_SKIP() << why;
        BoxRoot box;
        box.write("/dev/mtd/1", patternBytes(kJffs, 1));
        box.write("/dev/mtd/0", patternBytes(kRoot, 2));
        box.mountTmpfs("/tmp", 600);
        RunResult r = box.run(build, "bk");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output.find("END"), std::string::npos) << r.output;
        const std::string fatal = "\n*** JIMG WRITE ERROR!\n";
        // Without this, a shorter output would make the subtraction below wrap around and substr
        // throw.
        ASSERT_GE(r.output.size(), fatal.size());
        EXPECT_EQ(r.output.substr(r.output.size() - fatal.size()), fatal);
        // Two full progress lines show that the dump had begun well and failed only once the space
        // ran out.
        EXPECT_EQ(r.output.substr(0, 28), "--- Bkj   7 %\n--- Bkj  14 %\n");
    }
}

// While it waits for the signal, bk pauses between its looks so that the FTP server that
// must deliver the file gets the processor.
TEST(BkGoOnWait, PausesBetweenLooks)
{
    if (auto why = BoxRoot::unavailable(Build::ReceiverSim); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    box.write("/dev/mtd/1", patternBytes(kJffs, 1));
    box.write("/dev/mtd/0", patternBytes(kRoot, 2));
    // The emulator writes each system call to a log, which is read back below to count the looks.
    auto bk = box.start(Build::ReceiverSim, "bk", {}, {"-strace", "-D", "/strace.log"});
    ASSERT_TRUE(bk.readUntil("--- Bkj END\n"));
    EXPECT_FALSE(bk.readUntil("Bkc", 1));  // about a second of waiting
    box.write("/tmp/goc", "");
    EXPECT_EQ(bk.finish().status, 0);
    const std::string log = box.read("/strace.log");
    size_t looks = 0;
    // Stepping one past each match keeps find from returning the same place forever.
    for (size_t at = 0; (at = log.find("open(\"/tmp/goc\"", at)) != std::string::npos; ++at)
        ++looks;
    // At least two looks prove that bk repeats the check; the upper limit proves that it does not
    // spin.
    EXPECT_GE(looks, 2u);
    EXPECT_LT(looks, 100u) << "a wait without pause would look thousands of times";
    EXPECT_NE(log.find("nanosleep("), std::string::npos);
}

// The shipped build asks the real flash driver; on a regular file that request fails,
// which ends bk with status 1 and no line at all.
TEST(BkReceiver, RealDeviceRequestOnAFileEndsSilently)
{
    if (auto why = BoxRoot::unavailable(Build::Receiver); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    box.write("/dev/mtd/1", patternBytes(kJffs, 1));
    // No signal file and no root partition are needed, because bk ends before it reaches either.
    RunResult r = box.run(Build::Receiver, "bk");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
}

}  // namespace
}  // namespace tkbox
