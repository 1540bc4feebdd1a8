// er and re (host build) started from the simulated receiver's own shell, as the PC
// program starts them: the partitions take the new contents and rb restarts the box.
#include "box_root.h"
#include "fakebox/fakebox.h"
#include "fakebox/tests/clients.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace tkbox {
namespace {

std::string readFile(const fs::path& p)
{
    // A file that does not exist yet reads as empty, which lets waitForText poll before the
    // program has created it.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next step of a test.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void upload(const tk::FakeBox& box, const std::string& program)
{
    fs::copy_file(std::string(TK_BOX_HOST_DIR) + "/" + program, box.path("/tmp/" + program),
                  fs::copy_options::overwrite_existing);
}

bool waitForText(const fs::path& file, const std::string& text)
{
    // 300 rounds of 50 ms wait about 15 seconds before giving up.
    for (int i = 0; i < 300; ++i) {
        if (readFile(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(InSimulatedReceiver, ErFlashesTheImageAndRestartsTheBox)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    upload(*box, "er");
    upload(*box, "rb");
    const std::string image = withCramfsHead(patternBytes(0x2A0000 + 0x345, 21));
    writeFile(box->path("/tmp/img"), image);
    box->run("chmod 755 /tmp/er /tmp/rb; /tmp/er > /tmp/er.out 2>&1 &");
    ASSERT_TRUE(box->waitForEvent("restart", std::chrono::seconds(30))) << readFile(box->path("/tmp/er.out"));
    const std::string out = readFile(box->path("/tmp/er.out"));
    EXPECT_NE(out.find("--- Er 100 %\n--- Wr   4 % - OK\n"), std::string::npos) << out;
    EXPECT_NE(out.find("--- Wr 100 % - FINISHED OK!\n--- Wr 100 % - FINISHED OK!\n\n--- REBOOT ---\n\n"),
              std::string::npos);
    EXPECT_EQ(readFile(box->path("/dev/mtd/0")).compare(0, image.size(), image), 0);
}

TEST(InSimulatedReceiver, ReRestoresBothPartitionsAndRestartsTheBox)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    upload(*box, "re");
    upload(*box, "rb");
    const std::string jffs = patternBytes(0x1C0000, 22);
    const std::string root = patternBytes(0x600000, 23);
    writeFile(box->path("/tmp/jimg"), jffs);
    box->run("chmod 755 /tmp/re /tmp/rb; /tmp/re > /tmp/re.out 2>&1 &");
    // jimg may be deleted only once this line shows that its write has ended.
    ASSERT_TRUE(waitForText(box->path("/tmp/re.out"), "--- RejW END\n")) << readFile(box->path("/tmp/re.out"));
    fs::remove(box->path("/tmp/jimg"));
    writeFile(box->path("/tmp/cimg"), root);
    // Written last, so that cimg is complete by the time goc appears.
    writeFile(box->path("/tmp/goc"), "go");
    ASSERT_TRUE(box->waitForEvent("restart", std::chrono::seconds(30))) << readFile(box->path("/tmp/re.out"));
    EXPECT_NE(readFile(box->path("/tmp/re.out")).find("--- RecW END - FINISHED OK!\n\n--- REBOOT ---\n\n"),
              std::string::npos);
    // Whole files are compared here, so each partition must end up exactly as long as its image:
    // 0x1C0000 and 0x600000 bytes.
    EXPECT_TRUE(readFile(box->path("/dev/mtd/1")) == jffs);
    EXPECT_TRUE(readFile(box->path("/dev/mtd/0")) == root);
}

// The telnet session that started er or re goes while the flash runs: the PC closes it (a crash,
// its own disconnect), or the box hangs the session up (its login shell ends, the program gets
// SIGHUP). The box stays up; the program finishes and verifies the flash and restarts the box as
// it would with the session standing.
TEST(InSimulatedReceiver, FlashProgramsOutliveTheirTelnetSession)
{
    TK_REQUIRE_FAKEBOX();
    struct Case {
        const char* name;
        const char* program;
        const char* during;  // the line after which the session goes
        bool boxEndsIt;      // else only the PC closes its connection
    } cases[] = {
        {"er erasing, the PC goes", "er", "--- Er   4 %", false},
        {"er writing, the box hangs up", "er", "--- Wr   9 %", true},
        {"re writing the jffs2 partition, the PC goes", "re", "--- RejW  14 %", false},
        {"re writing the jffs2 partition, the box hangs up", "re", "--- RejW  14 %", true},
    };
    const std::string image = withCramfsHead(patternBytes(0x2A0000 + 0x345, 24));
    const std::string jffs = patternBytes(0x1C0000, 25);
    const std::string root = patternBytes(0x600000, 26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::FakeBox::Options options;
        options.blockDelayMs = 20;
        auto box = tk::FakeBox::up(options);
        const std::string program = c.program;
        upload(*box, program);
        upload(*box, "rb");
        ASSERT_EQ(box->run("chmod 755 /tmp/" + program + " /tmp/rb").status, 0);
        if (program == "er")
            writeFile(box->path("/tmp/img"), image);
        else
            writeFile(box->path("/tmp/jimg"), jffs);

        auto session = std::make_unique<tk::fakeboxtest::TelnetClient>(box->address());
        ASSERT_TRUE(session->login(options.user, options.password)) << session->text();
        session->send("/tmp/" + program + "\r");
        ASSERT_TRUE(session->waitFor(c.during, std::chrono::seconds(30))) << session->text();
        // The box's telnet server keeps the connection while the program holds the terminal;
        // the PC then goes too.
        if (c.boxEndsIt)
            box->hangUpTelnet();
        session.reset();
        if (program == "re") {  // what the PC program would send next, had it stayed
            writeFile(box->path("/tmp/cimg"), root);
            writeFile(box->path("/tmp/goc"), "go");
        }

        ASSERT_TRUE(box->waitForEvent("restart", std::chrono::seconds(60))) << box->run("ps").output;
        if (program == "er") {
            EXPECT_EQ(readFile(box->path("/dev/mtd/0")).compare(0, image.size(), image), 0);
        } else {
            EXPECT_TRUE(readFile(box->path("/dev/mtd/1")) == jffs);
            EXPECT_TRUE(readFile(box->path("/dev/mtd/0")) == root);
        }
    }
}

}  // namespace
}  // namespace tkbox
