// re in a box root, built for this machine and for the receiver (under qemu), and the
// verify limit that er and re share.
#include "box_root.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tkbox {
namespace {

constexpr size_t kJffs = 0x1C0000;
constexpr size_t kRoot = 0x600000;

const std::string kJffsLines = progressLines("RejX", {0, 7, 14, 21, 28, 35, 42, 50, 57, 64, 71, 78, 85, 92}) +
                               "--- RejX END\n" +
                               progressLines("RejW", {7, 14, 21, 28, 35, 42, 50, 57, 64, 71, 78, 85, 92, 100}) +
                               "--- RejW END\n";
const std::string kFinish = "--- RecW END - FINISHED OK!\n--- RecW END - FINISHED OK!\n\n--- REBOOT ---\n\n";

// The box as re finds it: old contents in both partitions, the two dumps of the backup
// (the PC program uploads /tmp/cimg only later; here both are in place), rb at /tmp/rb
// (the host build for both builds: this machine starts no receiver program without qemu).
void prepareBox(BoxRoot& box)
{
    box.write("/dev/mtd/1", patternBytes(kJffs, 11));
    box.write("/dev/mtd/0", patternBytes(kRoot, 12));
    box.write("/tmp/jimg", patternBytes(kJffs, 1));
    box.write("/tmp/cimg", patternBytes(kRoot, 2));
    box.write("/dev/dbox/fp0", "");
    box.install(Build::Host, "rb", "/tmp/rb");
}

std::string lineOf(const std::string& output, const std::string& start)
{
    auto at = output.find(start);
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at + 1);
}

class ReTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        if (auto why = BoxRoot::unavailable(GetParam()); !why.empty())
            GTEST_SKIP() << why;
        prepareBox(box);
    }
    BoxRoot box;
};

TEST_P(ReTest, RestoresBothPartitionsAroundTheGoOnSignal)
{
    auto re = box.start(GetParam(), "re");
    ASSERT_TRUE(re.readUntil("--- RejW END\n")) << re.output();
    EXPECT_EQ(re.output(), kJffsLines);
    EXPECT_TRUE(box.read("/dev/mtd/1") == patternBytes(kJffs, 1));
    // Waiting: the root partition is not touched before the signal.
    EXPECT_FALSE(re.readUntil("RecX", 1));
    EXPECT_TRUE(box.read("/dev/mtd/0") == patternBytes(kRoot, 12));

    box.write("/tmp/goc", "go");
    RunResult r = re.finish();
    EXPECT_EQ(r.status, 0);
    const std::string root = r.output.substr(kJffsLines.size());
    EXPECT_EQ(std::count(root.begin(), root.end(), '\n'), 48 + 1 + 48 + 5) << root;
    EXPECT_EQ(root.substr(0, 30), "--- RecX   0 %\n--- RecX   2 %\n");
    EXPECT_NE(root.find("--- RecX  97 %\n--- RecX END\n--- RecW   2 % - OK\n"), std::string::npos) << root;
    EXPECT_EQ(root.substr(root.size() - 20 - kFinish.size()), "--- RecW 100 % - OK\n" + kFinish);
    EXPECT_EQ(r.output.find("X 100"), std::string::npos) << "an erase phase never prints 100";
    EXPECT_TRUE(box.read("/dev/mtd/0") == patternBytes(kRoot, 2));
    EXPECT_EQ(box.read("/dev/dbox/fp0.log"), "request 2\n");
    EXPECT_TRUE(box.exists("/tmp/goc") && box.exists("/tmp/cimg")) << "re leaves them to the PC program";
}

// A block of the jffs2 partition that fails to erase is reported and re goes on; a chunk
// of the root partition that reads back wrong once (the one that ends at 42 %) is reported
// and written again.
TEST_P(ReTest, EraseFailureAndVerifyErrorAreReportedAndTheRestoreGoesOn)
{
    box.write("/etc/tksim/erasesize", "0x10000");
    box.write("/etc/tksim/fail_erase", "5");
    box.write("/etc/tksim/spoil_readback", "41");
    box.write("/tmp/goc", "");
    RunResult r = box.run(GetParam(), "re");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.substr(0, 15 * 5), progressLines("RejX", {0, 3, 7, 10, 14}));
    EXPECT_EQ(r.output.substr(15 * 5, 55), "\n*** JFFS ERASE FAILURE!\n--- RejX  17 %\n--- RejX  21 %\n");
    EXPECT_NE(r.output.find(progressLines("RecW", {41}, " - OK") + "*** RecW  42 % - VERIFY ERROR!\n" +
                            progressLines("RecW", {42, 43}, " - OK")),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("*** CRAMFS"), std::string::npos);
    EXPECT_EQ(r.output.find("X 100"), std::string::npos);
    EXPECT_EQ(r.output.substr(r.output.size() - kFinish.size()), kFinish);
    EXPECT_TRUE(box.read("/dev/mtd/1") == patternBytes(kJffs, 1));
    EXPECT_TRUE(box.read("/dev/mtd/0") == patternBytes(kRoot, 2));
}

// A shorter jffs2 dump leaves the rest of the erased partition empty; its percentages
// end below 100.
TEST_P(ReTest, ShortJffsDumpLeavesTheRestErased)
{
    const std::string dump = patternBytes(0x90000, 3);
    box.write("/tmp/jimg", dump);
    box.write("/tmp/goc", "");
    RunResult r = box.run(GetParam(), "re");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lineOf(r.output, "--- RejW"), "--- RejW   7 %\n");
    EXPECT_NE(r.output.find("--- RejW  28 %\n--- RejW  32 %\n--- RejW END\n"), std::string::npos) << r.output;
    EXPECT_TRUE(box.read("/dev/mtd/1") == dump + std::string(kJffs - dump.size(), '\xff'));
}

// The terminal goes away while the jffs2 partition is erased or written: re restores both
// partitions anyway once the go-on signal comes, and restarts the box. SIGTERM still ends it;
// and while it waits for the signal, writing nothing, so does Ctrl-C (the PC program's way to
// stop it there), with the root partition untouched.
TEST_P(ReTest, OutlivesItsTerminalFromTheFirstErase)
{
    struct Case {
        const char* name;
        const char* during;
        int signal;
        bool readerGone;
        bool finishes;
    } cases[] = {
        {"hang-up and reader gone during the jffs2 write", "--- RejW   1 %\n", SIGHUP, true, true},
        {"Ctrl-C during the jffs2 erase", "--- RejX   1 %\n", SIGINT, false, true},
        {"reader gone in the go-on wait", "--- RejW END\n", 0, true, true},
        {"SIGTERM during the jffs2 write", "--- RejW   1 %\n", SIGTERM, false, false},
        {"Ctrl-C in the go-on wait", "--- RejW END\n", SIGINT, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRoot b;
        prepareBox(b);
        b.write("/etc/tksim/erasesize", "0x8000");
        b.write("/etc/tksim/block_delay_ms", "5");
        auto re = b.start(GetParam(), "re");
        ASSERT_TRUE(re.readUntil(c.during)) << re.output();
        if (std::string(c.during) == "--- RejW END\n")
            ::usleep(200000);  // re closes the jffs2 files and reaches the wait
        if (c.readerGone)
            re.stopReading();
        if (c.signal)
            re.signal(c.signal);
        if (!c.finishes) {
            EXPECT_EQ(re.finish().status, 128 + c.signal);
            EXPECT_FALSE(b.exists("/dev/dbox/fp0.log"));
            EXPECT_TRUE(b.read("/dev/mtd/0") == patternBytes(kRoot, 12)) << "the root partition was touched";
            continue;
        }
        ::usleep(100000);  // the terminal is surely gone before the signal comes
        b.write("/tmp/goc", "go");
        EXPECT_EQ(re.finish().status, 0);
        EXPECT_TRUE(b.read("/dev/mtd/1") == patternBytes(kJffs, 1));
        EXPECT_TRUE(b.read("/dev/mtd/0") == patternBytes(kRoot, 2));
        EXPECT_EQ(b.read("/dev/dbox/fp0.log"), "request 2\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ReTest, ::testing::Values(Build::Host, Build::ReceiverSim), ByBuild());

struct Refusal {
    const char* name;
    void (*prepare)(BoxRoot&);
    std::string output;
    bool jffsWritten;  // the jffs2 partition passed its checks and was restored
};

// Whatever stops re is found before the partition concerned is erased.
const Refusal kRefusals[] = {
    {"MissingJffsDump", [](BoxRoot& b) { b.remove("/tmp/jimg"); }, "\n*** JIMG OPEN ERROR!\n", false},
    {"EmptyJffsDump", [](BoxRoot& b) { b.write("/tmp/jimg", ""); }, "\n*** JIMG SIZE=0!\n", false},
    {"JffsDumpLargerThanThePartition", [](BoxRoot& b) { b.write("/tmp/jimg", patternBytes(kJffs + 1, 1)); },
     "\n*** JIMG TOO LARGE!\n", false},
    {"MissingJffsPartition", [](BoxRoot& b) { b.remove("/dev/mtd/1"); }, "\n*** JFFS WRITE OPEN ERROR!\n", false},
    {"JffsGetInfoFails", [](BoxRoot& b) { b.write("/etc/tksim/erasesize", "0"); }, "", false},
    {"MissingRootDump", [](BoxRoot& b) { b.remove("/tmp/cimg"); }, kJffsLines + "\n*** CIMG OPEN ERROR!\n", true},
    {"EmptyRootDump", [](BoxRoot& b) { b.write("/tmp/cimg", ""); }, kJffsLines + "\n*** CIMG SIZE=0!\n", true},
    {"RootDumpLargerThanThePartition", [](BoxRoot& b) { b.write("/tmp/cimg", patternBytes(kRoot + 1, 2)); },
     kJffsLines + "\n*** CIMG TOO LARGE!\n", true},
    {"MissingRootPartition", [](BoxRoot& b) { b.remove("/dev/mtd/0"); },
     kJffsLines + "\n*** CRAMFS WRITE OPEN ERROR!\n", true},
    // A device that is no regular file makes the simulated get-info request fail.
    {"RootGetInfoFails", [](BoxRoot& b) { b.remove("/dev/mtd/0"); ::mkfifo(b.hostPath("/dev/mtd/0").c_str(), 0600); },
     kJffsLines, true},
};

void PrintTo(const Refusal& f, std::ostream* os) { *os << f.name; }

class ReRefusalTest : public ::testing::TestWithParam<std::tuple<Build, Refusal>> {
};

TEST_P(ReRefusalTest, EndsBeforeErasingThePartitionConcerned)
{
    const auto& [build, refusal] = GetParam();
    if (auto why = BoxRoot::unavailable(build); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    prepareBox(box);
    box.write("/tmp/goc", "");
    refusal.prepare(box);
    RunResult r = box.run(build, "re");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, refusal.output);
    if (box.exists("/dev/mtd/1")) {
        EXPECT_TRUE(box.read("/dev/mtd/1") == patternBytes(kJffs, refusal.jffsWritten ? 1 : 11));
    }
    struct stat st;
    if (::stat(box.hostPath("/dev/mtd/0").c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        EXPECT_TRUE(box.read("/dev/mtd/0") == patternBytes(kRoot, 12));
    }
    EXPECT_FALSE(box.exists("/dev/dbox/fp0.log"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReRefusalTest,
                         ::testing::Combine(::testing::Values(Build::Host, Build::ReceiverSim),
                                            ::testing::ValuesIn(kRefusals)),
                         ByBuildAndCase());

// A chunk that never reads back equal: five rewrites, then a fatal line that the PC
// program cannot take for one more verify error, and no restart.
TEST(VerifyLimit, ErAndReGiveUpAfterFiveRewrites)
{
    struct Case {
        const char* program;
        const char* verifyLine;
        const char* fatal;
        const char* verifyTag;
    };
    for (Build build : {Build::Host, Build::ReceiverSim}) {
        for (Case c : {Case{"er", "*** Wr  25 % - VERIFY ERROR!\n", "\n*** MTD VERIFY GAVE UP!\n", "Wr"},
                       Case{"re", "*** RecW   2 % - VERIFY ERROR!\n", "\n*** CRAMFS VERIFY GAVE UP!\n", "RecW"}}) {
            SCOPED_TRACE(std::string(buildName(build)) + " " + c.program);
            if (auto why = BoxRoot::unavailable(build); !why.empty())
                GTEST_SKIP() << why;
            BoxRoot box;
            prepareBox(box);
            box.write("/dev/mtd/3", std::string(kRoot, '\xff'));
            box.write("/tmp/img", withCramfsHead(patternBytes(4 * 0x20000, 5)));
            box.write("/tmp/goc", "");
            box.write("/etc/tksim/spoil_readback", "all");
            RunResult r = box.run(build, c.program);
            EXPECT_EQ(r.status, 1);
            std::string verifyErrors;
            for (int i = 0; i < 6; ++i)
                verifyErrors += c.verifyLine;
            const std::string tail = verifyErrors + c.fatal;
            ASSERT_GE(r.output.size(), tail.size()) << r.output;
            EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
            EXPECT_EQ(std::string(c.fatal).find(c.verifyTag), std::string::npos);
            EXPECT_EQ(r.output.find("REBOOT"), std::string::npos);
            EXPECT_FALSE(box.exists("/dev/dbox/fp0.log"));
        }
    }
}

// The shipped build asks the real flash driver; on a regular file that request fails,
// which ends re with status 1 and no line, before anything is erased.
TEST(ReReceiver, RealDeviceRequestOnAFileEndsSilently)
{
    if (auto why = BoxRoot::unavailable(Build::Receiver); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    prepareBox(box);
    RunResult r = box.run(Build::Receiver, "re");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(box.read("/dev/mtd/1") == patternBytes(kJffs, 11));
}

}  // namespace
}  // namespace tkbox
