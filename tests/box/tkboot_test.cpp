// The loader in a box root: the host build and the receiver's code under qemu-ppc -cpu 405
// draw the same screens byte for byte; a scripted remote drives the menu; pictures of the
// screens go to <build>/pictures/loader.
#include "box_root.h"
#include "framebuffer_png.h"
#include "loader_box.h"

#include "tkboot/canvas.h"
#include "tkboot/menu.h"
#include "tkboot/remote.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tkbox {
namespace {

// Writes one screen as a PNG from one byte per pixel plus the colour map, 720 by 576 with a line
// length of 720. A failed write is an EXPECT, so it fails the test but lets the remaining screens
// be drawn and compared.
void picture(const std::string& pixels, const std::string& cmap, const std::string& name)
{
    // Without TK_BINARY_DIR the pictures land in pictures/loader below the current folder.
    const char* build = std::getenv("TK_BINARY_DIR");
    const std::string folder = std::string(build ? build : ".") + "/pictures/loader";
    fs::create_directories(folder);
    EXPECT_TRUE(tktools::framebufferToPng(pixels, cmap, 720, 576, 720, folder + "/" + name + ".png")) << name;
}

// Counts the bytes that differ from value; three bytes 1, 1, 0 against 1 give 1. LoaderScreens
// uses it both ways: a high count shows that something was drawn, a count of 0 that one colour
// index fills the screen.
size_t countNot(const std::string& bytes, char value)
{
    size_t n = 0;
    for (char c : bytes)
        n += c != value;
    return n;
}

// What one run leaves in its box, read after the loader has ended. menu, scrolled and restored are
// copies of the screen taken during the run, final is the screen as the loader left it. They are
// plain strings and so outlive the box, which runMenu drops on return.
struct Screens {
    RunResult result;
    std::string menu, scrolled, restored, final, cmap, config, script;
};

// Seven entries: the menu, six downs (the last one scrolls), a pause and its end, OK.
Screens runMenu(Build build)
{
    // Each run gets its own box, so a config or /tmp/tkp left by the host build can't turn up in
    // the receiver's run and make the two look equal.
    BoxRoot box;
    LoaderSetup setup;
    // The flash image, four stick images and two disk images make the seven entries. Disk-Image is
    // given before Backup but is listed after it, so the sixth down lands on Disk-Image as the
    // last entry.
    setup.stickImages = {"Sat-Image", "Gemini.4", "Test=1", "Old{2}"};
    setup.diskImages = {"Disk-Image", "Backup"};
    // Each line holds a time and either a key code or "snap" with a name, which becomes the ending
    // of the copy's file name beside /dev/fb/0. 5c0f is down, 5c28 starts and ends the pause, 5c30
    // is OK. The snaps sit between the keys they depend on: "scrolled" at 800 follows the sixth
    // down at 700, and "restored" at 1600 follows the end of the pause at 1500.
    setup.keys =
        "100 snap menu\n"
        "200 5c0f\n300 5c0f\n400 5c0f\n500 5c0f\n600 5c0f\n700 5c0f\n"
        "800 snap scrolled\n"
        "900 5c28\n1500 5c28\n"
        "1600 snap restored\n"
        "1700 5c30\n";
    prepareLoaderBox(box, setup);
    Screens s;
    s.result = box.run(build, "tkboot");
    s.menu = box.read("/dev/fb/0.menu");
    s.scrolled = box.read("/dev/fb/0.scrolled");
    s.restored = box.read("/dev/fb/0.restored");
    s.final = box.read("/dev/fb/0");
    s.cmap = box.read("/dev/fb/0.cmap");
    s.config = box.read("/var/etc/tkboot.cfg");
    s.script = box.read("/tmp/tkp");
    return s;
}

TEST(LoaderScreens, BothBuildsDrawTheSameMenu)
{
    // The test compares the two builds, so one that can't run here skips it all; GTEST_SKIP
    // returns from the test body.
    for (Build b : {Build::Host, Build::ReceiverSim})
        if (auto why = BoxRoot::unavailable(b); !why.empty())
            GTEST_SKIP() << why;
    if (!fs::exists("/bin/busybox"))
        GTEST_SKIP() << "/bin/busybox is missing (package busybox-static)";

    const Screens host = runMenu(Build::Host);
    // The loader ends with 255 when an image is to be started through /tmp/tkp and with 0 when the
    // flash image goes on; the rows of kRuns show both. This is an ASSERT because the screens of a
    // failed run would say nothing.
    ASSERT_EQ(host.result.status, 255) << host.result.output;
    EXPECT_EQ(host.config, "1.0\nDisk-Image\nyes\nyes\n");
    // chroot looks up the command inside the new root, where ".." of the top folder is the top
    // folder itself, so ../go is the image's own /go.
    EXPECT_NE(host.script.find("chroot '/hdd/tkboot/Disk-Image' ../go\n"), std::string::npos) << host.script;
    // One byte per pixel makes 720 * 576 = 414720 bytes. The size is settled before the pixels are
    // counted and handed to picture.
    ASSERT_EQ(host.menu.size(), 720u * 576u);
    EXPECT_GT(countNot(host.menu, 1), 20000u);        // drawn on the black screen
    EXPECT_NE(host.scrolled, host.menu);
    EXPECT_EQ(host.restored, host.scrolled);          // the pause gives the screen back
    EXPECT_EQ(countNot(host.final, 0), 0u);           // released: all transparent
    ASSERT_EQ(host.cmap.size(), 2048u);

    picture(host.menu, host.cmap, "menu");
    picture(host.scrolled, host.cmap, "menu-scrolled");
    // A copy, since the canvas draws straight into these bytes and host.scrolled is needed
    // unchanged for the comparison with the receiver further down.
    std::string dissolving = host.scrolled;
    // The canvas points into the string, so dissolving must neither change its size nor go away
    // while c is in use. The const covers the canvas, not the pixels under it.
    const tkboot::Canvas c = tkboot::Canvas::over(reinterpret_cast<uint8_t*>(dissolving.data()),
                                                  static_cast<uint32_t>(dissolving.size()), 720, 720, 576);
    // The dissolve is cut at 24 to get a picture of it under way. The second call takes up at 24
    // and runs to 64, after which each pixel must be 0; a gap between the two ranges could leave
    // pixels standing.
    tkboot::dissolveSteps(c, 0, 24, nullptr);
    picture(dissolving, host.cmap, "menu-dissolving");
    tkboot::dissolveSteps(c, 24, 64, nullptr);
    EXPECT_EQ(countNot(dissolving, 0), 0u);
    tkboot::drawMissingGoScreen(c);
    picture(dissolving, host.cmap, "missing-go");
    // Drawn over the missing-go screen with no clearing in between, so the picture would also show
    // remains of the earlier screen.
    tkboot::drawIncompleteImageScreen(c, "Gemini.4");
    picture(dissolving, host.cmap, "incomplete-image");

    const Screens receiver = runMenu(Build::ReceiverSim);
    ASSERT_EQ(receiver.result.status, 255) << receiver.result.output;
    // Compared as a bool, because EXPECT_EQ would print both screens, 414720 bytes each, on a
    // mismatch. The shorter values below use EXPECT_EQ and do print.
    EXPECT_TRUE(receiver.menu == host.menu) << "menu differs";
    EXPECT_TRUE(receiver.scrolled == host.scrolled) << "scrolled menu differs";
    EXPECT_TRUE(receiver.restored == host.restored) << "screen after the pause differs";
    EXPECT_TRUE(receiver.final == host.final);
    EXPECT_EQ(receiver.cmap, host.cmap);
    EXPECT_EQ(receiver.config, host.config);
    EXPECT_EQ(receiver.script, host.script);
}

// One row of kRuns: a box to prepare, the arguments, and what must be found afterwards. setup is
// filled by position: stick images, disk images, config, keys and, where a row needs them, two
// flags for the screen and for the go file. A new field in the middle of LoaderSetup would shift
// the rows.
struct LoaderRun {
    // Also serves as the name of the test, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    LoaderSetup setup;
    std::vector<std::string> args;
    int status;
    const char* configAfter;   // nullptr: the file as it was
    const char* scriptHas;     // nullptr: no /tmp/tkp
    const char* outputHas = "";
    // Called after prepareLoaderBox and before the run, so a row can remove or replace what the
    // set-up laid down. It is a plain function pointer, which is why the lambdas in the table
    // capture nothing.
    void (*extra)(BoxRoot&) = nullptr;
};

// The lines are version, remembered image, menu and logo. An image that is gone turns into
// FlashImage but leaves the menu at "no", and "maybe" is written back as "yes"; a version line of
// "1.0\r" doesn't match, and both switches return to "yes". This string must stay above kRuns,
// whose first row copies it while the globals are built in their order of definition.
const std::string kCfg = "1.0\nGemini\nyes\nyes\n";

// Rows ending in 255 expect a piece of the switch script, rows ending in 0 expect no script. The
// time-out rows work by contrast: a digit at 5000 restarts the count, so down at 6500 and OK at
// 7000 still choose Sat; 5c20 at 5000 doesn't, so the same two keys come too late and the flash
// image starts. With a pause from 3000 to 4000, a key at 8000 is still in time. Changing the
// length of the time-out means choosing these numbers anew.
const LoaderRun kRuns[] = {
    {"TimeOutBootsThePreselectedImage", {{"Sat", "Gemini"}, {}, kCfg, ""}, {}, 255,
     "1.0\nGemini\nyes\nyes\n", "chroot '/mnt/usb/tkboot/Gemini' ../go\n"},
    {"NoConfigurationHighlightsTheFlashImage", {{"Sat"}, {}, "", ""}, {}, 0, "1.0\nFlashImage\nyes\nyes\n", nullptr},
    {"DigitRestartsTheTimeOut", {{"Sat"}, {}, "", "5000 5c01\n6500 5c0f\n7000 5c30\n"}, {}, 255,
     "1.0\nSat\nyes\nyes\n", "umount /hdd\n"},
    {"SwallowedKeyDoesNotRestartIt", {{"Sat"}, {}, "", "5000 5c20\n6500 5c0f\n7000 5c30\n"}, {}, 0,
     "1.0\nFlashImage\nyes\nyes\n", nullptr},
    {"PauseRestartsTheTimeOut", {{"Sat"}, {}, "", "3000 5c28\n4000 5c28\n8000 5c0f\n8500 5c30\n"}, {}, 255,
     "1.0\nSat\nyes\nyes\n", "chroot '/mnt/usb/tkboot/Sat' ../go\n"},
    {"UpAtTheTopAndDownAtTheEndDoNothing", {{"A"}, {"B"}, "", "100 5c0e\n200 5c0f\n300 5c0f\n400 5c0f\n500 5c30\n"}, {},
     255, "1.0\nB\nyes\nyes\n", "chroot '/hdd/tkboot/B' ../go\n"},
    {"SameNameOnBothDevicesPreselectsTheDisk", {{"Twin"}, {"Twin"}, "1.0\nTwin\nno\nyes\n", ""}, {}, 255,
     "1.0\nTwin\nno\nyes\n", "chroot '/hdd/tkboot/Twin' ../go\n"},
    {"MenuOffBootsTheRememberedStickImage", {{"Sat", "Gemini"}, {}, "1.0\nGemini\nno\nyes\n", ""}, {}, 255,
     "1.0\nGemini\nno\nyes\n", "umount /hdd\n"},
    {"MenuOffWithTheImageGoneBootsTheFlash", {{"Sat"}, {}, "1.0\nGemini\nno\nmaybe\n", ""}, {}, 0,
     "1.0\nFlashImage\nno\nyes\n", nullptr},
    {"CrLfConfigurationCountsAsAnotherVersion", {{"Gemini"}, {}, "1.0\r\nGemini\r\nno\r\nno\r\n", ""}, {}, 0,
     "1.0\nFlashImage\nyes\nyes\n", nullptr},
    {"MissingGoBootsTheFlash", {{"Sat"}, {}, "", "100 5c0f\n200 5c30\n", true, false}, {}, 0,
     "1.0\nFlashImage\nyes\nyes\n", nullptr},
    {"NoScreenBootsTheFlash", {{"Sat"}, {}, "1.0\nSat\nyes\nyes\n", "", false}, {}, 0, "1.0\nFlashImage\nyes\nyes\n",
     nullptr, "failed - open /dev/fb/0"},
    {"VersionArgumentTouchesNothing", {{"Sat"}, {}, "1.0\nSat\nno\nno\n", ""}, {"--version"}, 0, nullptr, nullptr,
     "TK menu version: 1.0\n"},
    {"OtherArgumentRunsNormally", {{"Sat"}, {}, "1.0\nSat\nno\nno\n", ""}, {"-x"}, 255, "1.0\nSat\nno\nno\n",
     "chroot '/mnt/usb/tkboot/Sat' ../go\n"},
    {"ScreenOfAnotherDepthBootsTheFlash", {{"Sat"}, {}, "1.0\nSat\nyes\nyes\n", ""}, {}, 0,
     "1.0\nFlashImage\nyes\nyes\n", nullptr, "",
     [](BoxRoot& b) {
         // The seventh number is the depth, 16 bits here where the menu draws one byte per pixel.
         // The row models a driver that holds on to this mode, so the loader has to give up on the
         // screen and start the flash image.
         b.write("/dev/fb/0.mode", "720 576 720 576 0 0 16 0 0\n");
         b.write("/dev/fb/0.keep", "");
     }},
    {"DriverKeepingASmallerModeStillShowsTheMenu", {{"Sat"}, {}, "", "100 5c0f\n200 5c30\n"}, {}, 255,
     "1.0\nSat\nyes\nyes\n", "chroot '/mnt/usb/tkboot/Sat' ../go\n", "",
     [](BoxRoot& b) {
         // Screen file and mode line must agree: 640 * 480 = 307200 bytes at 8 bits per pixel. The
         // smaller size alone is no reason to give up, so the keys still choose Sat.
         b.write("/dev/fb/0", std::string(640 * 480, '\0'));
         b.write("/dev/fb/0.mode", "640 480 640 480 0 0 8 0 0\n");
         b.write("/dev/fb/0.keep", "");
     }},
    // Listed in the shell's order: $(reboot), Sat, a b, it's.
    {"NamesWithBlanksQuotesAndSignsAreEntries", {{"$(reboot)", "a b", "it's", "Sat"}, {}, "",
     "100 5c0f\n200 5c0f\n300 5c0f\n400 5c0f\n500 5c30\n"}, {}, 255, "1.0\nit's\nyes\nyes\n",
     "chroot '/mnt/usb/tkboot/it'\\''s' ../go\n"},
    {"AControlCharacterMakesNoEntry", {{"esc\x1b", "Sat"}, {}, "1.0\nesc\x1b\nno\nyes\n", ""}, {}, 0,
     "1.0\nFlashImage\nno\nyes\n", nullptr},
    {"ANameLongerThanTheConfigurationHoldsMakesNoEntry",
     {{std::string(32, 'n'), "Sat"}, {}, "1.0\n" + std::string(32, 'n') + "\nno\nyes\n", ""}, {}, 0,
     "1.0\nFlashImage\nno\nyes\n", nullptr},
    // Before the hand-over: the chosen folder holds the shell go runs with and the image's
    // start script, else the flash image starts and the screen says why.
    {"AnEmptyImageFolderBootsTheFlash", {{"Sat"}, {}, "", "100 5c0f\n200 5c30\n"}, {}, 0,
     "1.0\nFlashImage\nyes\nyes\n", nullptr, "Image incomplete: /mnt/usb/tkboot/Sat\n",
     [](BoxRoot& b) {
         // The folder is emptied but put back, so its name can still be listed and chosen; the
         // refusal has to come from the look inside it.
         fs::remove_all(b.hostPath("/mnt/usb/tkboot/Sat"));
         b.makeFolder("/mnt/usb/tkboot/Sat");
     }},
    {"MenuOffWithAHalfUnpackedImageBootsTheFlash", {{"Sat", "Gemini"}, {}, "1.0\nGemini\nno\nyes\n", ""}, {}, 0,
     "1.0\nFlashImage\nno\nyes\n", nullptr, "Image incomplete: /mnt/usb/tkboot/Gemini\n",
     [](BoxRoot& b) { b.remove("/mnt/usb/tkboot/Gemini/etc/init.d/rcS"); }},
    {"AStartScriptThatCannotRunBootsTheFlash", {{}, {"Disk"}, "1.0\nDisk\nno\nyes\n", ""}, {}, 0,
     "1.0\nFlashImage\nno\nyes\n", nullptr, "Image incomplete: /hdd/tkboot/Disk\n",
     [](BoxRoot& b) { fs::permissions(b.hostPath("/hdd/tkboot/Disk/etc/init.d/rcS"), fs::perms(0644)); }},
    {"AShellLinkedOutOfTheImageBootsTheFlash", {{}, {"Disk"}, "1.0\nDisk\nno\nyes\n", ""}, {}, 0,
     "1.0\nFlashImage\nno\nyes\n", nullptr, "Image incomplete: /hdd/tkboot/Disk\n",
     [](BoxRoot& b) {
         // The box's own /bin/busybox is there; the image's is not.
         b.remove("/hdd/tkboot/Disk/bin/busybox");
         // create_symlink throws when the name is taken, so the old sh has to go first.
         b.remove("/hdd/tkboot/Disk/bin/sh");
         // The link text is absolute and counts from the image's root once chroot has run. There
         // /bin/busybox is the file removed above, so a check that followed the link from the
         // box's root would find the wrong shell.
         fs::create_symlink("/bin/busybox", b.hostPath("/hdd/tkboot/Disk/bin/sh"));
     }},
    {"AShellLinkedAbsolutelyInsideTheImageCounts", {{}, {"Disk"}, "1.0\nDisk\nno\nyes\n", ""}, {}, 255,
     "1.0\nDisk\nno\nyes\n", "chroot '/hdd/tkboot/Disk' ../go\n", "",
     [](BoxRoot& b) {
         b.remove("/hdd/tkboot/Disk/bin/sh");
         // Resolved from the image's root this is Disk/bin/busybox, which is still in place. The
         // ".." in the middle makes the loader walk the path step by step instead of just joining
         // strings.
         fs::create_symlink("/bin/../bin/busybox", b.hostPath("/hdd/tkboot/Disk/bin/sh"));
         // Has to come before rcS.real is written: through this link /sbin/rcS.real ends up as
         // bin/rcS.real. The start script is then reached over two links, rcS to /sbin/rcS.real
         // and sbin to bin.
         fs::create_symlink("bin", b.hostPath("/hdd/tkboot/Disk/sbin"));
         b.remove("/hdd/tkboot/Disk/etc/init.d/rcS");
         b.write("/hdd/tkboot/Disk/sbin/rcS.real", "#!/bin/sh\n");
         // Needed for the row to count as startable; the row with mode 0644 shows that a start
         // script without the execute right is refused.
         fs::permissions(b.hostPath("/hdd/tkboot/Disk/sbin/rcS.real"), fs::perms(0755));
         fs::create_symlink("/sbin/rcS.real", b.hostPath("/hdd/tkboot/Disk/etc/init.d/rcS"));
     }},
    {"ALinkLoopIsNoShell", {{}, {"Disk"}, "1.0\nDisk\nno\nyes\n", ""}, {}, 0, "1.0\nFlashImage\nno\nyes\n",
     nullptr, "Image incomplete: /hdd/tkboot/Disk\n",
     [](BoxRoot& b) {
         b.remove("/hdd/tkboot/Disk/bin/sh");
         // sh points to itself, so following it never reaches a file. The loader has to stop
         // following and report the image as incomplete instead of hanging.
         fs::create_symlink("sh", b.hostPath("/hdd/tkboot/Disk/bin/sh"));
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoaderRun. Without it a failing row would be printed as raw bytes of the struct.
void PrintTo(const LoaderRun& r, std::ostream* os) { *os << r.name; }

class LoaderRuns : public ::testing::TestWithParam<LoaderRun> {
};

// Runs one row on the host build: prepare the box, apply the row's own changes, run the loader,
// then check status, config, switch script and output.
TEST_P(LoaderRuns, EndAsExpected)
{
    const LoaderRun& r = GetParam();
    if (auto why = BoxRoot::unavailable(Build::Host); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    prepareLoaderBox(box, r.setup);
    if (r.extra)
        r.extra(box);
    // Read after extra and before the run, so that a row with nullptr in configAfter is held
    // against exactly the file the loader was given.
    const std::string before = box.read("/var/etc/tkboot.cfg");
    RunResult result = box.run(Build::Host, "tkboot", r.args);
    EXPECT_EQ(result.status, r.status) << result.output;
    EXPECT_EQ(box.read("/var/etc/tkboot.cfg"), r.configAfter ? r.configAfter : before);
    if (r.scriptHas)
        EXPECT_NE(box.read("/tmp/tkp").find(r.scriptHas), std::string::npos) << box.read("/tmp/tkp");
    else
        EXPECT_FALSE(box.exists("/tmp/tkp"));
    EXPECT_NE(result.output.find(r.outputHas), std::string::npos) << result.output;
    // These files must be gone whichever way the run ended, with an image or with the flash image.
    EXPECT_FALSE(box.exists("/tmp/rc0") || box.exists("/tmp/rc1") || box.exists("/tmp/rcf"));
}

INSTANTIATE_TEST_SUITE_P(Box, LoaderRuns, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Every name the menu lists reaches the commands of the switch script as it stands: the
// script runs with the commands it uses standing in as shell functions that log their
// arguments.
TEST(LoaderHandOver, EveryListedNameReachesTheSwitchScriptWhole)
{
    if (auto why = BoxRoot::unavailable(Build::Host); !why.empty())
        GTEST_SKIP() << why;
    // The text passes through C++, then the double quotes of eval, and comes out as cp() { printf
    // '%s|%s|%s|%s\n' cp "$1" "$2" "$3" >> /log; }. A log line is the command and three arguments,
    // with missing ones left blank. /tmp/tkp is sourced rather than run, as a new shell wouldn't
    // know the functions. Since rm is only logged too, the script stays there for the failure
    // messages.
    const char* stand_ins =
        "for c in cp chmod killall umount rm chroot; do\n"
        "  eval \"$c() { printf '%s|%s|%s|%s\\\\n' $c \\\"\\$1\\\" \\\"\\$2\\\" \\\"\\$3\\\" >> /log; }\"\n"
        "done\n"
        ". /tmp/tkp\n";
    // Each name would change under some step of shell parsing if it were left unquoted or badly
    // quoted: substitution, separators, wildcards, tilde, braces, blanks at the end, or a quote
    // that closes the script's own.
    for (const std::string name : {"it's", "a b", "$(touch ran)", "`touch ran`", "x;touch ran", "my_image",
                                   "-n", "a\\b", "\"q\"", "*", "~x", "{a,b}", "trailing ", "''"}) {
        SCOPED_TRACE(name);
        BoxRoot box;
        LoaderSetup setup;
        setup.stickImages = {name};
        // With the menu off the remembered image starts without any key, so the name also has to
        // survive the way through the config file.
        setup.config = "1.0\n" + name + "\nno\nno\n";
        prepareLoaderBox(box, setup);
        const RunResult r = box.run(Build::Host, "tkboot");
        ASSERT_EQ(r.status, 255) << r.output;
        EXPECT_EQ(box.read("/var/etc/tkboot.cfg"), setup.config);
        box.write("/stand-ins.sh", stand_ins);
        // Only the box's path goes through this machine's shell; the image name is read from
        // /tmp/tkp by the shell inside the box.
        const std::string command = "chroot " + box.hostPath("") + " /bin/sh /stand-ins.sh";
        ASSERT_EQ(std::system(command.c_str()), 0) << box.read("/tmp/tkp");
        const std::string folder = "/mnt/usb/tkboot/" + name;
        // The order matters as well as the words: go is copied in and made executable before the
        // processes are killed, the script removes itself, and chroot comes last because it hands
        // over to the image.
        EXPECT_EQ(box.read("/log"), "cp|/var/etc/tkboot.go|" + folder + "/go|\n"
                                    "chmod|755|" + folder + "/go|\n"
                                    "killall|-9|rcS|\nkillall|-9|init|\nkillall|-9|smbd|\n"
                                    "killall|-9|nmbd|\nkillall|-9|inetd|\n"
                                    "umount|/hdd||\n"
                                    "rm|-f|/tmp/tkp|\n"
                                    "chroot|" + folder + "|../go|\n")
            << box.read("/tmp/tkp");
        // A name carrying "touch ran" that was executed would leave this file, as the shell's
        // current folder is the top of the box.
        EXPECT_FALSE(box.exists("/ran"));
    }
}

// The video set-up at every start, and the logo of a chosen image fed to the decoder.
TEST(LoaderLogo, VideoRequestsInOrder)
{
    if (auto why = BoxRoot::unavailable(Build::Host); !why.empty())
        GTEST_SKIP() << why;
    const std::string setUp =
        "open /dev/dbox/saa0\nopen /dev/dvb/card0/video0\nrequest /dev/dbox/saa0 0x4 &1\n"
        "request /dev/dvb/card0/video0 0x80046f25 0\nrequest /dev/dbox/saa0 0x5 &1\n"
        "close /dev/dvb/card0/video0\nclose /dev/dbox/saa0\nopen /dev/dbox/avs0\n"
        "request /dev/dbox/avs0 0x1001 &0\nrequest /dev/dbox/avs0 0x1001 &1\nrequest /dev/dbox/avs0 0x1001 &2\n"
        "request /dev/dbox/avs0 0x1001 &3\nrequest /dev/dbox/avs0 0x1001 &4\nrequest /dev/dbox/avs0 0x1001 &5\n"
        "request /dev/dbox/avs0 0x1001 &6\nrequest /dev/dbox/avs0 0x1001 &7\nrequest /dev/dbox/avs0 0x1009 &2\n"
        "close /dev/dbox/avs0\n";
    // The trace expected on top of setUp when a logo is shown: the whole file in one write, the
    // same again, then 128 bytes. For an empty file, logo(0) still expects two writes of 0 and the
    // 128.
    auto logo = [](size_t n) {
        return "open /dev/video\nopen /dev/dvb/card0/video0\nrequest /dev/dvb/card0/video0 0x80046f19 1\n"
               "request /dev/dvb/card0/video0 0x20006f22 0\nrequest /dev/dvb/card0/video0 0x20006f16 0\n"
               "write /dev/video " + std::to_string(n) + "\nwrite /dev/video " + std::to_string(n) +
               "\nwrite /dev/video 128\nrequest /dev/video 0x80046f02 0\n"
               "request /dev/dvb/card0/video0 0x80046f1a 0\nrequest /dev/video 0x80046f02 1\n"
               "close /dev/dvb/card0/video0\nclose /dev/video\n";
    };
    // The length is given because the bytes start with a zero, at which a plain C string would
    // end.
    const std::string still = std::string("\x00\x00\x01\xB3", 4) + patternBytes(70000, 5);
    const struct {
        const char* name;
        std::string bild;   // empty name: no file
        bool hasFile;
        const char* config;
        const char* keys;
        std::string trace;
        char kind = 'f';    // 'f' a file, 'p' a FIFO, 'd' a folder
    } cases[] = {
        {"FIFO as logo", "", true, "1.0\nSat\nyes\nyes\n", "100 5c30\n", setUp, 'p'},
        {"folder as logo", "", true, "1.0\nSat\nyes\nyes\n", "100 5c30\n", setUp, 'd'},
        {"logo shown", still, true, "1.0\nSat\nyes\nyes\n", "100 5c30\n", setUp + logo(still.size())},
        {"zero-byte logo", "", true, "1.0\nSat\nyes\nyes\n", "100 5c30\n", setUp + logo(0)},
        {"no logo file", "", false, "1.0\nSat\nyes\nyes\n", "100 5c30\n", setUp},
        {"logo off", still, true, "1.0\nSat\nyes\nno\n", "100 5c30\n", setUp},
        {"boot without logo", still, true, "1.0\nSat\nyes\nyes\n", "100 5c55\n", setUp},
        {"flash image", still, true, "1.0\nFlashImage\nyes\nyes\n", "100 5c30\n", setUp},
    };
    for (const auto& c : cases) {
        BoxRoot box;
        LoaderSetup setup;
        setup.stickImages = {"Sat"};
        setup.config = c.config;
        setup.keys = c.keys;
        prepareLoaderBox(box, setup);
        const std::string bild = "/mnt/usb/tkboot/Sat/root/platform/kernel/bild";
        if (c.hasFile && c.kind == 'f')
            box.write(bild, c.bild);
        if (c.kind == 'd')
            box.makeFolder(bild);
        if (c.kind == 'p') {
            // mkfifo makes no parent folders, so the path up to the last slash is created first.
            box.makeFolder(bild.substr(0, bild.rfind('/')));
            ASSERT_EQ(::mkfifo(box.hostPath(bild).c_str(), 0644), 0);
        }
        // A loader that waits for a writer is ended after 20 seconds.
        RunResult r = box.start(Build::Host, "tkboot").finish(20);
        EXPECT_EQ(r.status, std::string(c.config).find("FlashImage") != std::string::npos ? 0 : 255)
            << c.name << "\n" << r.output;
        EXPECT_EQ(box.read("/etc/tksim/video.log"), c.trace) << c.name << "\n" << r.output;
        // A trace longer than setUp means a logo was expected. The trace holds just the lengths,
        // so the bytes that reached the device are compared here.
        if (c.trace.size() > setUp.size()) {
            EXPECT_EQ(box.read("/dev/video"), c.bild + c.bild + std::string(128, '\0')) << c.name;
        }
    }
}

// The start script in an image's root: devfs, every loaded module but fb removed when the
// image has modules for the running kernel, then the image's own start script. The
// system's commands stand in as shell functions that log.
TEST(LoaderStartScript, RemovesModulesAndStartsTheImage)
{
    if (auto why = BoxRoot::unavailable(Build::Host); !why.empty())
        GTEST_SKIP() << why;
    // go is sourced so that it sees these functions. The wait holds the shell until the image's
    // start script, which go puts in the background, has written /started.
    const char* boot =
        "uname() { echo 2.4.21; }\n"
        "mount() { echo \"mount $*\" >> /log; }\n"
        "lsmod() { printf 'fb 1 0\\ndvb 2 1\\navs 3 0\\n'; }\n"
        "rmmod() { echo \"rmmod $*\" >> /log; }\n"
        ". /go\n"
        "wait\n";
    for (bool modules : {true, false}) {
        BoxRoot box;
        prepareLoaderBox(box, LoaderSetup{});
        fs::copy_file(std::string(TK_SOURCE_DIR_BOX) + "/tkboot/go", box.hostPath("/go"));
        box.write("/etc/init.d/rcS", "#!/bin/sh\necho started > /started\n");
        fs::permissions(box.hostPath("/etc/init.d/rcS"), fs::perms(0755));
        // The folder is named after what the uname function above prints; without it the script
        // must leave the loaded modules alone.
        if (modules)
            box.makeFolder("/lib/modules/2.4.21");
        box.write("/boot.sh", boot);
        box.write("/dev/null", "");  // devfs would bring it; the shell opens it for "&"
        const std::string command = "chroot " + box.hostPath("") + " /bin/sh /boot.sh";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // lsmod lists fb, dvb and avs; fb has to stay, so just dvb and avs are removed, in the
        // listed order.
        EXPECT_EQ(box.read("/log"), modules ? "mount -t devfs dev /dev\nrmmod dvb\nrmmod avs\n"
                                            : "mount -t devfs dev /dev\n");
        EXPECT_EQ(box.read("/started"), "started\n");
        EXPECT_FALSE(box.exists("/tmp/mod"));
    }
}

}  // namespace
}  // namespace tkbox
