// The loader as the box starts it: the start hook line runs tkboot from the jffs2
// partition, a scripted remote (or the time-out) picks an image, /tmp/tkp hands over and go
// starts the image's own start script in its folder.
#include "fakebox/fakebox.h"
#include "box_resources.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A resource that cannot be opened gives an empty string, so a wrong name shows up later as an
// empty loader file and not here.
std::string resource(const char* name)
{
    tkInitBoxResources();
    QFile f(QStringLiteral(":/box/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// A missing file reads as empty too, so a comparison with expected text fails instead of throwing.
std::string readFile(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes, fs::perms mode = fs::perms(0644))
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    fs::permissions(p, mode);
}

// The loader files as the PC program installs them, the box's screen, remote and video
// devices, and image folders whose start script leaves a marker.
void installLoader(const tk::FakeBox& box, const std::string& config, const std::string& keys,
                   const std::vector<std::string>& images)
{
    // The loader is executable because the hook line runs it directly. tkboot.go is not; it
    // becomes executable as the copy named go in the chosen image's folder.
    writeFile(box.path("/var/etc/tkboot"), resource("TKBOOT"), fs::perms(0755));
    writeFile(box.path("/var/etc/tkboot.go"), resource("GO"));
    // With "||" the hand-over script runs when tkboot ends with a status other than 0. On status 0
    // the firmware's own start simply goes on.
    writeFile(box.path("/var/etc/init"), "/var/etc/tkboot || /tmp/tkp\n");
    if (!config.empty())
        writeFile(box.path("/var/etc/tkboot.cfg"), config);
    writeFile(box.path("/dev/fb/0"), std::string(720 * 576, '\0'));
    // The remote is a plain file of key lines; left empty, no key arrives and the time-out
    // decides.
    writeFile(box.path("/dev/dbox/rc0"), keys);
    for (const char* device : {"/dev/dbox/saa0", "/dev/dbox/avs0", "/dev/dvb/card0/video0", "/dev/video"})
        writeFile(box.path(device), "");
    for (const auto& image : images) {
        const fs::path root = box.path(image);
        fs::create_directories(root / "bin");
        // After chroot the image sees nothing outside its folder, so it needs a shell of its own
        // for rcS. The link is relative and therefore still leads to busybox inside the new root.
        fs::copy_file("/bin/busybox", root / "bin/busybox", fs::copy_options::overwrite_existing);
        fs::create_symlink("busybox", root / "bin/sh");
        writeFile(root / "dev/null", "");  // devfs brings it on the box
        // /booted is written from inside the chroot and so lands in the folder of the image that
        // really started.
        writeFile(root / "etc/init.d/rcS", "#!/bin/sh\necho \"$0 started\" > /booted\n", fs::perms(0755));
    }
}

// The box's start: the flash firmware's start-up runs its start hook file.
tk::RunResult startBox(const tk::FakeBox& box) { return box.run("sh /var/etc/init"); }

// Waits up to about ten seconds, 100 times 100 ms, as the image's start may still be going on when
// startBox returns. The last check catches a file that came during the final pause.
bool waitForFile(const fs::path& p)
{
    for (int i = 0; i < 100 && !fs::exists(p); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return fs::exists(p);
}

// /hdd is unmounted because this image lies on the stick; the list for the disk image has no such
// line. In the new root ".." stays at the root, so ../go is the go file in the image's folder.
const char* kHandOverStick =
    "killall -9 rcS\nkillall -9 init\nkillall -9 smbd\nkillall -9 nmbd\nkillall -9 inetd\n"
    "umount /hdd\n"
    "chroot /mnt/usb/tkboot/Gemini ../go\n";

TEST(LoaderAtBoxStart, RemotePicksAnImageAndItStarts)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    // No settings file is installed, so the one checked at the end was written by the loader. The
    // two 5c0f keys and the 5c30 after them end on Gemini.
    installLoader(*box, "", "100 5c0f\n200 5c0f\n300 5c30\n",
                  {"/mnt/usb/tkboot/Alpha", "/mnt/usb/tkboot/Gemini", "/hdd/tkboot/Disk"});
    tk::RunResult r = startBox(*box);
    ASSERT_TRUE(waitForFile(box->path("/mnt/usb/tkboot/Gemini/booted"))) << r.output << r.errors;
    EXPECT_EQ(readFile(box->path("/mnt/usb/tkboot/Gemini/booted")), "/etc/init.d/rcS started\n");
    EXPECT_EQ(readFile(box->path("/etc/tksim/log/handover.log")), kHandOverStick);
    EXPECT_EQ(readFile(box->path("/mnt/usb/tkboot/Gemini/go")), resource("GO"));
    EXPECT_EQ(fs::status(box->path("/mnt/usb/tkboot/Gemini/go")).permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    EXPECT_FALSE(fs::exists(box->path("/tmp/tkp")));
    EXPECT_FALSE(fs::exists(box->path("/mnt/usb/tkboot/Alpha/booted")));
    EXPECT_EQ(readFile(box->path("/var/etc/tkboot.cfg")), "1.0\nGemini\nyes\nyes\n");
}

TEST(LoaderAtBoxStart, TimeOutBootsTheDefault)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    installLoader(*box, "1.0\nDisk\nyes\nyes\n", "", {"/mnt/usb/tkboot/Gemini", "/hdd/tkboot/Disk"});
    tk::RunResult r = startBox(*box);
    ASSERT_TRUE(waitForFile(box->path("/hdd/tkboot/Disk/booted"))) << r.output << r.errors;
    EXPECT_EQ(readFile(box->path("/etc/tksim/log/handover.log")),
              "killall -9 rcS\nkillall -9 init\nkillall -9 smbd\nkillall -9 nmbd\nkillall -9 inetd\n"
              "chroot /hdd/tkboot/Disk ../go\n");
    EXPECT_EQ(readFile(box->path("/var/etc/tkboot.cfg")), "1.0\nDisk\nyes\nyes\n");
}

TEST(LoaderAtBoxStart, FlashImageGoesOnWithTheFirmwaresStart)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    // The saved default names an image that is not there. The loader falls back to FlashImage,
    // saves that as the new default and ends with 0, so no hand-over takes place.
    installLoader(*box, "1.0\nGone\nyes\nyes\n", "", {"/mnt/usb/tkboot/Gemini"});
    tk::RunResult r = startBox(*box);
    EXPECT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_FALSE(fs::exists(box->path("/tmp/tkp")));
    EXPECT_FALSE(fs::exists(box->path("/etc/tksim/log/handover.log")));
    EXPECT_EQ(readFile(box->path("/var/etc/tkboot.cfg")), "1.0\nFlashImage\nyes\nyes\n");
}

// The flash's kernel release 2.4.20 shows no boot logo; another release feeds the logo.
TEST(LoaderAtBoxStart, LogoDependsOnTheFlashRelease)
{
    TK_REQUIRE_FAKEBOX();
    for (const char* release : {"2.4.20", "2.4.21"}) {
        // Each release gets a new box; a marker or video log left by the first round would
        // otherwise decide the second.
        auto box = tk::FakeBox::up();
        installLoader(*box, "1.0\nGemini\nno\nyes\n", "", {"/mnt/usb/tkboot/Gemini"});
        writeFile(box->path("/etc/tksim/release"), std::string(release) + "\n");
        // The length is given because the bytes begin with zeros, where a plain C string would
        // end. These 8 bytes are the 8 in the expected log line.
        writeFile(box->path("/mnt/usb/tkboot/Gemini/root/platform/kernel/bild"), std::string("\0\0\1\xB3logo", 8));
        tk::RunResult r = startBox(*box);
        ASSERT_TRUE(waitForFile(box->path("/mnt/usb/tkboot/Gemini/booted"))) << r.output << r.errors;
        const bool logo = readFile(box->path("/etc/tksim/video.log")).find("write /dev/video 8\n") != std::string::npos;
        EXPECT_EQ(logo, std::string(release) != "2.4.20") << release;
    }
}

}  // namespace
