// er and re (host build) started from the simulated receiver's own shell, as the PC
// program starts them: the partitions take the new contents and rb restarts the box.
#include "box_root.h"
#include "fakebox/fakebox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace tkbox {
namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void upload(const tk::FakeBox& box, const std::string& program)
{
    fs::copy_file(std::string(TK_BOX_HOST_DIR) + "/" + program, box.path("/tmp/" + program),
                  fs::copy_options::overwrite_existing);
}

bool waitForText(const fs::path& file, const std::string& text)
{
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
    ASSERT_TRUE(waitForText(box->path("/tmp/re.out"), "--- RejW END\n")) << readFile(box->path("/tmp/re.out"));
    fs::remove(box->path("/tmp/jimg"));
    writeFile(box->path("/tmp/cimg"), root);
    writeFile(box->path("/tmp/goc"), "go");
    ASSERT_TRUE(box->waitForEvent("restart", std::chrono::seconds(30))) << readFile(box->path("/tmp/re.out"));
    EXPECT_NE(readFile(box->path("/tmp/re.out")).find("--- RecW END - FINISHED OK!\n\n--- REBOOT ---\n\n"),
              std::string::npos);
    EXPECT_TRUE(readFile(box->path("/dev/mtd/1")) == jffs);
    EXPECT_TRUE(readFile(box->path("/dev/mtd/0")) == root);
}

}  // namespace
}  // namespace tkbox
