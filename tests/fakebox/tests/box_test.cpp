// What the box holds: devices, file systems and settings files, and that boxes stay apart.
#include "clients.h"
#include "fakebox/fakebox.h"
#include "fakebox/receiver_tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace tk::fakeboxtest;

namespace {

// Reads the whole file unchanged, zero bytes included. A file that cannot be opened gives an empty
// string, which the size checks catch.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(FakeBoxContents, FlashDevicesAndFrontPanel)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    std::string root = readFile(box->path("/dev/mtd/0"));
    // Must stop the test on failure: substr(16, 16) throws when the image is shorter than 16
    // bytes. The text looked for there is the signature in a cramfs superblock.
    ASSERT_EQ(root.size(), 0x600000u);
    EXPECT_EQ(root.substr(16, 16), "Compressed ROMFS");
    EXPECT_EQ(readFile(box->path("/dev/mtd/3")), root);

    std::string jffs = readFile(box->path("/dev/mtd/1"));
    // 0x1C0000 bytes are 14 erase blocks of 0x20000; the loop holds blocks 1 to 13 against block
    // 0.
    ASSERT_EQ(jffs.size(), 0x1C0000u);
    // Every erase block differs from the others, so a misplaced block shows.
    for (std::size_t block = 1; block < jffs.size() / 0x20000; ++block)
        EXPECT_NE(jffs.compare(block * 0x20000, 0x20000, jffs, 0, 0x20000), 0) << block;

    EXPECT_TRUE(fs::is_regular_file(box->path("/dev/dbox/fp0")));
    // Another box starts from the same partitions.
    auto other = tk::FakeBox::up();
    // The first box is still up here, so the two hold their partitions at the same time.
    EXPECT_EQ(readFile(other->path("/dev/mtd/1")), jffs);
}

TEST(FakeBoxContents, TmpAndVarAreSizedFileSystemsWithTheSettings)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    auto df = box->run("df -k /var | grep /var");
    // The spaces on both sides make 1792 match as a whole column and not as part of a longer
    // number.
    EXPECT_NE(df.output.find(" 1792 "), std::string::npos) << df.output; // 0x1C0000 bytes
    auto mounts = box->run("cat /proc/mounts");
    EXPECT_NE(mounts.output.find("tmpfs /tmp tmpfs"), std::string::npos) << mounts.output;
    EXPECT_NE(mounts.output.find("tmpfs /var tmpfs"), std::string::npos);

    auto config = box->run("grep '^u:/elitedvb/network/ip=' /var/tuxbox/config/enigma/config");
    EXPECT_EQ(config.status, 0);
    // file_size throws for a missing file, so absence fails the test just as an empty file does.
    for (const char* file : {"/var/etc/satellites.xml", "/var/tuxbox/config/enigma/services",
                             "/var/tuxbox/config/enigma/bouquets", "/var/tuxbox/config/enigma/userbouquets.tv.epl"})
        EXPECT_GT(fs::file_size(box->path(file)), 0u) << file;
    // The shell's tools the program relies on.
    auto tools = box->run("for t in tar du df dd wget mount umount grep chmod; do command -v $t || echo no $t; done");
    // A tool that is found prints its path and a missing one prints a line such as "no dd", so "no
    // " must not occur at all.
    EXPECT_EQ(tools.output.find("no "), std::string::npos) << tools.output;
}

TEST(FakeBoxContents, TmpSizeOptionsBoundUploads)
{
    TK_REQUIRE_FAKEBOX();
    struct Case {
        const char* name;
        bool fullTmp;
        std::string tmpSize;
        std::size_t bytes;
        bool fits;
    };
    // The default /tmp must take a 6 MiB image. With 1m (1048576 bytes) an upload of 0x1C0000
    // (1835008) cannot fit, and a full /tmp must refuse even 1000 bytes.
    for (const Case& c : {Case{"default", false, "", 0x600000, true}, Case{"small", false, "1m", 0x1C0000, false},
                          Case{"full", true, "", 1000, false}}) {
        SCOPED_TRACE(c.name);
        tk::FakeBox::Options o;
        o.fullTmp = c.fullTmp;
        o.tmpSize = c.tmpSize;
        auto box = tk::FakeBox::up(o);
        auto r = ftpUpload(ftpUrl(box->address(), "/tmp/img"), "root", "quilpane", std::string(c.bytes, 'x'));
        // curl's code 0 means success. Which error a refused upload gives is left open; the code
        // is only printed.
        EXPECT_EQ(r.code == 0, c.fits) << r.code;
    }
}

TEST(FakeBoxContents, FlashOptionsReachTheSimulatedDevices)
{
    TK_REQUIRE_FAKEBOX();
    tk::FakeBox::Options slow;
    slow.blockDelayMs = 40;
    slow.eraseSize = "0x10000";
    auto box = tk::FakeBox::up(slow);
    // cat joins the files in the order named, so one comparison checks both values.
    EXPECT_EQ(box->run("cat /etc/tksim/block_delay_ms /etc/tksim/erasesize").output, "40\n0x10000\n");
    auto fast = tk::FakeBox::up();
    // Options left at their defaults are not passed to the script, and the box must then have no
    // such files at all.
    EXPECT_FALSE(fs::exists(fast->path("/etc/tksim/block_delay_ms")));
    EXPECT_FALSE(fs::exists(fast->path("/etc/tksim/erasesize")));
}

TEST(FakeBoxContents, TwoBoxesRunAtOnceAndStayApart)
{
    TK_REQUIRE_FAKEBOX();
    auto one = tk::FakeBox::up();
    auto two = tk::FakeBox::up();
    // Both boxes belong to this one process, so this also shows that an address lock keeps out its
    // own holder. With equal addresses the checks below would mean nothing.
    ASSERT_NE(one->address(), two->address());
    ASSERT_EQ(ftpUpload(ftpUrl(one->address(), "/tmp/mark"), "root", "quilpane", "one").code, 0);
    TelnetClient t1(one->address()), t2(two->address());
    ASSERT_TRUE(t1.login("root", "quilpane"));
    ASSERT_TRUE(t2.login("root", "quilpane"));
    // The file was uploaded without a newline, so none comes back; echo's answer below ends in the
    // terminal's \r\n.
    EXPECT_EQ(t1.command("cat /tmp/mark"), "one");
    EXPECT_EQ(t2.command("test -e /tmp/mark && echo yes || echo no"), "no\r\n");
}

TEST(FakeBoxContents, TmpHistoryShowsWhatWasHeldTogether)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    box->run("dd if=/dev/zero of=/tmp/jimg bs=1k count=4 2>/dev/null; rm /tmp/jimg; "
             "echo > /tmp/cimg; mv /tmp/cimg /tmp/cimg2");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The watcher records on its own, so its list can lag behind the finished command. The wait
    // ends at six snapshots or after five seconds, and the check below decides.
    while (box->tmpHistory().size() < 6 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto history = box->tmpHistory();
    // The six are: empty, jimg, empty, cimg, empty, cimg2. An extra snapshot fails the test as
    // well as a missing one.
    ASSERT_EQ(history.size(), 6u); // the move is two changes
    EXPECT_TRUE(history.front().names.empty());
    EXPECT_EQ(history.back().names, std::vector<std::string>{"cimg2"});
    // Both names did occur, but in different snapshots, which is what must not count as held
    // together.
    EXPECT_FALSE(box->tmpEverHeldAll({"jimg", "cimg"}));
    // cimg2 is still there from the move, so this creates the first moment with two files.
    box->run("echo > /tmp/jimg");
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!box->tmpEverHeldAll({"jimg", "cimg2"}) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(box->tmpEverHeldAll({"jimg", "cimg2"}));
}

TEST(FakeBoxContents, TheBoxHasOnlyTheReceiversTools)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    std::set<std::string> bin;
    for (const auto& entry : fs::directory_iterator(box->path("/bin")))
        bin.insert(entry.path().filename().string());
    std::set<std::string> expected = tk::receiverTools();
    expected.insert({"busybox", "sh", "ash"});
    // Comparing whole sets catches a surplus tool as well as a missing one. A new entry in
    // receiverTools() therefore needs its counterpart in the box's /bin.
    EXPECT_EQ(bin, expected);

    // Neither PATH nor the shell itself reaches any other tool, in the login shell as in run().
    for (const char* tool : {"sed", "printf", "tr", "wc", "head", "touch", "awk"}) {
        auto r = box->run(std::string(tool) + " x");
        // 127 is the shell's status for a command it cannot find; the message is checked too, as a
        // program could return that number itself.
        EXPECT_EQ(r.status, 127) << tool;
        EXPECT_NE(r.errors.find(std::string(tool) + ": not found"), std::string::npos) << tool << ": " << r.errors;
    }
    TelnetClient t(box->address());
    ASSERT_TRUE(t.login("root", "quilpane")) << t.text();
    EXPECT_EQ(t.command("printf %s x"), "-sh: printf: not found\r\n");
    EXPECT_EQ(t.command("sed -n p /etc/tksim/release"), "-sh: sed: not found\r\n");
    // Arithmetic is done by the shell itself, so this must work without any of the tools refused
    // above.
    EXPECT_EQ(t.command("echo $((6 * 7))"), "42\r\n");
}
