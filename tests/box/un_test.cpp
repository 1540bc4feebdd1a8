// The unpack script in the simulated receiver: a real squashfs mount over a loop device and
// the host build of unc, on an image made by the test.
#include "box_root.h"
#include "flash_image_fixture.h"

#include "fakebox/fakebox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace tkbox {
namespace {

// Keys are paths and values are contents; a value starting with "->" makes a link to the rest. The
// entries overlap kSquashfs on purpose: bin/tool and bin/link must replace the files there, and
// var_init must take the place of its var.
const Tree kCramfs = {
    {"etc/init.d/rcS", "#!/bin/sh\nmount -t jffs2 /dev/mtdblock/1 /var\n"},
    {"bin/tool", "cramfs tool\n"},
    {"bin/link", "->tool"},
    {"var_init/etc/passwd", "root::0:0\n"},
    {"root/platform/kernel/os", "kernel\n"},
    {".hidden", "not copied\n"},
};
const Tree kSquashfs = {
    {"bin/tool", "squashfs tool\n"},
    {"bin/link", "a file the link replaces\n"},
    {"lib/libtuner.so", "library\n"},
    {"var/old", "the image's own var\n"},
};

// Gives each test a fresh box and a work folder on this machine, and holds the steps the tests
// share. upload prepares a run of the script, expectScratchGone checks that nothing of it is left
// behind.
class UnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TK_REQUIRE_FAKEBOX();
        box = tk::FakeBox::up();
        char tmpl[] = "/tmp/tk-untest-XXXXXX";
        // mkdtemp writes the final name into tmpl, so it has to be a writable array, and work is
        // set only after the call succeeded.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        work = tmpl;
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early; work is still empty then and there is
        // nothing to remove.
        if (!work.empty())
            fs::remove_all(work);
    }
    // Puts img, un and unc into the device's top folder, as the PC program uploads them.
    void upload(const std::string& device, const Tree& cramfs, const Tree& squashfs)
    {
        // Can be called again within a test, and has to be before each further run, because the
        // script clears its uploads even when it refuses.
        fs::create_directories(box->path(device + "/tkboot"));
        makeFlashImage(work, cramfs, squashfs, box->path(device + "/img"));
        fs::copy_file(TK_UN_SCRIPT, box->path(device + "/un"), fs::copy_options::overwrite_existing);
        fs::copy_file(TK_HOST_UNC, box->path(device + "/unc"), fs::copy_options::overwrite_existing);
        box->run("chmod 755 " + device + "/un " + device + "/unc");
    }
    std::string read(const std::string& boxPath)
    {
        std::ifstream f(box->path(boxPath), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Looks at the entry itself without following it: a link counts even if its target is missing,
    // and an absolute target isn't looked up on this machine.
    bool exists(const std::string& boxPath) { return fs::exists(fs::symlink_status(box->path(boxPath))); }
    void expectScratchGone(const std::string& device)
    {
        for (const char* f : {"/img", "/un", "/unc", "/sqsh.tmp"})
            EXPECT_FALSE(exists(device + f)) << device << f;
        EXPECT_FALSE(exists("/tmp/sqsh"));
        // grep -c prints 0 but ends with status 1 when nothing matches, so the output is compared
        // and not the status.
        EXPECT_EQ(box->run("grep -c sqsh /proc/mounts").output, "0\n");
    }

    std::unique_ptr<tk::FakeBox> box;
    std::string work;
};

TEST_F(UnTest, UnpacksBothPartsIntoTheImageFolder)
{
    upload("/hdd", kCramfs, kSquashfs);
    // A neighbouring image that the run must leave untouched.
    fs::create_directories(box->path("/hdd/tkboot/Old-One/stale"));

    auto r = box->run("/hdd/un tkboot/My-Image /hdd");
    EXPECT_EQ(r.output, "--- DD\n--- CPY\n--- UNC\n--- INI\n--- DONE!\n") << r.errors;

    const std::string f = "/hdd/tkboot/My-Image";
    EXPECT_EQ(read(f + "/bin/tool"), "cramfs tool\n");  // the cramfs part wins
    EXPECT_EQ(fs::read_symlink(box->path(f + "/bin/link")), "tool");
    EXPECT_EQ(read(f + "/lib/libtuner.so"), "library\n");
    EXPECT_EQ(read(f + "/var/etc/passwd"), "root::0:0\n");  // var_init became var
    // var is replaced as a whole by var_init, not merged with it, so the file from the squashfs
    // part is gone.
    EXPECT_FALSE(exists(f + "/var/old"));
    EXPECT_FALSE(exists(f + "/var_init"));
    EXPECT_EQ(read(f + "/etc/init.d/rcS_original"), read(f + "/etc/init.d/rcS"));
    EXPECT_FALSE(exists(f + "/root/platform/kernel/os"));
    EXPECT_FALSE(exists(f + "/.hidden"));
    EXPECT_TRUE(exists("/hdd/tkboot/Old-One/stale"));
    expectScratchGone("/hdd");
}

TEST_F(UnTest, AFolderOfThatNameIsKept)
{
    // The user's own folder, or a link to one elsewhere on the device.
    for (const bool link : {false, true}) {
        // On the second pass this clears the plain folder of the first, whose name the link then
        // takes.
        fs::remove_all(box->path("/hdd/tkboot/Mine"));
        fs::create_directories(box->path("/hdd/elsewhere/keep"));
        if (link)
            fs::create_symlink("/hdd/elsewhere", box->path("/hdd/tkboot/Mine"));
        else
            fs::create_directories(box->path("/hdd/tkboot/Mine/keep"));
        upload("/hdd", kCramfs, kSquashfs);

        auto r = box->run("/hdd/un tkboot/Mine /hdd");
        EXPECT_EQ(r.output, "*** ERROR exists\n") << link << r.errors;
        EXPECT_EQ(fs::is_symlink(box->path("/hdd/tkboot/Mine")), link);
        // In the link case the content lies in /hdd/elsewhere and is checked by the next line;
        // here the link itself having stayed a link is enough.
        EXPECT_TRUE(link || exists("/hdd/tkboot/Mine/keep"));
        EXPECT_TRUE(exists("/hdd/elsewhere/keep")) << link;
        expectScratchGone("/hdd");
    }
}

TEST_F(UnTest, ImageWithoutVarInitKeepsItsVar)
{
    Tree cramfs = kCramfs;
    // This is the one entry below var_init, so without it the image has no such folder. The script
    // then says NOINI but still finishes, and var from the squashfs part stays.
    cramfs.erase("var_init/etc/passwd");
    upload("/mnt/usb", cramfs, kSquashfs);
    auto r = box->run("/mnt/usb/un tkboot/Plain /mnt/usb");
    EXPECT_EQ(r.output, "--- DD\n--- CPY\n--- UNC\n*** NOINI\n--- DONE!\n") << r.errors;
    EXPECT_EQ(read("/mnt/usb/tkboot/Plain/var/old"), "the image's own var\n");
    expectScratchGone("/mnt/usb");
}

TEST_F(UnTest, DamagedSquashfsEndsAfterDd)
{
    upload("/hdd", kCramfs, kSquashfs);
    {
        // Opened for reading and writing so that the rest of the image is kept. The inner block
        // closes the file, which puts the bytes on disk before the script reads it.
        std::fstream img(box->path("/hdd/img"), std::ios::in | std::ios::out | std::ios::binary);
        // The text has to land where the squashfs part begins, 0x120000 = 1179648 bytes into the
        // image, so that the mount is the step that fails.
        img.seekp(0x120000);
        img << "not a squashfs superblock";
    }
    auto r = box->run("/hdd/un tkboot/Broken /hdd");
    EXPECT_EQ(r.output, "--- DD\n*** ERROR mnt sqsh\n");
    EXPECT_FALSE(exists("/hdd/tkboot/Broken"));
    expectScratchGone("/hdd");
}

TEST_F(UnTest, FullDeviceIsAnErrorNotDone)
{
    // A device with room for the uploads and little more.
    Tree squashfs = kSquashfs;
    squashfs["lib/big.bin"] = patternBytes(900 * 1024, 7);
    // Built once in the work folder just to learn its size; the device must be mounted with its
    // limit before upload puts the real one there.
    makeFlashImage(work, kCramfs, squashfs, work + "/img");
    const auto kib = (fs::file_size(work + "/img") + fs::file_size(TK_HOST_UNC) + fs::file_size(TK_UN_SCRIPT)) / 1024;
    // The uploads fit with about 256 KiB to spare, while lib/big.bin alone needs 900 KiB. Mounting
    // after the upload would hide the uploaded files under the new file system.
    box->run("mount -t tmpfs -o size=" + std::to_string(kib + 256) + "k tmpfs /hdd");
    upload("/hdd", kCramfs, squashfs);
    auto r = box->run("/hdd/un tkboot/Too-Big /hdd");
    EXPECT_EQ(r.output.find("--- DONE!"), std::string::npos) << r.output;
    // The step that runs out of room isn't fixed, so any error line will do, as long as DONE is
    // absent and the half-made folder is gone.
    EXPECT_NE(r.output.find("*** ERROR "), std::string::npos) << r.output;
    EXPECT_FALSE(exists("/hdd/tkboot/Too-Big"));
    expectScratchGone("/hdd");
}

TEST_F(UnTest, RefusesArgumentsItCannotTrust)
{
    upload("/hdd", kCramfs, kSquashfs);
    fs::create_directories(box->path("/hdd/tkboot/Keep"));
    struct Case {
        std::string args;
        std::string line;
    };
    // The path with x/../Keep leads to a folder that exists, so accepting it would put Keep at
    // risk. The inner quotes around "a b" keep the blank within one argument, so it is the name
    // check that refuses it.
    for (const Case& c : {Case{"tkboot/X /tmp", "*** ERROR device\n"}, Case{"tkboot/.. /hdd", "*** ERROR folder\n"},
                          Case{"tkboot/ /hdd", "*** ERROR folder\n"}, Case{"'tkboot/a b' /hdd", "*** ERROR folder\n"},
                          Case{"tkboot/x/../Keep /hdd", "*** ERROR folder\n"}, Case{"Keep /hdd", "*** ERROR folder\n"}}) {
        auto r = box->run("/hdd/un " + c.args + " 2>&1");
        EXPECT_EQ(r.output, c.line) << c.args;
        EXPECT_TRUE(exists("/hdd/tkboot/Keep")) << c.args;
        upload("/hdd", kCramfs, kSquashfs);
    }
}

// Names as the PC program's name cleaning makes them, bytes from 0x80 up among them, are
// unpacked; a name with any other byte below 0x80 (or too long, or hidden) is refused
// before anything is touched.
TEST_F(UnTest, ChecksTheFolderNameWithTheShellAlone)
{
    // After \x84 comes a z because a letter from a to f would be read as part of the hex number.
    const std::string name = "\x80\xc3\x84z-Az09.={}\xff";
    upload("/hdd", kCramfs, kSquashfs);
    auto r = box->run("/hdd/un 'tkboot/" + name + "' /hdd");
    EXPECT_EQ(r.output, "--- DD\n--- CPY\n--- UNC\n--- INI\n--- DONE!\n") << r.errors;
    EXPECT_EQ(read("/hdd/tkboot/" + name + "/bin/tool"), "cramfs tool\n");

    std::vector<std::string> refused = {std::string(32, 'a'), ".a", "a.b/c"};
    // Starts at 1, as a zero byte can't be part of a command argument.
    for (int c = 1; c < 0x80; ++c) {
        const bool kept = std::isalnum(c) || std::string(".-={}").find(char(c)) != std::string::npos;
        if (!kept)
            refused.push_back("a" + std::string(1, char(c)) + "b");
    }
    // The refused names of the form a, bad byte, b would shrink to "a" if they were cut at the bad
    // byte; this folder shows that nothing acted on the shortened name.
    fs::create_directories(box->path("/hdd/tkboot/a"));
    for (const std::string& bad : refused) {
        upload("/hdd", kCramfs, kSquashfs);
        // Builds a single-quoted word in which a quote is written as '\'', so a'b becomes
        // 'tkboot/a'\''b' and each byte reaches the script unchanged.
        std::string quoted = "'tkboot/";
        for (char c : bad)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        r = box->run("/hdd/un " + quoted + "' /hdd 2>&1");
        EXPECT_EQ(r.output, "*** ERROR folder\n") << ::testing::PrintToString(bad);
        EXPECT_FALSE(exists("/hdd/img")) << bad;  // refused: the uploads are cleared
        EXPECT_TRUE(exists("/hdd/tkboot/a")) << bad;
    }
}

}  // namespace
}  // namespace tkbox
