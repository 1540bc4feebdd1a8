// The multiboot scan, the loader's installation and its removal, from the buttons to the
// messages, against the simulated receiver with its USB stick and hard disk.
#include "core/box_bytes.h"
#include "fakebox/fakebox.h"
#include "modal_answers.h"
#include "page_probe.h"
#include "program_under_test.h"

#include "multiboot/image_backup_rules.h"
#include "multiboot/image_dialogs.h"
#include "multiboot/multiboot_page.h"
#include "shell/controls.h"
#include "shell/device_form.h"
#include "restart/box_restart.h"
#include "shell/wait_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tk::multiboot {
namespace {

// Owner of each file that put() plants. Giving a file to another uid is a privileged call, so the
// tests must run with that right.
constexpr uid_t kFtpUid = 2001;
// Lamp colour of a device the scan found mounted; a missing device, or a scan that ends at a
// declined install, leaves the lamp Qt::red.
const QColor kGreen(0, 255, 0);
// The configuration of a fresh installation: the version, the default image's name, then two
// yes/no settings that a scan carries over unchanged.
const QByteArray kDefaults = "1.0\nFlashImage\nyes\nyes\n";

// An unreadable resource gives an empty array instead of a failure, so a test that compares
// against one should first check that it has content.
QByteArray resource(const char* name)
{
    QFile f(QStringLiteral(":/box/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MultibootE2E : public ::testing::Test {
protected:
    // The box has to be up first, since the program is built with its address. The temporary
    // directory stays the same across several starts in one test. Nothing is scanned yet, so files
    // can still be planted before scan().
    void start(const FakeBox::Options& options = {})
    {
        box = FakeBox::up(options);
        folder = std::make_unique<ProgramFolder>(dir.path());
        program = std::make_unique<ProgramUnderTest>(*folder, box->address(), options.user, options.password);
        page = attachMultibootPage(program->form());
    }

    // A file of the box as the box's firmware made it (its FTP user may replace it).
    void put(const std::string& boxPath, const QByteArray& bytes, mode_t mode = 0644)
    {
        const std::filesystem::path p = box->path(boxPath);
        std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.constData(), bytes.size());
        ASSERT_EQ(chmod(p.c_str(), mode), 0) << boxPath;
        ASSERT_EQ(chown(p.c_str(), kFtpUid, kFtpUid), 0) << boxPath;
    }
    QByteArray get(const std::string& boxPath) const
    {
        std::ifstream f(box->path(boxPath), std::ios::binary);
        return f ? QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(f), {})) : QByteArray();
    }
    bool exists(const std::string& boxPath) const { return std::filesystem::exists(box->path(boxPath)); }
    mode_t modeOf(const std::string& boxPath) const
    {
        struct stat st {};
        return stat(box->path(boxPath).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // A loader as big as the shipped one, with its configuration.
    void putLoader(const QByteArray& cfg, qsizetype loaderSize = 42312)
    {
        put("/var/etc/tkboot", QByteArray(loaderSize, 'L'), 0755);
        if (!cfg.isNull())
            put("/var/etc/tkboot.cfg", cfg);
    }
    // The files of a box folder with their bytes.
    std::map<std::string, QByteArray> filesIn(const std::string& boxFolder) const
    {
        std::map<std::string, QByteArray> files;
        for (const auto& e : std::filesystem::directory_iterator(box->path(boxFolder)))
            if (e.is_regular_file())
                files[e.path().filename().string()] = get(boxFolder + "/" + e.path().filename().string());
        return files;
    }
    // The box's /tmp holds nothing of the operation and nothing is mounted at /tmp/jf.
    void expectBoxClean() const
    {
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(box->path("/tmp")))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{});
        EXPECT_EQ(box->run("df").output.find("/tmp/jf"), std::string::npos);
    }
    QStringList messages() const { return messagesOf(people); }
    QStringList imageList() const { return entriesOf(*form().LB_img); }
    TForm1& form() const { return program->form(); }
    // A box with images on both devices, scanned.
    void startScanned(const std::string& running = {}, const QByteArray& cfg = "1.0\nbeta\nyes\nyes\n")
    {
        FakeBox::Options o;
        o.usbFreeKb = 40000;
        o.usbImages = {"stick"};
        o.hddFreeKb = 60000;
        o.hddImages = {"alpha", "beta"};
        o.runningImage = running;
        start(o);
        attachBoxRestart(form());
        putLoader(cfg);
        scan();
        ASSERT_EQ(imageList(), (QStringList{"stick", "alpha", "beta"}));
        people.asked.clear();
    }
    void scan() { form().SB_Multiboot->click(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // program goes before its folder, the box it talks to, the scripted people and the directory.
    QTemporaryDir dir;
    ScriptedPeople people;
    std::unique_ptr<FakeBox> box;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ProgramUnderTest> program;
    // A plain pointer that start() sets anew for each program.
    MultibootPage* page = nullptr;
};

// Used share as the space reporter computes it.
QString usedShare(const std::filesystem::path& mountPoint)
{
    // If the call fails the result is a null string, and the label comparison in the test then
    // fails as well.
    struct statvfs s {};
    if (statvfs(mountPoint.c_str(), &s) != 0)
        return {};
    // Blocks reserved for root are free but not available, so they count in neither part. With
    // 1000 blocks, 400 free and 340 available, used is 600 and all is 940.
    const unsigned long long used = s.f_blocks - s.f_bfree, all = used + s.f_bavail;
    // Adding half the divisor rounds to the nearest percent: (60000 + 470) / 940 gives 64, where
    // plain division would give 63. An empty file system yields 0 instead of dividing by zero.
    return QString::number(all ? (used * 100 + all / 2) / all : 0) + u'%';
}

// The name "twin" exists on both devices, and the configuration names it as default, so the test
// fixes which of two equal names wins. It also follows the selection in the list to the buttons
// and device marks.
TEST_F(MultibootE2E, ScanListsTheImagesOfBothDevicesWithTheRunningAndTheDefaultImage)
{
    TK_REQUIRE_FAKEBOX();
    FakeBox::Options o;
    o.usbFreeKb = 50000;
    o.usbImages = {"stick-one", "twin"};
    o.hddFreeKb = 120000;
    o.hddImages = {"alpha", "twin", "under_score"};
    o.runningImage = "stick-one";
    start(o);
    putLoader("1.0\ntwin\nno\nyes\n");

    scan();

    EXPECT_EQ(messages(), QStringList{});
    ASSERT_EQ(form().LB_inflash->count(), 1);
    EXPECT_EQ(form().LB_inflash->item(0)->text(), QStringLiteral("FlashImage (2.4.21)"));
    EXPECT_EQ(imageList(), (QStringList{"stick-one", "twin", "alpha", "twin", "under_score"}));
    // State indices start with the flash entry as 0, then run through the stick and the disk:
    // stick-one 1, twin 2, alpha 3, twin 4, under_score 5.
    const MultibootState& s = page->state();
    EXPECT_EQ(s.UsbImageCount, 2);
    EXPECT_EQ(s.BootIndex, 4); // the disk's twin: the later of the two
    EXPECT_EQ(s.ActiveIndex, 1);
    EXPECT_TRUE(s.UsbMounted && s.HddMounted);
    EXPECT_EQ(s.UsbFree, QStringLiteral("50000"));
    EXPECT_EQ(s.HddFree, QStringLiteral("120000"));
    EXPECT_EQ(form().USBlabel->text(), "50000 free\n" + usedShare(box->path("/mnt/usb")) + " used");
    EXPECT_EQ(form().HDDlabel->text(), "120000 free\n" + usedShare(box->path("/hdd")) + " used");
    EXPECT_EQ(form().USBled->brushColor(), kGreen);
    EXPECT_EQ(form().HDDled->brushColor(), kGreen);
    EXPECT_EQ(form().ST_immaginiUSB->text(), QStringLiteral("2 T-70 USB"));
    EXPECT_EQ(form().ST_immaginiHDD->text(), QStringLiteral("3 T-70 HDD"));
    // Written back as read, with the default that the scan found.
    EXPECT_EQ(get("/var/etc/tkboot.cfg"), QByteArray("1.0\ntwin\nno\nyes\n"));
    expectBoxClean();

    // The default image selected: no boot choice, its device marked.
    form().LB_img->setCurrentRow(3);
    EXPECT_FALSE(form().SBboot->isEnabled());
    EXPECT_TRUE(form().SBrimuovi->isEnabled());
    // isVisibleTo() asks whether the mark would show if the form did, so the check does not depend
    // on the form being on screen.
    EXPECT_TRUE(form().HDDhaveimage->isVisibleTo(&form()));
    EXPECT_FALSE(form().USBhaveimage->isVisibleTo(&form()));
    form().LB_img->setCurrentRow(0);
    EXPECT_TRUE(form().SBboot->isEnabled());
    EXPECT_TRUE(form().USBhaveimage->isVisibleTo(&form()));

    // TK_BINARY_DIR has to be set in the environment; without it the path would be /pictures at
    // the root.
    const QString pictures = qEnvironmentVariable("TK_BINARY_DIR") + QStringLiteral("/pictures");
    // Saving a picture does not create folders, so this one must exist first.
    QDir().mkpath(pictures);
    EXPECT_TRUE(form().grab().save(pictures + QStringLiteral("/multiboot_scan.png")));
}

// The configuration names "gone", which is on no device. The scan must replace that name and still
// keep the two settings after it.
TEST_F(MultibootE2E, ScanOfAMissingAndAnEmptyDeviceWritesTheFlashImageAsDefault)
{
    TK_REQUIRE_FAKEBOX();
    FakeBox::Options o;
    o.usbFreeKb = 30000; // a stick without images, no hard disk
    start(o);
    putLoader("1.0\ngone\nyes\nno\n");

    scan();

    EXPECT_EQ(messages(), QStringList{});
    EXPECT_EQ(form().LB_inflash->count(), 1);
    EXPECT_EQ(imageList(), QStringList{});
    // Without a match the index stays -1, although the configuration file falls back to
    // FlashImage.
    EXPECT_EQ(page->state().BootIndex, -1);
    EXPECT_EQ(page->state().ActiveIndex, -1);
    EXPECT_EQ(form().USBled->brushColor(), kGreen);
    EXPECT_EQ(form().ST_immaginiUSB->text(), QStringLiteral("T-69 USB"));
    EXPECT_EQ(form().HDDled->brushColor(), QColor(Qt::red));
    EXPECT_EQ(form().HDDlabel->text(), QStringLiteral("T-68"));
    EXPECT_FALSE(page->state().HddMounted);
    // The last line is still "no": the default's name is the one value replaced.
    EXPECT_EQ(get("/var/etc/tkboot.cfg"), QByteArray("1.0\nFlashImage\nyes\nno\n"));
    expectBoxClean();
}

TEST_F(MultibootE2E, WithoutALoaderTheInstallIsOfferedAndNoLeavesTheBoxUntouched)
{
    TK_REQUIRE_FAKEBOX();
    // -1 stands for a box with no loader file, 40000 for a loader of the wrong size. Both must
    // lead to the same offer.
    for (qsizetype loaderSize : {qsizetype(-1), qsizetype(40000)}) {
        SCOPED_TRACE(loaderSize);
        FakeBox::Options o;
        o.hddFreeKb = 30000;
        o.hddImages = {"alpha"};
        start(o);
        put("/var/etc/init", "#!/bin/sh\n/bin/start\n", 0755);
        if (loaderSize > 0)
            putLoader(QByteArray(kDefaults), loaderSize);
        // Taken after the files are planted and before the scan, so any later write in this folder
        // shows as a difference.
        const auto before = filesIn("/var/etc");
        people.asked.clear();
        people.answers = {Question::ResultNo};
        // A refresh while the scan asks does nothing (the window is disabled, and the scan
        // guards itself).
        people.onAsk = [this](const Question&) {
            form().MB_RefreshSB->click();
            // Called directly because click() on a disabled button does nothing and would not
            // reach the scan's own guard. A scan started from here would show up as extra
            // questions.
            page->MB_RefreshSBClick();
        };

        scan();

        EXPECT_EQ(messages(), (QStringList{"T-74\rT-75", "T-77\rT-78"}));
        ASSERT_EQ(people.asked.size(), 2);
        EXPECT_EQ(people.asked[0].kind, Question::Confirmation);
        EXPECT_EQ(people.asked[0].buttons, Question::YesNo);
        EXPECT_EQ(people.asked[0].beep, 64u);
        EXPECT_EQ(people.asked[1].kind, Question::Error);
        EXPECT_EQ(people.asked[1].beep, 16u);
        EXPECT_EQ(filesIn("/var/etc"), before);
        EXPECT_EQ(form().LB_inflash->count(), 0);
        // The disk is present and has an image, but the scan ends with the refusal and does not
        // report it.
        EXPECT_EQ(form().HDDled->brushColor(), QColor(Qt::red));
        expectBoxClean();
        program.reset();
        box.reset();
    }
}

TEST_F(MultibootE2E, YesInstallsTheLoaderFilesAndTheHookLine)
{
    TK_REQUIRE_FAKEBOX();
    const QByteArray tkboot = resource("TKBOOT"), go = resource("GO");
    // Without these checks an unreadable resource would be an empty array and the comparisons
    // below would say little.
    ASSERT_GT(tkboot.size(), 40000);
    ASSERT_FALSE(go.isEmpty());
    struct Case {
        QByteArray hook;     // null: the box has no hook file
        QByteArray expected;
    };
    // With a "#!" line the hook goes directly after it, otherwise it becomes the first line. CRLF
    // endings turn into LF, and a missing file is created with the hook alone.
    const Case cases[] = {
        {"#!/bin/sh\r\n/bin/start\r\n", "#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n/bin/start\n"},
        {"/bin/start\n", "/var/etc/tkboot || /tmp/tkp\n/bin/start\n"},
        {QByteArray(), "/var/etc/tkboot || /tmp/tkp\n"},
    };
    for (const Case& c : cases) {
        // For a null array constData() still points to an empty string, so the case without a hook
        // file can be traced too.
        SCOPED_TRACE(c.hook.constData());
        start();
        // Planted without execute permission, so the 0755 expected below must come from the
        // installation.
        if (!c.hook.isNull())
            put("/var/etc/init", c.hook, 0644);
        people.asked.clear();
        people.answers = {Question::ResultYes};

        scan();

        EXPECT_EQ(messages(), (QStringList{"T-74\rT-75", "T-76"}));
        EXPECT_EQ(get("/var/etc/init"), c.expected);
        EXPECT_EQ(modeOf("/var/etc/init"), 0755u);
        EXPECT_EQ(get("/var/etc/tkboot"), tkboot);
        EXPECT_EQ(modeOf("/var/etc/tkboot"), 0755u);
        EXPECT_EQ(get("/var/etc/tkboot.go"), go);
        EXPECT_EQ(get("/var/etc/tkboot.cfg"), kDefaults);
        EXPECT_EQ(form().LB_inflash->count(), 1);
        expectBoxClean();

        // A second scan finds it installed and asks nothing; the hook line stays single.
        people.asked.clear();
        // The hook is already in the file now, so a scan that inserted it again would make the
        // comparison below fail.
        scan();
        EXPECT_EQ(messages(), QStringList{});
        EXPECT_EQ(get("/var/etc/init"), c.expected);
        program.reset();
        box.reset();
    }
}

// Both cases must leave the hook file as it was. A hook changed before the loader is in place
// would make the box call a program it does not have.
TEST_F(MultibootE2E, AnInstallThatDoesNotReachTheBoxIsAnError)
{
    TK_REQUIRE_FAKEBOX();
    struct Case {
        const char* label;
        bool fullPartition;  // else /tmp/jf cannot be made, so nothing gets mounted there
        const char* error;
    };
    const Case cases[] = {
        {"full partition", true, "the multiboot loader could not be installed on the box"},
        {"no mount", false, "could not be mounted at /tmp/jf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        start();
        put("/var/etc/init", "#!/bin/sh\n/bin/start\n", 0755);
        // The status of a command list is that of its last command, here df. The dd may therefore
        // run out of space, which is the aim, without failing the assertion. In the other case a
        // plain file takes the name of the mount point.
        if (c.fullPartition)
            ASSERT_EQ(box->run("dd if=/dev/zero of=/var/filler bs=1k count=1300 2>/dev/null; df /var").status, 0);
        else
            put("/tmp/jf", "in the way");
        people.asked.clear();
        people.told.clear();
        people.answers = {Question::ResultYes};

        scan();

        ASSERT_EQ(people.told.size(), 1);
        EXPECT_TRUE(people.told[0].text.contains(QLatin1String(c.error))) << people.told[0].text.toStdString();
        EXPECT_FALSE(messages().contains(QStringLiteral("T-76")));
        EXPECT_EQ(get("/var/etc/init"), QByteArray("#!/bin/sh\n/bin/start\n"));
        EXPECT_FALSE(exists("/var/etc/tkboot"));
        EXPECT_FALSE(exists("/var/etc/tkboot.go"));
        // The full check for a clean /tmp does not fit here, because the planted file /tmp/jf
        // remains in the second case.
        EXPECT_EQ(box->run("df").output.find("/tmp/jf"), std::string::npos);
        program.reset();
        box.reset();
    }
}

// The receivers' own umount is built without forced unmounts ("umount -f" gets its usage):
// the scan still unmounts the jffs2 partition after each use and leaves nothing at /tmp/jf.
TEST_F(MultibootE2E, AnUmountWithoutForceStillUnmountsThePartition)
{
    TK_REQUIRE_FAKEBOX();
    FakeBox::Options o;
    o.hddFreeKb = 60000;
    o.hddImages = {"alpha"};
    start(o);
    ASSERT_EQ(box->run("echo > /etc/tksim/old_umount").status, 0);
    putLoader("1.0\nalpha\nyes\nyes\n");

    scan();

    EXPECT_EQ(messages(), QStringList{});
    EXPECT_EQ(imageList(), QStringList{"alpha"});
    EXPECT_EQ(get("/var/etc/tkboot.cfg"), QByteArray("1.0\nalpha\nyes\nyes\n"));
    expectBoxClean();
}

// The loader has the accepted size, so the configuration alone causes the new installation. The
// user is informed and not asked, which is why no answers are prepared.
TEST_F(MultibootE2E, ADamagedConfigurationIsToldAndTheLoaderInstalledAnew)
{
    TK_REQUIRE_FAKEBOX();
    // Missing, of another version, with a blank after the version.
    const QByteArray cases[] = {QByteArray(), "1.1\nalpha\nno\nno\n", "1.0 \nalpha\nno\nno\n"};
    for (const QByteArray& cfg : cases) {
        SCOPED_TRACE(cfg.constData());
        FakeBox::Options o;
        o.hddFreeKb = 30000;
        o.hddImages = {"alpha"};
        start(o);
        put("/var/etc/init", "#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n", 0755);
        putLoader(cfg);
        people.asked.clear();

        scan();

        EXPECT_EQ(messages(), (QStringList{"T-224\rT-225", "T-76"}));
        ASSERT_FALSE(people.asked.isEmpty());
        EXPECT_EQ(people.asked[0].kind, Question::Information);
        EXPECT_EQ(people.asked[0].beep, 64u);
        EXPECT_EQ(get("/var/etc/tkboot"), resource("TKBOOT"));
        // The defaults replace the old content entirely: "alpha" and the two "no" values are not
        // carried over.
        EXPECT_EQ(get("/var/etc/tkboot.cfg"), kDefaults);
        // The hook was there before, and the installation must not add a second one.
        EXPECT_EQ(get("/var/etc/init"), QByteArray("#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n"));
        EXPECT_EQ(imageList(), QStringList{"alpha"});
        expectBoxClean();
        program.reset();
        box.reset();
    }
}

TEST_F(MultibootE2E, RemovalEmptiesTheHookLinesAndDeletesTheLoaderFiles)
{
    TK_REQUIRE_FAKEBOX();
    start();
    put("/var/etc/init", "#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n# tkboot hook\n/bin/start\n", 0755);
    putLoader(kDefaults);
    put("/var/etc/tkboot.go", "#!/bin/sh\n");
    put("/var/etc/keep", "mine");
    // A second removal while the first runs does nothing.
    people.onAsk = [this](const Question&) {
        form().SB_rimuoviTkBoot->click();
        // Bypasses the button, which does nothing while disabled, to test the guard inside the
        // removal. A second run would show as another T-104.
        page->SB_rimuoviTkBootClick();
    };

    form().SB_rimuoviTkBoot->click();

    EXPECT_EQ(messages(), QStringList{"T-104"});
    // Lines that mention tkboot are emptied, not taken out, and that includes the comment line.
    // Two blank lines remain and /bin/start stays the fourth line.
    EXPECT_EQ(get("/var/etc/init"), QByteArray("#!/bin/sh\n\n\n/bin/start\n"));
    EXPECT_EQ(modeOf("/var/etc/init"), 0755u);
    for (const char* gone : {"/var/etc/tkboot", "/var/etc/tkboot.go", "/var/etc/tkboot.cfg"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_EQ(get("/var/etc/keep"), QByteArray("mine"));
    expectBoxClean();
    // The busy flag and the disabled pages must both be undone, or no further operation could be
    // started.
    EXPECT_FALSE(page->RemoveLoaderBusy);
    EXPECT_TRUE(form().PageControl1->isEnabled());
}

// The hook file decides: without it the removal stops early, and even the loader files that are
// present stay.
TEST_F(MultibootE2E, RemovalWithoutAHookFileChangesNothingAndSaysNothing)
{
    TK_REQUIRE_FAKEBOX();
    start();
    putLoader(kDefaults);
    const auto before = filesIn("/var/etc");

    form().SB_rimuoviTkBoot->click();

    EXPECT_EQ(messages(), QStringList{});
    EXPECT_EQ(filesIn("/var/etc"), before);
    expectBoxClean();
}

TEST_F(MultibootE2E, TheBoxDyingMidScanEndsWithTheLostConnection)
{
    TK_REQUIRE_FAKEBOX();
    FakeBox::Options o;
    o.hddFreeKb = 30000;
    start(o);
    people.answers = {Question::ResultYes};
    // The box dies while the install question is open. The Yes that follows sends the installation
    // to a box that no longer answers.
    people.onAsk = [this](const Question& q) {
        if (q.message == QLatin1String("T-74\rT-75"))
            box->die();
    };

    scan();

    // One loss must be reported once, even though several steps of the scan depend on the
    // connection.
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told[0].text.contains(QLatin1String("connection to the box lost"))) << people.told[0].text.toStdString();
    EXPECT_FALSE(page->MultibootScanBusy);
    EXPECT_TRUE(form().PageControl1->isEnabled());
    EXPECT_EQ(messages(), QStringList{"T-74\rT-75"});
}

// The deleted image is "stick" while the default is "beta", so the test shows that deleting any
// other image also resets the default to the flash image.
TEST_F(MultibootE2E, DeleteRemovesTheFolderAndMakesTheFlashImageTheDefault)
{
    TK_REQUIRE_FAKEBOX();
    startScanned();
    put("/mnt/usb/keep", "mine");
    people.answers = {Question::ResultYes};
    form().LB_img->setCurrentRow(0);

    form().SBrimuovi->click();

    EXPECT_EQ(messages(), QStringList{"T-84 \"stick\"?"});
    EXPECT_FALSE(exists("/mnt/usb/tkboot/stick"));
    // The tkboot folder stays on the stick although its last image is gone.
    EXPECT_TRUE(exists("/mnt/usb/tkboot"));
    EXPECT_EQ(get("/mnt/usb/keep"), QByteArray("mine"));
    EXPECT_EQ(imageList(), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(get("/var/etc/tkboot.cfg"), kDefaults);
    // 0 is the flash entry, which the rewritten configuration now names.
    EXPECT_EQ(page->state().BootIndex, 0);
    EXPECT_EQ(form().ST_immaginiUSB->text(), QStringLiteral("T-69 USB"));
    expectBoxClean();
    EXPECT_TRUE(form().PageControl1->isEnabled());
}

// Deleting asks for confirmation first and then refuses, while renaming refuses at once without
// opening the name dialog. This explains the three messages expected below.
TEST_F(MultibootE2E, TheRunningImageIsNeitherDeletedNorRenamed)
{
    TK_REQUIRE_FAKEBOX();
    startScanned("alpha");
    ASSERT_EQ(page->state().ActiveIndex, 2);
    // An equal log afterwards shows that both refusals came before anything reached the box.
    const std::vector<std::string> eventsBefore = box->eventLog();
    people.answers = {Question::ResultYes};
    form().LB_img->setCurrentRow(1);

    form().SBrimuovi->click();
    form().SBrinomina->click();

    EXPECT_EQ(messages(), (QStringList{"T-84 \"alpha\"?", "T-81\rT-82\r\rT-83", "T-81"}));
    EXPECT_TRUE(exists("/hdd/tkboot/alpha/imagename"));
    EXPECT_EQ(imageList(), (QStringList{"stick", "alpha", "beta"}));
    EXPECT_EQ(box->eventLog(), eventsBefore);
    EXPECT_TRUE(form().PageControl1->isEnabled());
}

TEST_F(MultibootE2E, RenameMovesTheFolderAndRewritesItsNameFile)
{
    TK_REQUIRE_FAKEBOX();
    startScanned();
    // The default image: the configuration follows the new name. The first names offered
    // are refused: another image's name in other letter case, a hidden name, nothing, a name of
    // 32 bytes (the loader lists 31).
    NameTyper typer(form(), {"ALPHA", ".hidden", "  ", QString(16, QChar(0xe4)), "-n new_name"});
    form().LB_img->setCurrentRow(2);

    form().SBrinomina->click();

    EXPECT_EQ(typer.offered.value(0), QStringLiteral("beta"));
    EXPECT_EQ(messages(), (QStringList{"T-121", kHiddenNameText, tooLongNameText()}));
    // Sixteen letters, refused for their 32 bytes: the message counts what it refuses.
    EXPECT_TRUE(tooLongNameText().contains(QStringLiteral("31 bytes"))) << tooLongNameText().toStdString();
    EXPECT_FALSE(exists("/hdd/tkboot/beta"));
    EXPECT_EQ(get("/hdd/tkboot/-n-new-name/imagename"), QByteArray("-n-new-name\n"));
    EXPECT_EQ(imageList(), (QStringList{"stick", "-n-new-name", "alpha"})); // as the box lists them
    EXPECT_EQ(get("/var/etc/tkboot.cfg"), QByteArray("1.0\n-n-new-name\nyes\nyes\n"));
    EXPECT_EQ(page->state().BootIndex, 2);
    expectBoxClean();
}

// A folder of the new name made on the box since the scan does not receive the image.
TEST_F(MultibootE2E, RenameRefusesANameTakenSinceTheScan)
{
    TK_REQUIRE_FAKEBOX();
    startScanned();
    std::filesystem::create_directories(box->path("/hdd/tkboot/new/mine"));
    put("/hdd/tkboot/new/imagename", "mine\n");
    const auto mine = filesIn("/hdd/tkboot/new");
    const auto beta = filesIn("/hdd/tkboot/beta");
    NameTyper typer(form(), {"new"});
    form().LB_img->setCurrentRow(2);

    form().SBrinomina->click();

    EXPECT_EQ(people.told.size(), 1);
    EXPECT_EQ(people.told.value(0).text, QStringLiteral("\"/hdd/tkboot/new\" is already on the device: the image keeps its name."));
    EXPECT_EQ(filesIn("/hdd/tkboot/new"), mine);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box->path("/hdd/tkboot/new")), {}), 2);
    EXPECT_EQ(filesIn("/hdd/tkboot/beta"), beta);
    EXPECT_EQ(imageList(), (QStringList{"stick", "alpha", "beta", "new"})); // the device as it is now
    EXPECT_EQ(get("/var/etc/tkboot.cfg"), QByteArray("1.0\nbeta\nyes\nyes\n"));
    expectBoxClean();
}

TEST_F(MultibootE2E, RenameKeepsToItsOwnEntry)
{
    TK_REQUIRE_FAKEBOX();
    // A folder made outside the program whose cleaned name is another image's.
    FakeBox::Options o;
    o.hddFreeKb = 60000;
    o.hddImages = {"my image", "my-image"};
    start(o);
    putLoader(kDefaults);
    scan();
    ASSERT_EQ(imageList(), (QStringList{"my image", "my-image"}));
    people.asked.clear();
    NameTyper typer(form(), {"my-image", "mine"});
    form().LB_img->setCurrentRow(0);

    form().SBrinomina->click();

    // The dialog offers the cleaned form of "my image", which already belongs to the other folder.
    // Accepting it as unchanged would therefore hit the wrong image, so it is refused like any
    // other taken name.
    EXPECT_EQ(typer.offered.value(0), QStringLiteral("my-image"));
    EXPECT_EQ(messages(), QStringList{"T-121"});
    EXPECT_TRUE(exists("/hdd/tkboot/mine/imagename"));
    EXPECT_EQ(get("/hdd/tkboot/my-image/imagename"), QByteArray("my-image\n"));
    // Moving a folder onto an existing one puts it inside, so this is where a wrong rename would
    // have left it.
    EXPECT_FALSE(exists("/hdd/tkboot/my-image/my image"));
}

// Folder names beyond ASCII, as a person may give them through FTP: UTF-8 names, and names an
// older PC tool gave in its ANSI code page (Windows-1252), which the box's ls writes as their
// bytes. Each is listed, shown as it reads, and every action reaches the folder of its bytes.
TEST_F(MultibootE2E, NamesBeyondAsciiAreListedAndActedOnAsTheyAre)
{
    TK_REQUIRE_FAKEBOX();
    const std::string austria = "\xd6sterreich"; // "Österreich" in Windows-1252
    const std::string cafe = "caf\xe9";
    const QString heldAustria = fromBoxBytes(QByteArray::fromStdString(austria));
    const QString heldCafe = fromBoxBytes(QByteArray::fromStdString(cafe));
    FakeBox::Options o;
    o.hddFreeKb = 60000;
    o.hddImages = {"été", "日本", austria, cafe};
    start(o);
    attachBoxRestart(form());
    put("/etc/tksim/ls_bytes", "on\n");
    const QByteArray austriaCfg = QByteArray("1.0\n") + austria.c_str() + "\nyes\nyes\n";
    putLoader(austriaCfg);
    // The default stays the folder of those bytes, scan after scan.
    for (int round = 0; round < 2; ++round) {
        scan();
        ASSERT_EQ(page->state().images, (QStringList{heldCafe, "été", heldAustria, "日本"}));
        EXPECT_EQ(page->state().BootIndex, 3);
        EXPECT_EQ(get("/var/etc/tkboot.cfg"), austriaCfg);
    }

    // The backup: the archive's header holds the folder's bytes, the name is shown as it reads.
    people.asked.clear();
    people.answers = {Question::ResultOk, Question::ResultOk};
    const QString archive = dir.filePath(QStringLiteral("austria.tkz"));
    people.choices = {archive};
    form().LB_img->setCurrentRow(2);
    form().SBbackup->click();
    ASSERT_EQ(messages().value(0).section(u'\r', 0, 0), QStringLiteral("T-183 \"Österreich\""));
    EXPECT_EQ(messages().value(1), QStringLiteral("T-188"));
    EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
    ASSERT_EQ(people.offered.size(), 1);
    EXPECT_EQ(people.offered[0].suggestedName, QStringLiteral("Österreich.multiboot"));
    QFile backup(archive);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.read(kArchiveHeaderSize).mid(16, 11), QByteArray(austria.c_str(), 11));

    // Renamed as offered, the folder keeps its bytes; renamed, the default follows it.
    for (const QString& typed : {QStringLiteral("Österreich"), QStringLiteral("Wien")}) {
        people.asked.clear();
        NameTyper typer(form(), {typed});
        form().LB_img->setCurrentRow(2);
        form().SBrinomina->click();
        EXPECT_EQ(typer.offered.value(0), QStringLiteral("Österreich"));
        EXPECT_EQ(messages(), QStringList{});
        EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
        if (typed == QStringLiteral("Wien"))
            break;
        EXPECT_EQ(get("/hdd/tkboot/" + austria + "/imagename"), QByteArray((austria + "\n").c_str()));
        EXPECT_EQ(get("/var/etc/tkboot.cfg"), austriaCfg);
    }
    EXPECT_FALSE(exists("/hdd/tkboot/" + austria));
    EXPECT_EQ(get("/hdd/tkboot/Wien/imagename"), QByteArray("Wien\n"));
    EXPECT_EQ(get("/var/etc/tkboot.cfg"), QByteArray("1.0\nWien\nyes\nyes\n"));
    ASSERT_EQ(page->state().images, (QStringList{"Wien", heldCafe, "été", "日本"}));

    NameTyper typer(form(), {"夜"});
    form().LB_img->setCurrentRow(3);
    form().SBrinomina->click();
    EXPECT_EQ(typer.offered.value(0), QStringLiteral("日本"));
    EXPECT_FALSE(exists("/hdd/tkboot/日本"));
    EXPECT_EQ(get("/hdd/tkboot/夜/imagename"), QByteArray("夜\n"));

    people.asked.clear();
    people.answers = {Question::ResultNo};
    form().LB_img->setCurrentRow(3);
    form().SBboot->click();
    EXPECT_EQ(get("/var/etc/tkboot.cfg"), QByteArray("1.0\n夜\nyes\nyes\n"));

    for (const QString& shown : {QStringLiteral("café"), QStringLiteral("été")}) {
        people.asked.clear();
        people.answers = {Question::ResultYes};
        form().LB_img->setCurrentRow(1);
        form().SBrimuovi->click();
        EXPECT_EQ(messages(), QStringList{"T-84 \"" + shown + "\"?"});
    }
    EXPECT_FALSE(exists("/hdd/tkboot/" + cafe));
    EXPECT_FALSE(exists("/hdd/tkboot/été"));
    EXPECT_EQ(page->state().images, (QStringList{"Wien", "夜"}));
    expectBoxClean();
}

TEST_F(MultibootE2E, TheBootChoiceWritesTheConfigurationAndRestartsOnlyOnYes)
{
    TK_REQUIRE_FAKEBOX();
    startScanned();
    struct Case {
        int row;          // in the image list; -1: the flash entry
        int answer;
        QByteArray cfg;
        QString question;
        bool restart;
    };
    const Case cases[] = {
        {0, Question::ResultNo, "1.0\nstick\nyes\nyes\n", "\"stick\" T-136\rT-137\r\rT-138", false},
        {-1, Question::ResultYes, kDefaults, "\"FlashImage (2.4.21)\" T-136\rT-137\r\rT-138", true},
    };
    for (const Case& c : cases) {
        people.asked.clear();
        people.answers = {c.answer};
        if (c.row >= 0) {
            form().LB_img->setCurrentRow(c.row);
        } else {
            form().LB_img->clearSelection();
            form().LB_inflash->setCurrentRow(0);
        }
        ASSERT_TRUE(form().SBboot->isEnabled());

        form().SBboot->click();

        ASSERT_FALSE(messages().isEmpty());
        EXPECT_EQ(messages()[0], c.question);
        EXPECT_EQ(get("/var/etc/tkboot.cfg"), c.cfg);
        EXPECT_EQ(page->state().BootIndex, c.row + 1);
        // The chosen entry is the default now: there is nothing more to choose.
        EXPECT_FALSE(form().SBboot->isEnabled());
        std::vector<std::string> reboots;
        for (const WebRequest& r : box->webLog())
            if (r.path == "/cgi-bin/admin")
                reboots.push_back(r.query);
        EXPECT_EQ(reboots, c.restart ? std::vector<std::string>{"command=reboot"} : std::vector<std::string>{});
        EXPECT_TRUE(form().PageControl1->isEnabled());
    }
}

TEST_F(MultibootE2E, TheNameDialogAndTheDeviceChoice)
{
    TK_REQUIRE_FAKEBOX();
    startScanned();
    const QStringList images = page->state().images;
    {
        // "Stick" clashes with "stick" despite the capital, the empty name is refused silently,
        // and 32 characters are too many. In "new (image)" the blank and each bracket become one
        // dash, giving "new--image-". The block ends this typer, and its timer with it, before the
        // chooser is tested.
        NameTyper typer(form(), {"Stick", "", ".x", QString(32, u'n'), "new (image)"});
        EXPECT_EQ(DialogNomeImmagine(form(), images, "stick"), QStringLiteral("new--image-"));
        EXPECT_EQ(typer.offered.value(0), QStringLiteral("stick"));
        EXPECT_EQ(messages(), (QStringList{"T-121", kHiddenNameText, tooLongNameText()}));
        EXPECT_FALSE(form().WAITform->ImageNameEdit->isVisibleTo(form().WAITform));
    }
    // Both devices: the chooser decides; its Cancel gives nothing and says nothing.
    people.asked.clear();
    // The buttons are used up in this order, one for each time the chooser opens: the first picks
    // the disk, the second cancels.
    DevicePresser chooser(form(), {form().DeviceForm->SpeedButton2, form().DeviceForm->BitBtn1});
    EXPECT_EQ(ScegliIlDevice(form(), page->state()), QStringLiteral("/hdd"));
    EXPECT_EQ(ScegliIlDevice(form(), page->state()), QString());
    EXPECT_EQ(messages(), QStringList{});
    // A copy, so that taking devices away does not touch the page's own state. With one device
    // left the answer comes without the chooser, which has no button to press by now. With none,
    // the result is empty and T-80 is shown.
    MultibootState one = page->state();
    one.HddMounted = false;
    EXPECT_EQ(ScegliIlDevice(form(), one), QStringLiteral("/mnt/usb"));
    one.UsbMounted = false;
    EXPECT_EQ(ScegliIlDevice(form(), one), QString());
    EXPECT_EQ(messages(), QStringList{"T-80"});
}

} // namespace
} // namespace tk::multiboot
