// Carrying the running system's settings into an image folder on the simulated receiver,
// then the image's first start: the merge program, run inside the image folder, merges the
// listed keys and removes itself and its files.
#include "fakebox/fakebox.h"
#include "program_under_test.h"

#include "multiboot/carry_over.h"
#include "multiboot/multiboot_view.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tk::multiboot {
namespace {

// The page as far as the carry-over needs it: its messages.
class RecordingView : public MultibootView {
public:
    int MyDlg(const QString& msg, int, int, int, unsigned) override
    {
        messages << msg;
        return 1;
    }
    QString GetStr(int index) const override { return QStringLiteral("text-%1").arg(index); }
    void resetPage() override {}
    void hideWaitWindow() override {}
    void setFlashEntry(const QString&) override {}
    void showDevice(Device, Lamp, const QString&) override {}
    void addImages(const QStringList&) override {}
    void setImageCount(Device, const QString&) override {}
    void repaintLists() override {}
    QStringList messages;
};

const std::string kImage = "/hdd/tkboot/New-Image";

class CarryOverE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        TK_REQUIRE_FAKEBOX();
        box = FakeBox::up();
        folder = std::make_unique<ProgramFolder>(dir.path());
        program = std::make_unique<ProgramUnderTest>(*folder, box->address(), "root", "quilpane");
        // The image as the unpack script leaves it: its own configuration and start script,
        // and a shell for the merge program's commands.
        write(kImage + "/var/tuxbox/config/enigma/config", "u:/elitedvb/network/ip=10.9.9.9\ni:/image/own=1\n");
        write(kImage + "/var/etc/.keep", "");
        write(kImage + "/etc/init.d/rcS",
              "#!/bin/sh\r\nmount -t jffs2 /dev/mtdblock/1 /var\r\n/var/etc/init\r\n");
        std::filesystem::create_directories(box->path(kImage + "/bin"));
        std::filesystem::copy_file("/bin/busybox", box->path(kImage + "/bin/busybox"));
        for (const char* tool : {"sh", "cp", "rm"})
            std::filesystem::create_symlink("busybox", box->path(kImage + "/bin/" + tool));
        // The simulated box's FTP user is not root, as the receiver's is: it owns the image.
        ASSERT_EQ(::lchown(box->path("/hdd/tkboot").c_str(), 2001, 2001), 0);
        for (const auto& e : std::filesystem::recursive_directory_iterator(box->path("/hdd/tkboot")))
            ASSERT_EQ(::lchown(e.path().c_str(), 2001, 2001), 0) << e.path();
        // The running system's settings.
        write("/var/tuxbox/config/enigma/config", "u:/elitedvb/network/ip=192.168.7.7\ni:/running/only=2\n");
        write("/var/tuxbox/config/enigma/services", "my services\n");
        write("/var/etc/satellites.xml", "<satellites/>\n");
    }
    void write(const std::string& boxPath, const std::string& bytes)
    {
        std::filesystem::create_directories(box->path(boxPath).parent_path());
        std::ofstream(box->path(boxPath), std::ios::binary) << bytes;
    }
    std::string read(const std::string& boxPath)
    {
        std::ifstream f(box->path(boxPath), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    BoxConnection& connection() { return program->connection(); }

    QTemporaryDir dir;
    ScriptedPeople people;
    std::unique_ptr<FakeBox> box;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ProgramUnderTest> program;
    RecordingView view;
};

TEST_F(CarryOverE2E, SettingsReachTheImageAndMergeAtItsFirstStart)
{
    const QString image = QString::fromStdString(kImage);
    ASSERT_TRUE(connection().TempDirAndConnect(0));
    EXPECT_TRUE(SmartCopyCheck(connection(), view));
    PatchImageRcS(connection(), image, true, true, false);
    CopySettingsToImage(connection(), image);
    connection().TempDirAndConnect(1);

    EXPECT_EQ(read(kImage + "/etc/init.d/rcS"), "#!/bin/sh\n# Line removed by Tunerkeeper Ovix\n"
                                                 "[ -f /bin/CJ_merge ] && /bin/CJ_merge\n/var/etc/init\n");
    EXPECT_EQ(read(kImage + "/bin/CJ_old"), read("/var/tuxbox/config/enigma/config"));
    EXPECT_EQ(read(kImage + "/bin/CJ_/services"), "my services\n");
    EXPECT_EQ(read(kImage + "/bin/CJ_/satellites.xml"), "<satellites/>\n");
    EXPECT_FALSE(std::filesystem::exists(box->path(kImage + "/bin/CJ_/config")));

    // The image's first start runs the hook line inside the image's root.
    auto r = box->run("chroot " + kImage + " /bin/sh -c '[ -f /bin/CJ_merge ] && /bin/CJ_merge'");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read(kImage + "/var/tuxbox/config/enigma/config"), "i:/image/own=1\nu:/elitedvb/network/ip=192.168.7.7\n");
    EXPECT_EQ(read(kImage + "/var/tuxbox/config/enigma/services"), "my services\n");
    EXPECT_EQ(read(kImage + "/var/etc/satellites.xml"), "<satellites/>\n");
    for (const char* gone : {"/bin/CJ_merge", "/bin/CJ_data", "/bin/CJ_old", "/bin/CJ_"})
        EXPECT_FALSE(std::filesystem::exists(box->path(kImage + gone))) << gone;
    EXPECT_TRUE(view.messages.isEmpty());
}

TEST_F(CarryOverE2E, UnreadableSettingsAreToldAndSwitchTheCarryOverOff)
{
    std::filesystem::remove(box->path("/var/tuxbox/config/enigma/config"));
    ASSERT_TRUE(connection().TempDirAndConnect(0));
    EXPECT_FALSE(SmartCopyCheck(connection(), view));
    connection().TempDirAndConnect(1);
    EXPECT_EQ(view.messages, QStringList{"text-235\rtext-236\rtext-237\r"});
}

} // namespace
} // namespace tk::multiboot
