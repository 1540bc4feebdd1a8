// A flash backup from the button to the message, against the simulated receiver: the archive
// holds the box's two partitions, the box is left clean, and every failure ends with its
// reason and leaves the program ready for the next backup.
#include "flash_files.h"
#include "fakebox/fakebox.h"
#include "program_under_test.h"
#include "shell/wait_form.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <functional>
#include <map>
#include <set>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray readAll(const std::filesystem::path& path)
{
    return readAll(QString::fromStdString(path.string()));
}

// What Info-ZIP's unzip reads out of the archive.
QStringList unzipNames(const QString& archive)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    unzip.waitForFinished(60000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// A small file system of its own for a folder, to fill it up.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const char* size) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0,
                            options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.toLocal8Bit().constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

class FlashBackupE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        TK_REQUIRE_FAKEBOX();
        ASSERT_TRUE(work.isValid());
        box = tk::FakeBox::up(boxOptions());
        folder = std::make_unique<ProgramFolder>(work.filePath(QStringLiteral("program")));
        startProgram();
    }

    virtual tk::FakeBox::Options boxOptions() { return {}; }

    void startProgram()
    {
        program.reset();
        program = std::make_unique<ProgramUnderTest>(*folder, box->address(),
                                                     box->options().user,
                                                     box->options().password);
        TWAITform* wait = program->form().WAITform;
        QObject::connect(wait->GA, &QProgressBar::valueChanged, wait, [this, wait](int value) {
            const QString line = wait->LBL1->text();
            shown[line].insert(value);
            if (const auto hook = during.find(line); hook != during.end()) {
                auto action = std::move(hook->second);
                during.erase(hook);
                try {
                    action();
                } catch (const std::exception& error) {
                    ADD_FAILURE() << "while the backup ran: " << error.what();
                }
            }
        });
    }

    // Backs up into `file` (the name the dialog returns); the people's answers for this run.
    void backUpInto(const QString& file)
    {
        people.choices = QStringList{file};
        people.asked.clear();
        people.told.clear();
        shown.clear();
        program->pressBackup();
    }

    QString backupDir() const { return work.filePath(QStringLiteral("backups")); }

    // The run ended with the program ready again and the box's /tmp clean.
    void expectClosedDown()
    {
        EXPECT_TRUE(program->form().PageControl1->isEnabled());
        EXPECT_FALSE(program->form().WAITform->isVisible());
        EXPECT_EQ(program->connection().state().BackupState, 0);
        EXPECT_FALSE(program->connection().state().ShowTransfer);
        EXPECT_FALSE(QDir(program->form().TempDir).exists());
    }

    void expectBoxClean()
    {
        for (const char* name : {"/tmp/jimg", "/tmp/cimg", "/tmp/goc", "/tmp/bk"})
            EXPECT_FALSE(std::filesystem::exists(box->path(name))) << name;
    }

    void expectFinished()
    {
        ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
        ASSERT_EQ(people.asked.size(), 1);
        EXPECT_EQ(people.asked.first().message, program->form().GetStr(188));
        EXPECT_EQ(people.asked.first().kind, tk::Question::Information);
    }

    void expectFailed(const QString& message)
    {
        EXPECT_TRUE(people.asked.isEmpty());
        ASSERT_EQ(people.told.size(), 1);
        EXPECT_EQ(people.told.first().text.toStdString(), message.toStdString());
        EXPECT_TRUE(people.told.first().error);
    }

    void expectArchiveHoldsTheBox(const QString& archive)
    {
        const QByteArray bytes = readAll(archive);
        ASSERT_GT(bytes.size(), 52);
        EXPECT_EQ(bytes.left(16), QByteArray("TUNERKEEPER FBKP"));
        EXPECT_EQ(bytes.mid(16, 36), QByteArray(36, '\0'));
        EXPECT_EQ(unzipNames(archive), (QStringList{"cimg", "jimg"}));
        const QByteArray jffs = readAll(box->path("/dev/mtd/1"));
        const QByteArray root = readAll(box->path("/dev/mtd/0"));
        const tk::FakeBox::Options& o = box->options();
        ASSERT_EQ(jffs.size(), o.jffsSize > 0 ? o.jffsSize : 0x1C0000);
        ASSERT_EQ(root.size(), o.rootSize > 0 ? o.rootSize : 0x600000);
        EXPECT_TRUE(unzipEntry(archive, QStringLiteral("jimg")) == jffs);
        EXPECT_TRUE(unzipEntry(archive, QStringLiteral("cimg")) == root);
    }

    QString text(int n) { return program->form().GetStr(n); }

    QTemporaryDir work;
    tk::ScriptedPeople people;
    std::unique_ptr<tk::FakeBox> box;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ProgramUnderTest> program;
    // The bar values the wait window showed, by the message line it showed with them.
    std::map<QString, std::set<int>> shown;
    // Runs once, the first time the bar moves under that message line.
    std::map<QString, std::function<void()>> during;
};

TEST_F(FlashBackupE2E, ArchiveHoldsBothPartitionsAndTheBoxIsLeftClean)
{
    QDir().mkpath(backupDir());
    const QString chosen = backupDir() + QStringLiteral("/My_Flash_Image_Backup.flash");
    backUpInto(chosen);

    expectFinished();
    const QString archive = chosen + QStringLiteral(".tkz");
    expectArchiveHoldsTheBox(archive);
    expectClosedDown();
    expectBoxClean();
    EXPECT_FALSE(box->tmpEverHeldAll({"jimg", "cimg"}));

    ASSERT_EQ(people.offered.size(), 1);
    const tk::FileChoice& dialog = people.offered.first();
    EXPECT_EQ(dialog.kind, tk::FileChoice::SaveFile);
    EXPECT_EQ(dialog.suggestedName, QStringLiteral("My_Flash_Image_Backup.flash"));
    EXPECT_EQ(dialog.defaultSuffix, QStringLiteral("tkz"));
    EXPECT_EQ(dialog.filter, QStringLiteral("Dreambox backups (*.tkz)"));
    EXPECT_EQ(dialog.title, text(205));

    // bk's percentages of both partitions and the progress of both transfers.
    EXPECT_TRUE(shown[text(206)].count(7) && shown[text(206)].count(100));
    EXPECT_TRUE(shown[text(208)].count(2) && shown[text(208)].count(100));
    EXPECT_TRUE(shown[text(207)].count(100));
    EXPECT_GT(shown[text(207)].size(), 2u);

    // The next dialog opens where the first file went, also after a restart.
    people.choices.clear();
    program->pressBackup();
    startProgram();
    program->pressBackup();
    ASSERT_EQ(people.offered.size(), 3);
    EXPECT_EQ(people.offered[1].initialFolder, backupDir() + QStringLiteral("/"));
    EXPECT_EQ(people.offered[2].initialFolder, backupDir() + QStringLiteral("/"));
}

// Boxes whose partitions are smaller or larger than the usual ones are backed up whole.
TEST_F(FlashBackupE2E, PartitionsOfOtherSizesAreBackedUpWhole)
{
    QDir().mkpath(backupDir());
    const QString archive = backupDir() + QStringLiteral("/box.tkz");
    const struct {
        long jffs, root;
    } sizes[] = {{0x100000, 0x400000}, {0x280000, 0x7E0000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.jffs);
        tk::FakeBox::Options o;
        o.jffsSize = size.jffs;
        o.rootSize = size.root;
        program.reset();
        box.reset();
        box = tk::FakeBox::up(o);
        startProgram();
        backUpInto(archive);
        expectFinished();
        expectArchiveHoldsTheBox(archive);
        expectClosedDown();
        expectBoxClean();
    }
}

// A password the web requests refuse ("@") works for the backup: telnet and FTP take it.
class FlashBackupAtPasswordE2E : public FlashBackupE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options o;
        o.password = "quil@pane";
        return o;
    }
};

TEST_F(FlashBackupAtPasswordE2E, TheBackupWorksWithIt)
{
    QDir().mkpath(backupDir());
    const QString chosen = backupDir() + QStringLiteral("/My_Flash_Image_Backup.flash");
    backUpInto(chosen);
    expectFinished();
    expectArchiveHoldsTheBox(chosen + QStringLiteral(".tkz"));
    expectClosedDown();
    expectBoxClean();
}

TEST_F(FlashBackupE2E, AnExistingBackupIsReplacedWhole)
{
    QDir().mkpath(backupDir());
    const QString archive = backupDir() + QStringLiteral("/box.tkz");
    QFile old(archive);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(9 * 1024 * 1024, 'x'));  // longer than the new one
    old.close();

    backUpInto(archive);
    expectFinished();
    expectArchiveHoldsTheBox(archive);
}

TEST_F(FlashBackupE2E, BkFailuresEndWithTheirMessageAndTheNextBackupWorks)
{
    struct Case {
        const char* name;
        std::string breakBox;   // before the backup
        QString during;         // or while the bar moves under this text
        std::string mendBox;
        QString said;           // what the message says after "error while backup:"
    } cases[] = {
        {"error line at once", "mv /dev/mtd/1 /dev/mtd/1.away", {}, "mv /dev/mtd/1.away /dev/mtd/1",
         "*** JFFS READ OPEN ERROR!"},
        {"error line in the root phase", {}, text(207), "mv /dev/mtd/0.away /dev/mtd/0",
         "*** CRAMFS READ OPEN ERROR!"},
        {"exits without a line at once", "echo 0 > /etc/tksim/erasesize", {},
         "rm /etc/tksim/erasesize", "bk ended without its end line."},
        {"exits without a line in the root phase", {}, text(207), "rm /etc/tksim/erasesize",
         "bk ended without its end line."},
        // A box whose shell cannot run the program at all.
        {"bk cannot run", "mount -o remount,noexec /tmp", {}, "mount -o remount,exec /tmp",
         "-sh: /tmp/bk: Permission denied."},
    };
    const std::string rootPhaseBreak[] = {"", "mv /dev/mtd/0 /dev/mtd/0.away", "",
                                          "echo 0 > /etc/tksim/erasesize", ""};
    QDir().mkpath(backupDir());
    const QString archive = backupDir() + QStringLiteral("/box.tkz");
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.breakBox.empty()) {
            ASSERT_EQ(box->run(c.breakBox).status, 0);
        }
        if (!c.during.isEmpty()) {
            const std::string command = rootPhaseBreak[i];
            during[c.during] = [this, command] { box->run(command); };
        }
        backUpInto(archive);
        during.clear();
        expectFailed(QStringLiteral("error while backup:\r") + c.said);
        EXPECT_FALSE(QFile::exists(archive));
        expectClosedDown();
        expectBoxClean();

        ASSERT_EQ(box->run(c.mendBox).status, 0);
        backUpInto(archive);
        expectFinished();
        expectArchiveHoldsTheBox(archive);
        expectBoxClean();
        QFile::remove(archive);
        ++i;
    }
}

// A temporary folder that another local user could reach is never used: the user is told,
// nothing is written anywhere and nothing reaches the box.
TEST_F(FlashBackupE2E, UnsafeTemporaryFolderStopsTheBackupBeforeTheBox)
{
    const QString temp = program->form().TempDir;
    const QString elsewhere = work.filePath(QStringLiteral("elsewhere"));
    const QString archive = backupDir() + QStringLiteral("/box.tkz");
    QDir().mkpath(elsewhere);
    QDir().mkpath(backupDir());
    struct Case {
        const char* name;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to another folder", [&] { return QFile::link(elsewhere, temp); }},
        {"a folder of another user", [&] { return QDir().mkdir(temp) && ::chown(QFile::encodeName(temp), 4242, 4242) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant());
        backUpInto(archive);
        ASSERT_EQ(people.asked.size(), 1);
        EXPECT_EQ(people.asked.first().message, text(107) + "\r" + text(108) + "\r" + text(109));
        EXPECT_TRUE(people.told.isEmpty());
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        EXPECT_TRUE(QFileInfo(temp).isSymLink() || QDir(temp).isEmpty());
        EXPECT_FALSE(QFile::exists(archive));
        EXPECT_FALSE(box->tmpEverHeldAll({"bk"}));
        EXPECT_FALSE(program->connection().TnCnx1().isOpen());
        EXPECT_TRUE(program->form().PageControl1->isEnabled());
        EXPECT_FALSE(program->form().WAITform->isVisible());
        QFile::remove(temp);
        QDir().rmdir(temp);
    }
    backUpInto(archive);
    expectFinished();
}

// While the dumps are packed they are on the PC already: an FTP connection that goes then
// costs nothing.
TEST_F(FlashBackupE2E, FtpConnectionLostWhilePackingLosesNothing)
{
    QDir().mkpath(backupDir());
    const QString archive = backupDir() + QStringLiteral("/box.tkz");
    during[text(187)] = [this] { box->run("killall -KILL pure-ftpd"); };
    backUpInto(archive);
    expectFinished();
    expectArchiveHoldsTheBox(archive);
    expectClosedDown();
}

// A box slow enough that it is surely still dumping when it dies.
class SlowBoxFlashBackupE2E : public FlashBackupE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options options;
        options.blockDelayMs = 40;
        return options;
    }
};

TEST_F(SlowBoxFlashBackupE2E, BoxDyingEndsWithTheLostConnection)
{
    QDir().mkpath(backupDir());
    const QString archive = backupDir() + QStringLiteral("/box.tkz");
    during[text(208)] = [this] {
        // What counts here is that the program sees its connections go; how long the box's
        // servers take to stop listening afterwards is the simulated receiver's own business.
        try {
            box->die();
        } catch (const std::exception&) {
        }
    };
    backUpInto(archive);
    expectFailed(QStringLiteral("error while backup:\rThe connection to the box was lost during the backup. Nothing "
                                "on the box was changed: try the backup again once the box answers."));
    EXPECT_FALSE(QFile::exists(archive));
    expectClosedDown();

    // A box that is back (here: another one) is backed up as usual.
    box = tk::FakeBox::up(boxOptions());
    program->setBoxAddress(box->address());
    backUpInto(archive);
    expectFinished();
    expectArchiveHoldsTheBox(archive);
}

// bk stopped on the box (the connection stands, nothing more comes): after the silence limit
// the user is asked; not waiting ends the backup as failed, with the box cleared.
TEST_F(SlowBoxFlashBackupE2E, AStoppedBkIsAskedAboutAfterTheSilenceLimit)
{
    QDir().mkpath(backupDir());
    const QString archive = backupDir() + QStringLiteral("/box.tkz");
    program->connection().setSilenceLimits(1500, 1500);
    during[text(208)] = [this] { box->run("killall -STOP bk"); };
    people.answers = {tk::Question::ResultNo};
    backUpInto(archive);
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_TRUE(people.asked[0].message.startsWith(QStringLiteral("The box has stopped answering")))
        << people.asked[0].message.toStdString();
    people.asked.clear();
    expectFailed(QStringLiteral("error while backup:\rThe box stopped answering."));
    EXPECT_FALSE(QFile::exists(archive));
    expectClosedDown();
    expectBoxClean();
}

// Closing the program while bk dumps: bk is stopped and the box's /tmp (its RAM) cleared
// before the window closes.
TEST_F(SlowBoxFlashBackupE2E, ClosingTheProgramClearsTheBoxFirst)
{
    QDir().mkpath(backupDir());
    const QString archive = backupDir() + QStringLiteral("/box.tkz");
    ASSERT_TRUE(program->form().isVisible());
    bool closed = false;
    during[text(208)] = [&] {
        program->form().close();
        closed = true;
    };
    backUpInto(archive);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(QFile::exists(archive));
    expectBoxClean();
    EXPECT_NE(box->run("ps | grep -q '[/]tmp/bk'").status, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(program->form().isVisible());
}

// An upload into a full /tmp (the box's RAM) says what was full, the room there was and the
// room the backup needs, besides what the FTP server said.
TEST_F(FlashBackupE2E, AnUploadIntoAFullTmpSaysSo)
{
    struct Case {
        const char* name;
        std::string fill;
        QString room; // the room told
    } cases[] = {
        {"full before the flash dumper", "dd if=/dev/zero of=/tmp/filler bs=1M count=64 2>/dev/null; true",
         QStringLiteral("it had room for 0 KB")},
        // Something else on the box takes the room as the flash dumper arrives.
        {"filled as the flash dumper arrives", "echo bk > /etc/tksim/fill_at_upload", QStringLiteral("it had room for ")},
    };
    QDir().mkpath(backupDir());
    const QString archive = backupDir() + QStringLiteral("/box.tkz");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(box->run(c.fill).status, 0);
        backUpInto(archive);
        ASSERT_EQ(people.told.size(), 1);
        const QString told = people.told.first().text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("error while backup:\r"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("\rThe box's /tmp is full: ") + c.room)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral(" KB, the backup needs "))) << told.toStdString();
        EXPECT_FALSE(QFile::exists(archive));
        expectClosedDown();
        expectBoxClean();
        ASSERT_EQ(box->run("rm -f /tmp/filler /tmp/.tksim-filler /etc/tksim/fill_at_upload").status, 0);
    }
    backUpInto(archive);
    expectFinished();
}

TEST_F(FlashBackupE2E, FullDiskKeepsTheEarlierBackup)
{
    const QString smallTemp = folder->tempRoot();
    const QString smallBackups = backupDir();
    struct Case {
        const char* name;
        QString disk;
        const char* size;
        QString reason;  // part of the message
    } cases[] = {
        {"while the dumps are fetched", smallTemp, "3m", QStringLiteral("'/tmp/cimg'")},
        {"while the archive is written", smallBackups, "4m", QStringLiteral("I/O error 101")},
    };
    const QString systemReason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(c.disk, c.size);
        ASSERT_TRUE(disk.mounted());
        QDir().mkpath(backupDir());
        const QString archive = backupDir() + QStringLiteral("/box.tkz");
        QFile old(archive);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4 * 1024 * 1024 - 64 * 1024, 'o'));  // 64 KiB left free
        old.close();
        const QByteArray before = readAll(archive);

        backUpInto(archive);
        ASSERT_EQ(people.told.size(), 1);
        EXPECT_TRUE(people.told.first().text.contains(c.reason))
            << people.told.first().text.toStdString();
        EXPECT_TRUE(people.told.first().text.contains(systemReason))
            << people.told.first().text.toStdString();
        EXPECT_TRUE(people.asked.isEmpty());
        EXPECT_EQ(readAll(archive), before);
        EXPECT_EQ(QDir(backupDir()).entryList(QDir::Files), QStringList{"box.tkz"});
        expectClosedDown();
    }
    backUpInto(backupDir() + QStringLiteral("/box.tkz"));
    expectFinished();
}

} // namespace
