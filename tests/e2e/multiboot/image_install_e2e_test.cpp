// Installing a firmware image from the multiboot page into the simulated receiver: a real
// image made by the test (big-endian cramfs, then squashfs), the real unpack script and
// extraction tool, the drop panel's handler, the rescan and the options.
#include "box/flash_image_fixture.h"
#include "fakebox/fakebox.h"
#include "modal_answers.h"
#include "page_probe.h"
#include "program_under_test.h"

#include "multiboot/multiboot_page.h"
#include "shell/drag_drop_panel.h"
#include "restart/box_restart.h"
#include "shell/wait_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace tk::multiboot {
namespace {

namespace fs = std::filesystem;

// Builds small firmware images, drops them on the multiboot page and checks the image folder, the
// page's list and the loader's options on the simulated box. Each test calls start first, which
// brings up the box, scans it and readies the typed names, then queues answers and calls drop,
// which returns when the install has ended. This tree is the cramfs half of each image; its
// bin/tool differs from the squashfs one so that a test can see which half won. expectIdleAndClean
// checks after success, refusal and failure that the page is ready again.
const tkbox::Tree kCramfs = {
    {"etc/init.d/rcS", "#!/bin/sh\r\nmount -t jffs2 /dev/mtdblock/1 /var\r\n/var/etc/init\r\n"},
    {"bin/tool", "cramfs tool\n"},
    {"var_init/etc/passwd", "root::0:0\n"},
    {"root/platform/kernel/os", "kernel\n"},
};


// Reads a file built into the program, to compare with what the install put on the box.
QByteArray resource(const char* name)
{
    QFile f(QStringLiteral(":/box/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ImageInstallE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        TK_REQUIRE_FAKEBOX();
        work = dir.filePath("work").toStdString();
        fs::create_directories(work);
    }
    // A box with a loader, scanned; hddFreeKb < 0: no hard disk. The name dialog is answered
    // with `names` in turn.
    void start(long hddFreeKb, const QStringList& names = {})
    {
        FakeBox::Options o;
        o.hddFreeKb = hddFreeKb;
        o.hddImages = hddFreeKb < 0 ? std::vector<std::string>{} : std::vector<std::string>{"alpha"};
        box = FakeBox::up(o);
        folder = std::make_unique<ProgramFolder>(dir.filePath("program"));
        program = std::make_unique<ProgramUnderTest>(*folder, box->address(), o.user, o.password);
        page = attachMultibootPage(form());
        attachBoxRestart(form());
        // The loader files must be there before the click, which scans the box.
        write("/var/etc/tkboot", std::string(42312, 'L'));
        write("/var/etc/tkboot.cfg", "1.0\nFlashImage\nyes\nyes\n");
        form().SB_Multiboot->click();
        people.asked.clear();
        // Made after the scan, and declared last in the fixture, so it is destroyed before the
        // program whose form it refers to.
        typer = std::make_unique<NameTyper>(form(), names);
    }
    // A firmware image whose squashfs part holds `squashfsBytes` that do not compress.
    QString image(const std::string& name, std::size_t squashfsBytes = 64 * 1024)
    {
        const std::string path = work + "/" + name;
        tkbox::makeFlashImage(work, kCramfs,
                              {{"bin/tool", "squashfs tool\n"},
                               {"lib/libtuner.so", tkbox::incompressibleBytes(squashfsBytes, 21)}},
                              path);
        return QString::fromStdString(path);
    }
    void drop(const QString& file) { form().DragDropPanel2->OnFileDropped(form().DragDropPanel2, 3, 4, file); }
    void write(const std::string& boxPath, const std::string& bytes)
    {
        fs::create_directories(box->path(boxPath).parent_path());
        std::ofstream(box->path(boxPath), std::ios::binary | std::ios::trunc) << bytes;
    }
    QByteArray get(const std::string& boxPath) const
    {
        QFile f(QString::fromStdString(box->path(boxPath).string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const std::string& boxPath) const { return fs::exists(fs::symlink_status(box->path(boxPath))); }
    // Gives 0 for a missing file, so a comparison with 0755 also proves that the file is there.
    mode_t modeOf(const std::string& boxPath) const
    {
        struct stat st {};
        return stat(box->path(boxPath).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    QStringList messages() const { return messagesOf(people); }
    QStringList imageList() const { return entriesOf(*form().LB_img); }
    // A finished install leaves 1 in all four icons; a failed unpack leaves 1, 1, 0, 2.
    std::vector<int> stepIcons() const
    {
        std::vector<int> icons;
        for (const QLabel* icon : {form().MB_img0, form().MB_img1, form().MB_img2, form().MB_img3})
            icons.push_back(icon->property("imageIndex").toInt());
        return icons;
    }
    // Picks the admin requests out of the box's web log, so one restart gives one entry and an
    // empty list means that none was asked for.
    std::vector<std::string> reboots() const
    {
        std::vector<std::string> r;
        for (const WebRequest& w : box->webLog())
            if (w.path == "/cgi-bin/admin")
                r.push_back(w.query);
        return r;
    }
    // Nothing of the install is left running or on the device's top folder.
    void expectIdleAndClean() const
    {
        const RunState& s = program->connection().state();
        EXPECT_EQ(s.InstallPhase, 0);
        EXPECT_FALSE(s.ShowTransfer);
        EXPECT_FALSE(form().TaroccoTimer1->isActive());
        EXPECT_FALSE(form().MBFlashTimer->isActive());
        EXPECT_EQ(form().ST_mbinstall->text(), QString());
        EXPECT_TRUE(form().PageControl1->isEnabled());
    }
    TForm1& form() const { return program->form(); }

    QTemporaryDir dir;
    std::string work;
    ScriptedPeople people;
    std::unique_ptr<FakeBox> box;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ProgramUnderTest> program;
    MultibootPage* page = nullptr;
    std::unique_ptr<NameTyper> typer;
};

TEST_F(ImageInstallE2E, ADroppedImageBecomesTheDefaultImageOnTheHardDisk)
{
    start(20000, {"my-firmware-image-2026"});  // exactly the least free space an install takes
    const QString img = image("my-firmware-image-2026-12.img");
    form().MB_chkbox6->setChecked(true);
    people.answers = {Question::ResultYes};

    drop(img);

    const std::string f = "/hdd/tkboot/my-firmware-image-2026";
    // The offered name is the first 22 characters of the file name: my-firmware-image-2026-12.img
    // loses "-12.img".
    EXPECT_EQ(typer->offered, QStringList{"my-firmware-image-2026"});
    EXPECT_EQ(messages(), (QStringList{"T-26 \"my-firmware-image-2026-12.img\"?", "T-73", "T-140\rT-141"}));
    EXPECT_EQ(people.told.size(), 0u);
    // Both halves carry bin/tool, and the cramfs text must be the one that stays.
    EXPECT_EQ(get(f + "/bin/tool"), QByteArray("cramfs tool\n"));
    // The image ships this file under var_init; the install moves the contents to var.
    EXPECT_EQ(get(f + "/var/etc/passwd"), QByteArray("root::0:0\n"));
    EXPECT_FALSE(exists(f + "/root/platform/kernel/os"));
    EXPECT_EQ(get(f + "/go"), resource("GO"));
    EXPECT_EQ(modeOf(f + "/go"), 0755u);
    EXPECT_EQ(get(f + "/imagename"), QByteArray("my-firmware-image-2026\n"));
    // Three changes show here: the carriage returns are gone, the jffs2 mount line gave way to a
    // remark, and the CJ_merge hook stands before the init line.
    EXPECT_EQ(get(f + "/etc/init.d/rcS"), QByteArray("#!/bin/sh\n# Line removed by Tunerkeeper Ovix\n"
                                                     "[ -f /bin/CJ_merge ] && /bin/CJ_merge\n/var/etc/init\n"));
    EXPECT_EQ(modeOf(f + "/etc/init.d/rcS"), 0755u);
    // The start script as shipped, carriage returns included, is kept beside the changed one.
    EXPECT_EQ(get(f + "/etc/init.d/rcS_original"), QByteArray(kCramfs.at("etc/init.d/rcS").c_str()));
    // The running system's settings, carried over.
    EXPECT_EQ(get(f + "/bin/CJ_merge"), resource("CJMERGE"));
    // Compared with the box's own file, since the carry-over copies the settings of the running
    // system and not something from the image.
    EXPECT_EQ(get(f + "/bin/CJ_old"), get("/var/tuxbox/config/enigma/config"));
    EXPECT_EQ(get(f + "/bin/CJ_/services"), get("/var/tuxbox/config/enigma/services"));
    for (const char* gone : {"/hdd/img", "/hdd/un", "/hdd/unc", "/hdd/sqsh.tmp"})
        EXPECT_FALSE(exists(gone)) << gone;

    // Rescanned, the default and the restart.
    EXPECT_EQ(imageList(), (QStringList{"alpha", "my-firmware-image-2026"}));
    // Entries count from 1 here: the new image is second in the list, after alpha.
    EXPECT_EQ(page->state().BootIndex, 2);
    EXPECT_EQ(get("/var/etc/tkboot.cfg"), QByteArray("1.0\nmy-firmware-image-2026\nyes\nyes\n"));
    // Exactly one restart, asked for by the MB_chkbox6 tick above.
    EXPECT_EQ(reboots(), std::vector<std::string>{"command=reboot"});

    EXPECT_EQ(stepIcons(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(form().MB_LB_percento->text(), QStringLiteral("100 %"));
    EXPECT_EQ(form().MB_PBar_percento->value(), 100);
    EXPECT_TRUE(form().LBL_MB_transf->text().endsWith(QLatin1String(" Kb)"))) << form().LBL_MB_transf->text().toStdString();
    expectIdleAndClean();

    const QString pictures = qEnvironmentVariable("TK_BINARY_DIR") + QStringLiteral("/pictures");
    QDir().mkpath(pictures);
    EXPECT_TRUE(form().grab().save(pictures + QStringLiteral("/multiboot_install.png")));
}

TEST_F(ImageInstallE2E, FilesThatAreNoImageAndDevicesWithoutRoomAreRefusedBeforeAnyUpload)
{
    start(19999);
    // A file larger than the disk could take: a whole image and a hole after it.
    const std::string huge = image("huge.img").toStdString();
    {
        QFile f(QString::fromStdString(huge));
        ASSERT_TRUE(f.resize(30LL * 1024 * 1024));
    }
    const std::string flashBackup = work + "/box.tkz", other = work + "/notes.txt", imageBackup = work + "/img.tkz";
    std::ofstream(flashBackup) << "TUNERKEEPER FBKP" << std::string(40, '\0');
    std::ofstream(imageBackup, std::ios::binary) << "TUNERKEEPER MBKP" << "saved" << std::string(27, '\0')
                                                 << std::string("\0\4\0\0", 4) << std::string(1024, 'x');
    std::ofstream(other) << "just text, long enough to hold 32 bytes";
    struct Case {
        std::string file;
        long freeKb;  // as the scan found it
        QStringList messages;
    };
    const Case cases[] = {
        {image("small.img").toStdString(), 19999, {"T-26 \"small.img\"?", "T-116\rT-117"}},
        {huge, 25000, {"T-26 \"huge.img\"?", "T-116\rT-117"}},
        {flashBackup, 25000, {"\"box.tkz\"\rT-189\rT-190"}},
        {other, 25000, {"\"notes.txt\" T-27"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        page->state().HddFree = QString::number(c.freeKb);
        people.asked.clear();
        people.answers = {Question::ResultYes};
        drop(QString::fromStdString(c.file));
        EXPECT_EQ(messages(), c.messages);
        EXPECT_TRUE(typer->offered.isEmpty());
        for (const char* never : {"/hdd/img", "/hdd/un", "/hdd/unc"})
            EXPECT_FALSE(exists(never)) << never;
        expectIdleAndClean();
    }
    EXPECT_EQ(imageList(), QStringList{"alpha"});

    // An image backup goes to the restore, which asks first; declined, nothing happens.
    people.asked.clear();
    people.answers = {Question::ResultNo};
    drop(QString::fromStdString(imageBackup));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QLatin1String("T-193 \"saved\"?"))) << messages()[0].toStdString();
    EXPECT_TRUE(typer->offered.isEmpty());
    expectIdleAndClean();

    // The page's open button hands the chosen file to the same handler.
    people.asked.clear();
    people.choices = {QString::fromStdString(other)};
    form().SB_MBopenImage->click();
    EXPECT_EQ(messages(), QStringList{"\"notes.txt\" T-27"});
    ASSERT_EQ(people.offered.size(), 1);
    EXPECT_EQ(people.offered[0].title, QStringLiteral("T-112"));
    EXPECT_EQ(form().LastImageDir, QString::fromStdString(work) + u'/');
}

// A damaged image is refused before the question, saying what is wrong; nothing reaches the
// device.
TEST_F(ImageInstallE2E, DamagedImagesAreRefusedBeforeAnythingIsSent)
{
    start(30000);
    QFile source(image("whole.img", 0x160000));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString path = QString::fromStdString(work + "/damaged.img");
    for (const tkbox::DamagedImage& d : tkbox::damagedImages(source.readAll().toStdString())) {
        SCOPED_TRACE(d.name);
        std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << d.bytes;
        people.asked.clear();
        people.answers = {Question::ResultYes};
        drop(path);
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages()[0].startsWith(QLatin1String("\"damaged.img\" T-27\r"))) << messages()[0].toStdString();
        EXPECT_TRUE(messages()[0].contains(QString::fromStdString(d.problem))) << messages()[0].toStdString();
        EXPECT_TRUE(typer->offered.isEmpty());
        expectIdleAndClean();
    }
    for (const char* never : {"/hdd/img", "/hdd/un", "/hdd/unc"})
        EXPECT_FALSE(exists(never)) << never;
    EXPECT_EQ(box->run("ls /hdd/tkboot").output, "alpha\n");
    EXPECT_EQ(imageList(), QStringList{"alpha"});
}

// A firmware image and a flash backup get the same answer, so the missing device decides before
// the kind of file matters.
TEST_F(ImageInstallE2E, WithoutAMountedDeviceEveryFileIsRefused)
{
    start(-1);
    const std::string flashBackup = work + "/box.tkz";
    std::ofstream(flashBackup) << "TUNERKEEPER FBKP" << std::string(40, '\0');
    for (const std::string& file : {image("fw.img").toStdString(), flashBackup}) {
        people.asked.clear();
        drop(QString::fromStdString(file));
        EXPECT_EQ(messages(), QStringList{"T-77\rT-80"});
    }
    EXPECT_EQ(box->run("ls /hdd").output, "");
}

TEST_F(ImageInstallE2E, AnUnpackThatDoesNotEndWithItsEndLineFailsWithoutARescan)
{
    start(30000, {"fw.img", "fw.img"});
    const QString img = image("fw.img");
    struct Case {
        const char* label;
        std::string breakBox;  // run in the box before the drop
        QString message;
    };
    const Case cases[] = {
        // The script's own error line.
        {"error line", "rm -rf /hdd/tkboot && echo in-the-way > /hdd/tkboot", "T-122\r*** ERROR cd"},
        // The script cannot even start: the prompt comes back without any of its lines.
        {"no end line", "mount -o remount,noexec /hdd",
         "T-122\rThe unpack script ended before it had made the image folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(box->run(c.breakBox).status, 0);
        const std::vector<std::string> eventsBefore = box->eventLog();
        people.asked.clear();
        people.answers = {Question::ResultYes};
        form().MB_chkbox6->setChecked(true);

        drop(img);

        EXPECT_EQ(messages(), (QStringList{"T-26 \"fw.img\"?", c.message}));
        EXPECT_EQ(stepIcons(), (std::vector<int>{1, 1, 0, 2}));
        EXPECT_EQ(imageList(), QStringList{"alpha"});  // as before: no rescan
        EXPECT_EQ(reboots(), std::vector<std::string>{});
        EXPECT_FALSE(exists("/hdd/tkboot/fw.img"));
        EXPECT_EQ(box->eventLog(), eventsBefore);
        expectIdleAndClean();
        box->run("mount -o remount,exec /hdd; rm -f /hdd/tkboot; mkdir -p /hdd/tkboot; rm -f /hdd/img /hdd/un /hdd/unc");
    }
}

// A hard disk that fills after the scan: an upload that does not fit says the disk was full,
// the room there was and the room the install needs, besides the FTP server's answer; an
// unpack that does not fit says what un printed.
TEST_F(ImageInstallE2E, AFullDiskSaysWhatWasFullAndWhatTheBoxSaid)
{
    start(30000, {"fw.img", "fw.img", "fw.img"});
    const QString small = image("fw.img");
    const QString big = image("big.img", 4 * 1024 * 1024);
    struct Case {
        const char* label;
        QString file;
        std::string fill; // run in the box after the scan
        QStringList said; // parts of the failure, in this order
    };
    const Case cases[] = {
        {"full before the uploads", small, "dd if=/dev/zero of=/hdd/filler bs=1k count=64000 2>/dev/null; true",
         {"got 451", "\rThe hard disk is full: it had room for 0 KB, the install needs "}},
        {"filled as the image arrives", small, "echo img > /etc/tksim/fill_at_upload",
         {"\rThe hard disk is full: it had room for ", " KB, the install needs "}},
        // Room for the uploads, not for the image folder.
        {"full while un copies", big, "dd if=/dev/zero of=/hdd/filler bs=1k count=20000 2>/dev/null",
         {"T-122\r", "No space left on device", "\r*** ERROR cpy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(box->run(c.fill).status, 0);
        people.asked.clear();
        people.told.clear();
        people.answers = {Question::ResultYes};

        drop(c.file);

        QStringList failures = messages().mid(1); // after the question: a message, or an error
        for (const auto& error : people.told)
            failures << error.text;
        ASSERT_EQ(failures.size(), 1);
        const QString told = failures[0];
        qsizetype at = 0;
        for (const QString& part : c.said) {
            const qsizetype found = told.indexOf(part, at);
            EXPECT_GE(found, 0) << part.toStdString() << " in " << told.toStdString();
            at = found < 0 ? at : found + part.size();
        }
        for (const char* gone : {"/hdd/img", "/hdd/un", "/hdd/unc", "/hdd/sqsh.tmp", "/hdd/tkboot/fw.img"})
            EXPECT_FALSE(exists(gone)) << gone;
        EXPECT_EQ(imageList(), QStringList{"alpha"});
        expectIdleAndClean();
        ASSERT_EQ(box->run("rm -f /hdd/filler /hdd/.tksim-filler /etc/tksim/fill_at_upload").status, 0);
    }
}

TEST_F(ImageInstallE2E, AFolderMadeAfterTheScanIsKept)
{
    start(30000, {"victim", "victim"});
    const QString img = image("fw.img");
    // Made after the scan, under the name given and under the same name in other letters.
    for (const char* folder : {"/hdd/tkboot/victim", "/hdd/tkboot/VICTIM"}) {
        SCOPED_TRACE(folder);
        write(std::string(folder) + "/precious.txt", "mine\n");
        people.asked.clear();
        people.answers = {Question::ResultYes};

        drop(img);

        EXPECT_EQ(get(std::string(folder) + "/precious.txt"), QByteArray("mine\n"));
        ASSERT_EQ(messages().size(), 2);
        EXPECT_EQ(messages()[1], QStringLiteral("T-122\r\"/hdd/tkboot/victim\" is already on the device"));
        for (const char* gone : {"/hdd/img", "/hdd/un", "/hdd/unc", "/hdd/sqsh.tmp"})
            EXPECT_FALSE(exists(gone)) << gone;
        expectIdleAndClean();
        fs::remove_all(box->path(folder));
    }
}

TEST_F(ImageInstallE2E, AFailedInstallLeavesNothingOnTheDeviceOrNamesWhatStayed)
{
    start(30000, {"fw.img", "fw.img"});
    const QString img = image("fw.img");
    struct Case {
        const char* label;
        std::string breakBox; // run in the box before the drop
        QString message;
    };
    const Case cases[] = {
        // un cannot start: what was uploaded goes.
        {"un cannot start", "mount -o remount,noexec /hdd",
         "T-122\rThe unpack script ended before it had made the image folder."},
        // A folder the program cannot remove from: it names what stayed.
        {"cannot remove", "mount -o remount,noexec /hdd && mkdir -p /hdd/sqsh.tmp/x",
         "T-122\rThe unpack script ended before it had made the image folder.\rLeft on the device: /hdd/sqsh.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(box->run(c.breakBox).status, 0);
        people.asked.clear();
        people.answers = {Question::ResultYes};

        drop(img);

        EXPECT_EQ(messages(), (QStringList{"T-26 \"fw.img\"?", c.message}));
        for (const char* gone : {"/hdd/img", "/hdd/un", "/hdd/unc"})
            EXPECT_FALSE(exists(gone)) << gone;
        expectIdleAndClean();
        box->run("mount -o remount,exec /hdd; rm -rf /hdd/sqsh.tmp");
    }
}

TEST_F(ImageInstallE2E, TheBoxDyingDuringTheUnpackEndsWithTheLostConnection)
{
    start(30000, {"fw.img"});
    // 6 MB that do not compress keep the unpack busy long enough for the box to die in the middle
    // of it.
    const QString img = image("fw.img", 6 * 1024 * 1024);
    people.answers = {Question::ResultYes};
    // The box goes as soon as the unpack script has been started.
    QTimer watch;
    // Runs inside drop, which handles timer events while it waits. The watch stops before die is
    // called, so the box dies only once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (form().TaroccoTimer1->isActive() && watch.isActive()) {
            watch.stop();
            box->die();
        }
    });
    watch.start(1);

    drop(img);

    // The lost connection is added to the install's own failure message, so people.told stays
    // empty and the person sees one dialog for it.
    EXPECT_EQ(messages(), (QStringList{"T-26 \"fw.img\"?", "T-122\rconnection to the box lost"}));
    EXPECT_EQ(people.told.size(), 0u);
    EXPECT_EQ(stepIcons()[3], 2);
    EXPECT_EQ(imageList(), QStringList{"alpha"});
    expectIdleAndClean();
}

// The unpack script stopped on the box (the connection stands, nothing more comes): after the
// silence limit the user is asked; not waiting ends the install as failed.
TEST_F(ImageInstallE2E, AStoppedUnpackIsAskedAboutAfterTheSilenceLimit)
{
    start(30000, {"fw.img"});
    const QString img = image("fw.img", 6 * 1024 * 1024);
    program->connection().setSilenceLimits(1500, 1500);
    people.answers = {Question::ResultYes, Question::ResultNo};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (form().TaroccoTimer1->isActive() && watch.isActive()) {
            watch.stop();
            box->run("killall -STOP un");
        }
    });
    watch.start(1);

    drop(img);

    const QStringList said = messages();
    ASSERT_EQ(said.size(), 3) << said.join(" | ").toStdString();
    EXPECT_TRUE(said[1].startsWith("The box has stopped answering")) << said[1].toStdString();
    EXPECT_EQ(said[2], "T-122\rThe box stopped answering.");
    EXPECT_EQ(stepIcons()[3], 2);
    expectIdleAndClean();
    box->run("killall -KILL un");
}

} // namespace
} // namespace tk::multiboot
