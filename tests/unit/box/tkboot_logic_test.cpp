// The loader's decisions: remote codes, menu movement, configuration file, image names,
// listings and the image switch script.
#include "tkboot/config.h"
#include "tkboot/discovery.h"
#include "tkboot/handover.h"
#include "tkboot/menu.h"
#include "tkboot/remote.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tkboot {
namespace {

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/tk-loader-XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const std::string& name, const std::string& bytes) const
    {
        std::string p = path_ + "/" + name;
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream f(path_ + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

uint16_t native(uint16_t code) { return code; }

TEST(LoaderRemote, CodesToKeys)
{
    const struct {
        uint16_t code;
        uint8_t key;
    } codes[] = {
        {0x5C0E, kKeyUp},      {0x5C0F, kKeyDown},  {0x5C30, kKeyOk},       {0x5C55, kKeyNoLogo},
        {0x5C28, kKeyPause},   {0x5C20, kKeySwallowed}, {0x5C00, 0x00},     {0x5C09, 0x09},
        {0x5C0C, 0x10},        {0x5C82, 0x17},      {0x5C53, 0x53},         {0x5C0A, kKeyNoCode},
        {0x5C83, kKeyNoCode},  {0x5CFF, kKeyNoCode}, {0x5C31, kKeyNoCode},
        {0x000E, kKeyOk},      {0x00CE, kKeyOk},    {0x1234, 0x34},         {0xFF7F, 0x3F},
    };
    for (const auto& c : codes)
        EXPECT_EQ(keyOfCode(c.code), c.key) << std::hex << c.code;
}

TEST(LoaderRemote, LastCodeOfARead)
{
    const struct {
        std::vector<uint16_t> codes;
        int extraByte;
        uint8_t key;
    } reads[] = {
        {{0x5C0E, 0x5C30}, 0, kKeyOk},         // OK while up is held: the last code counts
        {{0x5C30, 0x5C0E}, 0, kKeyUp},
        {{0x5C0F, 0x5C0F, 0x5C20}, 0, kKeySwallowed},
        {{0x5C30}, 1, kKeyOk},                 // a half code at the end is no code
        {{}, 1, kKeyNoCode},
        {{}, 0, kKeyNoCode},
    };
    for (const auto& r : reads) {
        std::vector<uint8_t> bytes;
        for (uint16_t c : r.codes) {
            uint16_t n = native(c);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&n);
            bytes.insert(bytes.end(), p, p + 2);
        }
        for (int i = 0; i < r.extraByte; ++i)
            bytes.push_back(0x5C);
        EXPECT_EQ(keyOfRead(bytes.data(), static_cast<int32_t>(bytes.size())), r.key) << bytes.size();
    }
}

TEST(LoaderRemote, DissolveOrderIsAPermutation)
{
    bool seen[64] = {};
    for (uint8_t n : kDissolveOrder) {
        ASSERT_LT(n, 64);
        EXPECT_FALSE(seen[n]) << int(n);
        seen[n] = true;
    }
}

TEST(LoaderMenu, StartingPositions)
{
    const struct {
        int last, preselected, top, row;
    } cases[] = {{0, 0, 0, 0}, {5, 5, 0, 5}, {6, 6, 1, 5}, {10, 8, 3, 5}, {10, 3, 0, 3}};
    for (const auto& c : cases) {
        MenuState s = initialMenuState(c.last, c.preselected);
        EXPECT_EQ(s.top, c.top) << c.last << " " << c.preselected;
        EXPECT_EQ(s.row, c.row) << c.last << " " << c.preselected;
    }
}

TEST(LoaderMenu, MovesAndScrollsWithoutWrapping)
{
    // Only the flash entry: nothing moves.
    MenuState one;
    EXPECT_FALSE(menuDown(one, 0));
    EXPECT_FALSE(menuUp(one));
    EXPECT_EQ(one.row, 0);

    // Six entries: the highlight walks to row 5 and stays there.
    MenuState six;
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(menuDown(six, 5));
    EXPECT_EQ(six.top + six.row, 5);
    EXPECT_EQ(six.top, 0);

    // Seven entries: the seventh scrolls the list by one; up at the top scrolls back.
    MenuState seven;
    for (int i = 0; i < 5; ++i)
        menuDown(seven, 6);
    EXPECT_TRUE(menuDown(seven, 6));
    EXPECT_EQ(seven.top, 1);
    EXPECT_EQ(seven.row, 5);
    EXPECT_FALSE(menuDown(seven, 6));
    EXPECT_EQ(seven.top + seven.row, 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(menuUp(seven));
    EXPECT_TRUE(menuUp(seven));
    EXPECT_EQ(seven.top, 0);
    EXPECT_EQ(seven.row, 0);
    EXPECT_FALSE(menuUp(seven));
}

TEST(LoaderConfig, ReadsTheFourLines)
{
    const struct {
        const char* name;
        const char* bytes;  // nullptr: no file
        const char* version;
        const char* image;
        bool menuOff, logoOff;
    } cases[] = {
        {"missing", nullptr, "1.0", "FlashImage", false, false},
        {"empty", "", "1.0", "FlashImage", false, false},
        {"plain", "1.0\nSat-Image\nyes\nyes\n", "1.0", "Sat-Image", false, false},
        {"menu off", "1.0\nSat-Image\nno\nyes\n", "1.0", "Sat-Image", true, false},
        {"logo off", "1.0\nSat-Image\nyes\nno\n", "1.0", "Sat-Image", false, true},
        {"CR LF", "1.0\r\nSat-Image\r\nno\r\nno\r\n", "1.0", "FlashImage", false, false},
        {"another version", "1.1\nSat-Image\nno\nno\n", "1.0", "FlashImage", false, false},
        {"two lines", "1.0\nSat-Image\n", "1.0", "Sat-Image", false, false},
        {"no last LF", "1.0\nA\nno\nno", "1.0", "A", true, true},
        {"line 3 No", "1.0\nA\nNo\nno \n", "1.0", "A", false, false},
        {"tab ends a line", "1.0\tx\nA\tB\nno\tz\nyes\n", "1.0", "A", true, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = c.bytes ? dir.file("tkboot.cfg", c.bytes) : dir.path() + "/tkboot.cfg";
        LoaderConfig cfg = readConfig(path.c_str());
        EXPECT_STREQ(cfg.version, c.version) << c.name;
        EXPECT_STREQ(cfg.name, c.image) << c.name;
        EXPECT_EQ(cfg.menuOff, c.menuOff) << c.name;
        EXPECT_EQ(cfg.logoOff, c.logoOff) << c.name;
    }
}

TEST(LoaderConfig, LongLineIsReadAsTheFollowingLine)
{
    TempDir dir;
    std::string path = dir.file("tkboot.cfg", "1.0\n" + std::string(127, 'n') + "no\nyes\n");
    LoaderConfig cfg = readConfig(path.c_str());
    EXPECT_EQ(std::string(cfg.name), std::string(127, 'n'));
    EXPECT_TRUE(cfg.menuOff);  // the rest of line 2 is read as line 3
}

TEST(LoaderConfig, WrittenBackAsFourLines)
{
    TempDir dir;
    LoaderConfig cfg = readConfig((dir.path() + "/none").c_str());
    std::string path = dir.path() + "/tkboot.cfg";
    ASSERT_TRUE(writeConfig(path.c_str(), cfg));
    EXPECT_EQ(dir.read("tkboot.cfg"), "1.0\nFlashImage\nyes\nyes\n");
    cfg.menuOff = true;
    std::strcpy(cfg.name, "Sat-Image");
    ASSERT_TRUE(writeConfig(path.c_str(), cfg));
    EXPECT_EQ(dir.read("tkboot.cfg"), "1.0\nSat-Image\nno\nyes\n");
    EXPECT_FALSE(writeConfig((dir.path() + "/no/such/folder/cfg").c_str(), cfg));
}

TEST(LoaderImages, EveryFolderNameTheConfigurationCanHold)
{
    const struct {
        const char* name;
        bool listed;
    } names[] = {
        {"Sat-Image", true}, {"a.b=c{d}", true}, {"\xc3\xa4rger", true}, {"x", true}, {"...", true},
        {"1234567890123456789012345678901", true}, {"12345678901234567890123456789012", false},
        {"two words", true}, {"it's", true}, {"$(reboot)", true}, {"a;b", true}, {"a|b", true}, {"a`b`", true},
        {"a\\b", true}, {"my_image", true}, {"a&b", true}, {"a\"b", true}, {"a*", true}, {"~a", true},
        {" lead", true}, {"-n", true}, {"''", true},
        {"", false}, {".", false}, {"..", false}, {"a/b", false}, {"a\x7f", false}, {"a\tb", false},
        {"a\rb", false}, {"a\x1b[2J", false}, {"\x01", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(isListableImageName(n.name), n.listed) << n.name;
}

TEST(LoaderImages, FlashEntry)
{
    const struct {
        const char* release;
        const char* text;
        bool skipLogo;
    } cases[] = {
        {"2.4.21", "FlashImage - 2.4.21", false},
        {"2.4.20", "FlashImage - 2.4.20", true},
        {"2.4.20-dm", "FlashImage - 2.4.20-dm", false},
        {"2.4.21-very-long-release-name", "FlashImage - 2.4.21-very-long-r", false},
        {nullptr, "FlashImage", false},
    };
    for (const auto& c : cases) {
        EntryTable t;
        EXPECT_EQ(setFlashEntry(t, c.release), c.skipLogo);
        EXPECT_STREQ(t.text[0], c.text);
    }
}

TEST(LoaderImages, ListingBecomesEntries)
{
    TempDir dir;
    const std::string n31(31, 'n'), n32(32, 'm'), n200(200, 'k');
    for (const std::string& folder : {std::string("Sat-Image"), std::string("Other"), n31, n32, n200.substr(0, 200),
                                      std::string("my_image"), std::string("FlashImage")})
        fs::create_directories(dir.path() + "/tkboot/" + folder);
    dir.file("tkboot/plain-file", "x");
    const std::string listing = "Sat-Image\nplain-file\nmy_image\n" + n31 + "\n" + n32 + "\n" + n200 +
                                "\nmissing\n.\n..\nOther\r\nOther\nFlashImage\nSat-Image";
    dir.file("listing", listing);
    int fd = ::open((dir.path() + "/listing").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EntryTable t;
    addListedImages(t, fd, (dir.path() + "/tkboot").c_str(), "Sat-Image");
    ::close(fd);
    const std::vector<std::string> expected = {"Sat-Image", "my_image", n31, "Other", "FlashImage", "Sat-Image"};
    ASSERT_EQ(t.last, static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(t.text[i + 1], expected[i]) << i;
    EXPECT_EQ(t.preselected, 6);  // the last entry of the remembered name
}

TEST(LoaderImages, TableNeverOverflows)
{
    TempDir dir;
    std::string listing;
    for (int i = 0; i < 150; ++i) {
        std::string name = "img" + std::to_string(i);
        fs::create_directories(dir.path() + "/tkboot/" + name);
        listing += name + "\n";
    }
    dir.file("listing", listing);
    int fd = ::open((dir.path() + "/listing").c_str(), O_RDONLY);
    EntryTable t;
    addListedImages(t, fd, (dir.path() + "/tkboot").c_str(), "img140");
    ::close(fd);
    EXPECT_EQ(t.last, kMaxEntries - 1);
    EXPECT_STREQ(t.text[kMaxEntries - 1], "img97");
    EXPECT_EQ(t.preselected, 0);
}

TEST(LoaderHandOver, SwitchScriptForStickAndDisk)
{
    char out[1024];
    switchScript(out, sizeof out, "/mnt/usb/tkboot/Sat-Image", true);
    EXPECT_STREQ(out,
                 "#!/bin/sh\n"
                 "\n"
                 "cp /var/etc/tkboot.go '/mnt/usb/tkboot/Sat-Image/go'\n"
                 "chmod 755 '/mnt/usb/tkboot/Sat-Image/go'\n"
                 "killall -9 rcS\n"
                 "killall -9 init\n"
                 "killall -9 smbd\n"
                 "killall -9 nmbd\n"
                 "killall -9 inetd\n"
                 "umount /hdd\n"
                 "rm -f /tmp/tkp\n"
                 "chroot '/mnt/usb/tkboot/Sat-Image' ../go\n");
    switchScript(out, sizeof out, "/hdd/tkboot/Disk.Image", false);
    EXPECT_STREQ(out,
                 "#!/bin/sh\n"
                 "\n"
                 "cp /var/etc/tkboot.go '/hdd/tkboot/Disk.Image/go'\n"
                 "chmod 755 '/hdd/tkboot/Disk.Image/go'\n"
                 "killall -9 rcS\n"
                 "killall -9 init\n"
                 "killall -9 smbd\n"
                 "killall -9 nmbd\n"
                 "killall -9 inetd\n"
                 "rm -f /tmp/tkp\n"
                 "chroot '/hdd/tkboot/Disk.Image' ../go\n");
    switchScript(out, 100, "/hdd/tkboot/Disk.Image", false);
    EXPECT_STREQ(out, "");  // never a script cut short
    // A quote inside a name ends the quoting, stands escaped and starts it again.
    switchScript(out, sizeof out, "/hdd/tkboot/it's", false);
    EXPECT_NE(std::string(out).find("chroot '/hdd/tkboot/it'\\''s' ../go\n"), std::string::npos) << out;
    // The longest name of quotes only still fits.
    const std::string quotes = "/hdd/tkboot/" + std::string(31, '\'');
    switchScript(out, sizeof out, quotes.c_str(), false);
    EXPECT_NE(std::string(out).find("' ../go\n"), std::string::npos) << out;
}

TEST(LoaderHandOver, ImageFolderByDevice)
{
    EntryTable t;
    t.last = 3;
    t.firstHdd = 3;
    std::strcpy(t.text[1], "A");
    std::strcpy(t.text[2], "B");
    std::strcpy(t.text[3], "A");
    char out[128];
    imageFolderOf(t, 2, out, sizeof out);
    EXPECT_STREQ(out, "/mnt/usb/tkboot/B");
    imageFolderOf(t, 3, out, sizeof out);
    EXPECT_STREQ(out, "/hdd/tkboot/A");
}

}  // namespace
}  // namespace tkboot
