// er in a box root, built for this machine and for the receiver (under qemu). The box root
// has no shell at all, so every restart seen here was started without one.
#include "box_root.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace tkbox {
namespace {

constexpr size_t kRoot = 0x600000;
constexpr size_t kChunk = 0x20000;

// 48 erase blocks: the percentage of each block's offset, then the extra line with 100.
std::string eraseLines()
{
    std::string out;
    for (int block = 0; block < 48; ++block)
        out += progressLines("Er", {block * 100 / 48});
    return out + progressLines("Er", {100});
}

const std::string kFinish = "--- Wr 100 % - FINISHED OK!\n--- Wr 100 % - FINISHED OK!\n\n--- REBOOT ---\n\n";

// Five and a half chunks: the last chunk is short.
const std::string kImage = withCramfsHead(patternBytes(5 * kChunk + kChunk / 2, 7));
const std::string kWriteLines = progressLines("Wr", {18, 36, 54, 72, 90, 100}, " - OK");

std::string flashed(const std::string& image) { return image + std::string(kRoot - image.size(), '\xff'); }

// The box as er finds it: the old firmware in /dev/mtd/0, which the erase region
// /dev/mtd/3 covers (here: the same file), the new image in /tmp/img, rb at /tmp/rb.
void prepareBox(BoxRoot& box)
{
    box.write("/dev/mtd/0", patternBytes(kRoot, 2));
    ::link(box.hostPath("/dev/mtd/0").c_str(), box.hostPath("/dev/mtd/3").c_str());
    box.write("/tmp/img", kImage);
    box.write("/dev/dbox/fp0", "");
    // The host build of rb for both builds: this machine cannot start a receiver program
    // that er starts without qemu in front of it.
    box.install(Build::Host, "rb", "/tmp/rb");
}

class ErTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        if (auto why = BoxRoot::unavailable(GetParam()); !why.empty())
            GTEST_SKIP() << why;
        prepareBox(box);
    }
    BoxRoot box;
};

TEST_P(ErTest, ErasesWritesVerifiesAndRestarts)
{
    RunResult r = box.run(GetParam(), "er");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, eraseLines() + kWriteLines + kFinish);
    EXPECT_TRUE(box.read("/dev/mtd/0") == flashed(kImage));
    EXPECT_EQ(box.read("/dev/dbox/fp0.log"), "request 2\n");
    EXPECT_TRUE(box.exists("/tmp/img")) << "er leaves the image to the PC program";
}

// A failed block erase and a chunk that reads back wrong once: er reports both, goes on,
// and writes the spoiled chunk again.
TEST_P(ErTest, EraseFailureAndOneVerifyErrorDoNotStopIt)
{
    box.write("/etc/tksim/fail_erase", "2");
    box.write("/etc/tksim/spoil_readback", "3");
    RunResult r = box.run(GetParam(), "er");
    EXPECT_EQ(r.status, 0);
    std::string erase = eraseLines();
    erase.insert(2 * 13, "\n*** MTD ERASE FAILURE!\n");  // after the second block's line
    const std::string write = progressLines("Wr", {18, 36}, " - OK") + "*** Wr  54 % - VERIFY ERROR!\n" +
                              progressLines("Wr", {54, 72, 90, 100}, " - OK");
    EXPECT_EQ(r.output, erase + write + kFinish);
    EXPECT_TRUE(box.read("/dev/mtd/0") == flashed(kImage));
}

TEST_P(ErTest, ImageOfManyChunksReachesNinetyNineBeforeItsLastChunk)
{
    box.write("/etc/tksim/erasesize", "0x8000");
    const std::string image = withCramfsHead(patternBytes(150 * 0x8000, 8));
    box.write("/tmp/img", image);
    RunResult r = box.run(GetParam(), "er");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("--- Er 100 %\n--- Wr   0 % - OK\n"), std::string::npos) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find(progressLines("Wr", {98, 98, 99, 100}, " - OK") + kFinish), std::string::npos);
    EXPECT_TRUE(box.read("/dev/mtd/0") == flashed(image));
}

// The terminal goes away in the middle of the flash: hung up, interrupted, or its reader gone
// (the next line meets a closed pipe). From its first erase on er finishes the flash anyway and
// restarts the box; only SIGTERM still ends it.
TEST_P(ErTest, OutlivesItsTerminalFromTheFirstErase)
{
    struct Case {
        const char* name;
        const char* during;  // the line after which the terminal goes
        int signal;          // sent to er, 0: none
        bool readerGone;
        bool finishes;
    } cases[] = {
        {"hang-up during the erase", "--- Er   1 %\n", SIGHUP, false, true},
        {"reader gone during the erase", "--- Er   1 %\n", 0, true, true},
        {"Ctrl-C during the write", "--- Wr   2 % - OK\n", SIGINT, false, true},
        {"hang-up and reader gone during the write", "--- Wr   2 % - OK\n", SIGHUP, true, true},
        {"SIGTERM during the erase", "--- Er   1 %\n", SIGTERM, false, false},
    };
    // Many small blocks, each slowed: both phases last long enough to be caught in.
    const std::string image = withCramfsHead(patternBytes(150 * 0x8000, 13));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRoot b;
        prepareBox(b);
        b.write("/etc/tksim/erasesize", "0x8000");
        b.write("/etc/tksim/block_delay_ms", "10");
        b.write("/tmp/img", image);
        auto er = b.start(GetParam(), "er");
        ASSERT_TRUE(er.readUntil(c.during)) << er.output();
        if (c.readerGone)
            er.stopReading();
        if (c.signal)
            er.signal(c.signal);
        RunResult r = er.finish();
        if (c.finishes) {
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(b.read("/dev/mtd/0") == flashed(image)) << "the flash was not written to its end";
            EXPECT_EQ(b.read("/dev/dbox/fp0.log"), "request 2\n");
        } else {
            EXPECT_EQ(r.status, 128 + SIGTERM);
            EXPECT_FALSE(b.exists("/dev/dbox/fp0.log"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ErTest, ::testing::Values(Build::Host, Build::ReceiverSim), ByBuild());

struct Refusal {
    const char* name;
    void (*prepare)(BoxRoot&);
    std::string output;
};

// Whatever stops er is found before the first erase: the flash keeps the old firmware.
const Refusal kRefusals[] = {
    {"MissingImage", [](BoxRoot& b) { b.remove("/tmp/img"); }, "\n*** IMG OPEN ERROR!\n"},
    {"EmptyImage", [](BoxRoot& b) { b.write("/tmp/img", ""); }, "\n*** IMG SIZE=0!\n"},
    {"ImageLargerThanTheRootPartition",
     [](BoxRoot& b) { b.write("/tmp/img", withCramfsHead(patternBytes(kRoot + 1, 9))); }, "\n*** IMG TOO LARGE!\n"},
    // The last guard against an image that is no cramfs or is cut short.
    {"NoCramfsMagic", [](BoxRoot& b) { b.write("/tmp/img", patternBytes(kChunk, 9)); }, "\n*** IMG NO CRAMFS!\n"},
    {"ShorterThanItsMagic", [](BoxRoot& b) { b.write("/tmp/img", withCramfsHead(patternBytes(3, 9))); },
     "\n*** IMG NO CRAMFS!\n"},
    {"CramfsSizeBeyondTheFile", [](BoxRoot& b) { b.write("/tmp/img", withCramfsHead(patternBytes(kChunk, 9), kChunk + 1)); },
     "\n*** IMG CRAMFS SIZE ERROR!\n"},
    {"CramfsSizeBelowItsSuperblock", [](BoxRoot& b) { b.write("/tmp/img", withCramfsHead(patternBytes(kChunk, 9), 75)); },
     "\n*** IMG CRAMFS SIZE ERROR!\n"},
    {"MissingEraseRegion", [](BoxRoot& b) { b.remove("/dev/mtd/3"); }, "\n*** MTD OPEN ERROR!\n"},
    {"EraseSizeZero", [](BoxRoot& b) { b.write("/etc/tksim/erasesize", "0"); }, "\n*** MTD GETINFO ERROR!\n"},
    {"MissingRootPartition", [](BoxRoot& b) { b.remove("/dev/mtd/0"); }, "\n*** MTD WRITE OPEN ERROR!\n"},
    // A root partition that is no regular file makes the simulated get-info request fail.
    {"RootGetInfoFails",
     [](BoxRoot& b) {
         b.write("/dev/mtd/3", b.read("/dev/mtd/0"));
         b.remove("/dev/mtd/0");
         ::mkfifo(b.hostPath("/dev/mtd/0").c_str(), 0600);
     },
     ""},
};

void PrintTo(const Refusal& f, std::ostream* os) { *os << f.name; }

class ErRefusalTest : public ::testing::TestWithParam<std::tuple<Build, Refusal>> {
};

TEST_P(ErRefusalTest, EndsBeforeTheFirstErase)
{
    const auto& [build, refusal] = GetParam();
    if (auto why = BoxRoot::unavailable(build); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    prepareBox(box);
    refusal.prepare(box);
    RunResult r = box.run(build, "er");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, refusal.output);
    if (box.exists("/dev/mtd/3")) {
        EXPECT_TRUE(box.read("/dev/mtd/3") == patternBytes(kRoot, 2));
    }
    EXPECT_FALSE(box.exists("/dev/dbox/fp0.log"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ErRefusalTest,
                         ::testing::Combine(::testing::Values(Build::Host, Build::ReceiverSim),
                                            ::testing::ValuesIn(kRefusals)),
                         ByBuildAndCase());

// er tries /tmp/rb and then /var/tmp/rb, whatever the first one did.
TEST(ErRestart, TriesBothRebooters)
{
    struct Case {
        bool inTmp, inVarTmp;
        const char* panelLog;
    };
    for (Case c : {Case{false, true, "request 2\n"}, Case{true, true, "request 2\nrequest 2\n"},
                   Case{false, false, ""}}) {
        SCOPED_TRACE(std::to_string(c.inTmp) + std::to_string(c.inVarTmp));
        if (auto why = BoxRoot::unavailable(Build::Host); !why.empty())
            GTEST_SKIP() << why;
        BoxRoot box;
        prepareBox(box);
        if (!c.inTmp)
            box.remove("/tmp/rb");
        if (c.inVarTmp)
            box.install(Build::Host, "rb", "/var/tmp/rb");
        RunResult r = box.run(Build::Host, "er");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output.substr(r.output.size() - kFinish.size()), kFinish);
        EXPECT_EQ(box.read("/dev/dbox/fp0.log"), c.panelLog);
    }
}

// The shipped build asks the real flash driver; on a regular file that request fails
// before anything is erased.
TEST(ErReceiver, RealDeviceRequestOnAFileEndsBeforeErasing)
{
    if (auto why = BoxRoot::unavailable(Build::Receiver); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    prepareBox(box);
    RunResult r = box.run(Build::Receiver, "er");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "\n*** MTD GETINFO ERROR!\n");
    EXPECT_TRUE(box.read("/dev/mtd/0") == patternBytes(kRoot, 2));
}

}  // namespace
}  // namespace tkbox
