// Image backup and restore against the simulated receiver: an image folder packed by the
// box's tar into an archive on the PC, and that archive unpacked into a new image folder.
#include "fakebox/fakebox.h"
#include "modal_answers.h"
#include "program_under_test.h"

#include "archive/tunzip.h"
#include "archive/tzip.h"
#include "multiboot/image_backup_rules.h"
#include "multiboot/image_restore.h"
#include "multiboot/multiboot_page.h"
#include "restart/box_restart.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace tk::multiboot {
namespace {

namespace fs = std::filesystem;

// The image folder that makeImage fills and backUpAlpha packs. It is row 1 of the image list,
// since SetUp's scan finds "stick" first and "alpha" second.
const std::string kAlpha = "/hdd/tkboot/alpha";
// Where the tar of a backup or restore lies on the device while they run.
const std::string kScratch = "/hdd/.tunerkeeper-tar";
const std::string kStickScratch = "/mnt/usb/.tunerkeeper-tar";

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// alike here; tests that care ask exists as well. Reading through QFile also lets it take a Qt
// resource path such as ":/box/GO".
QByteArray fileBytes(const fs::path& p)
{
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a folder holds, entry by entry below it: kind, mode, owner, link target or contents,
// and which earlier entry a hard link shares its file with. `skip`: names left out.
std::map<std::string, std::string> treeOf(const fs::path& top, const std::set<std::string>& skip = {})
{
    std::map<std::string, std::string> tree;
    std::map<ino_t, std::string> inodes;
    // The folder itself goes in too, under the name ".", so its own mode and owner are compared
    // and an empty folder still yields one entry. The walk does not enter folders reached through
    // a link, and it throws when `top` is missing.
    std::vector<fs::path> paths{top};
    for (const auto& e : fs::recursive_directory_iterator(top))
        paths.push_back(e.path());
    // Folder order on disk is arbitrary. Sorting fixes which name of a hard-linked file counts as
    // the first, so two trees give the same notes: bin/ash comes before bin/busybox, and it is
    // bin/busybox that gets "same file as bin/ash".
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
        const std::string rel = p == top ? "." : p.lexically_relative(top).string();
        // A name is left out when it, its first path part or its direct parent is in `skip`. So
        // "lost+found" takes its whole subtree along, while "bin/CJ_" takes itself and
        // bin/CJ_/services, but not something two levels below it.
        if (skip.count(rel) || skip.count(rel.substr(0, rel.find('/'))) || (rel.find('/') != std::string::npos
                                                                            && skip.count(rel.substr(0, rel.rfind('/')))))
            continue;
        // lstat describes a link itself; stat would describe its target, which for an absolute
        // link would be looked up on the PC and not on the box.
        struct stat st {};
        lstat(p.c_str(), &st);
        // The mask keeps the setuid, setgid and sticky bits beside the permissions. The mode is
        // written in decimal: 0755 reads 493, and 04755 reads 2541.
        std::string d = std::to_string(st.st_mode & 07777) + " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
        if (S_ISLNK(st.st_mode)) {
            // For a link the target replaces the text built above, so its mode and owner are not
            // compared.
            d = "link -> " + fs::read_symlink(p).string();
        } else if (S_ISDIR(st.st_mode)) {
            d = "dir " + d;
        } else if (S_ISREG(st.st_mode)) {
            // The text holds the first 32 bytes as 64 hex digits, then the full size. A change
            // further in that keeps the size does not show here; tests that need the whole
            // contents compare fileBytes.
            d = "file " + d + " " + fileBytes(p).toHex().left(64).toStdString() + " "
                + std::to_string(st.st_size);
            if (st.st_nlink > 1) {
                // emplace fails when the inode is already known, which makes this a later name of
                // the same file. The inode number serves as key and stays out of the text, because
                // a copy of the tree has other numbers.
                auto [it, first] = inodes.emplace(st.st_ino, rel);
                if (!first)
                    d += " same file as " + it->second;
            }
        } else {
            d = "other " + d;
        }
        tree[rel] = d;
    }
    return tree;
}

// Fixture with a box, a program and a scanned image list of its own for each test. A test scripts
// the answers in `people`, starts a backup or restore that runs to its end within the call, then
// compares three things: the message boxes in people.asked, the failures in people.told, and what
// lies on the box and on the PC.
class ImageBackupE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        TK_REQUIRE_FAKEBOX();
        FakeBox::Options o;
        o.usbFreeKb = 40000;
        o.usbImages = {"stick"};
        o.hddFreeKb = 60000;
        o.hddImages = {"alpha"};
        box = FakeBox::up(o);
        folder = std::make_unique<ProgramFolder>(dir.filePath(QStringLiteral("program")));
        program = std::make_unique<ProgramUnderTest>(*folder, box->address(), o.user, o.password);
        page = attachMultibootPage(form());
        attachBoxRestart(form());
        // The image and the boot files must be on the box before the click below, which makes the
        // page scan it.
        makeImage();
        write("/var/etc/tkboot", QByteArray(42312, 'L'));
        // The second line names the default image. The round trip expects it to become the
        // restored image's name; a restore with the option boxes off must leave it as it is here.
        write("/var/etc/tkboot.cfg", "1.0\nFlashImage\nyes\nyes\n");
        form().SB_Multiboot->click();
        // The order matters: backUpAlpha picks its image by row number, and this check makes sure
        // that row 1 is alpha.
        ASSERT_EQ(page->state().images, (QStringList{"stick", "alpha"}));
        // Drops what the scan may have asked, so that messages() in a test starts with that test's
        // own first question.
        people.asked.clear();
        archive = dir.filePath(QStringLiteral("alpha-backup.tkz"));
    }
    // Creates the folders above the file and replaces an existing file's contents. The explicit
    // chmod makes the mode independent of the umask the tests run under.
    void write(const std::string& boxPath, const QByteArray& bytes, mode_t mode = 0644)
    {
        fs::create_directories(box->path(boxPath).parent_path());
        std::ofstream(box->path(boxPath), std::ios::binary).write(bytes.constData(), bytes.size());
        chmod(box->path(boxPath).c_str(), mode);
    }
    // An image folder with what images hold: programs and links, a start script, private
    // files and folders, a hard link, a name with a blank, a stale go and Image.info.
    void makeImage()
    {
        // Number texts strung together, "0", "7919", "15838" and so on, give well over 100 KB that
        // are the same on each run and do not simply repeat one byte.
        QByteArray program;
        for (int i = 0; i < 30000; ++i)
            program += QByteArray::number(i * 7919 % 65521);
        write(kAlpha + "/bin/busybox", program, 0755);
        fs::create_symlink("busybox", box->path(kAlpha + "/bin/sh"));
        // A second name for the same file: treeOf shows the two as one, so a restore that made two
        // separate files of them would not give an equal tree.
        fs::create_hard_link(box->path(kAlpha + "/bin/busybox"), box->path(kAlpha + "/bin/ash"));
        write(kAlpha + "/etc/init.d/rcS", "#!/bin/sh\nmount -t jffs2 /dev/mtdblock/1 /var\n/var/etc/init\n", 0755);
        write(kAlpha + "/etc/secret", "s", 0600);
        write(kAlpha + "/docs/read me.txt", "hello\n");
        fs::create_directories(box->path(kAlpha + "/private"));
        chmod(box->path(kAlpha + "/private").c_str(), 0700);
        // An absolute link that leads out of the image folder. Nothing lies below it in the tar,
        // so it must pass the restore's check, unlike the "./lib" link with "./lib/init" under it
        // in the refused archives.
        fs::create_symlink("/tmp/var", box->path(kAlpha + "/var"));
        write(kAlpha + "/go", "# an old start script\n", 0755);
        write(kAlpha + "/Image.info", "info\n");
        // Files of another owner, and a program that runs as its owner.
        for (const char* f : {"/docs", "/bin/sh"})
            ASSERT_EQ(::lchown(box->path(kAlpha + f).c_str(), 2001, 2001), 0) << f;
        // Sets the setuid bit, which the tar has to carry there and back. bin/ash is the same file
        // and so gets the mode as well.
        ASSERT_EQ(box->run("chmod 4755 " + kAlpha + "/bin/busybox").status, 0);
    }
    // The texts of the message boxes in the order they came up, error boxes included. "T-188"
    // closes a finished backup and "T-204" a finished restore, so the tests of failures look for
    // their absence.
    QStringList messages() const
    {
        QStringList m;
        for (const Question& q : people.asked)
            m << q.message;
        return m;
    }
    // symlink_status does not follow the last link, so a link whose target is missing still counts
    // as present.
    bool exists(const std::string& boxPath) const { return fs::exists(fs::symlink_status(box->path(boxPath))); }
    // Tests compare this with an empty list: a backup or restore must take its helper files out of
    // the box's /tmp, however it ends.
    std::vector<std::string> tmpNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(box->path("/tmp")))
            names.push_back(e.path().filename().string());
        return names;
    }
    // Everything a restore could change on the box.
    std::map<std::string, std::string> boxState() const
    {
        // The hard disk's entries keep their plain names and the stick's get "usb/" in front, so
        // the same path on both devices gives two keys. lost+found belongs to the file system and
        // is left out on both.
        auto state = treeOf(box->path("/hdd"), {"lost+found"});
        for (auto& [k, v] : treeOf(box->path("/mnt/usb"), {"lost+found"}))
            state["usb/" + k] = v;
        state["cfg"] = fileBytes(box->path("/var/etc/tkboot.cfg")).toStdString();
        return state;
    }
    // du prints the size, a blank or tab, then the folder; the text before the first blank is the
    // number. Asking the box's own du gives the figure in the unit that the program's message is
    // expected to show.
    std::string duKb(const std::string& boxFolder) const
    {
        const std::string out = box->run("du -s " + boxFolder).output;
        return out.substr(0, out.find_first_of(" \t"));
    }
    // Runs a whole backup of alpha into `archive`. The first Ok accepts the question at the start;
    // a backup that fails early may leave the second unused, which does no harm, as the next call
    // assigns the list anew.
    void backUpAlpha()
    {
        people.answers = {Question::ResultOk, Question::ResultOk};
        people.choices = {archive};
        form().LB_img->setCurrentRow(1);
        form().SBbackup->click();
    }
    // An image backup of `entry` holding `tar`, written by the archive writer.
    QString archiveOf(const QByteArray& tar, const QString& entry = kImageTarEntry, std::int32_t size = -2)
    {
        // The archive writer gets nothing but the file's path, so the entry takes its name from
        // the file. Another `entry` therefore gives an archive in which the restore finds no image
        // tar.
        const QString tarFile = dir.filePath(entry);
        QFile f(tarFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(tar) == tar.size());
        f.close();
        archive::TZip zip;
        std::memcpy(zip.Signature.data(), kImageBackupSignature, 16);
        zip.ImageName = imageNameField(QStringLiteral("beta"));
        // -2 stands for the tar's real length. Other values go into the header as they are, so a
        // test can store -1 or 0 and see how the restore copes with a size that tells it nothing.
        zip.ImageSize = size == -2 ? static_cast<std::int32_t>(tar.size()) : size;
        // The counter gives each archive its own name (made-1.tkz, made-2.tkz), so a test can
        // build several and use them one after the other.
        const QString file = dir.filePath(QStringLiteral("made-%1.tkz").arg(++made));
        EXPECT_TRUE(zip.Compress(file.toStdString(), {tarFile.toStdString()}, ""));
        QFile::remove(tarFile);
        return file;
    }
    // The archive with one byte of its packed tar changed.
    static QString damaged(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Skips the program's header, the 30 bytes in front of the entry's name and the name
        // itself, then goes 20 bytes on. With the six letters of "imgbkp" that is 56 bytes past
        // the header.
        const qsizetype at = kArchiveHeaderSize + 30 + kImageTarEntry.size() + 20; // inside the entry's data
        // XOR with a value other than zero changes the byte whatever it was. The length stays the
        // same, so writing the bytes back from the start replaces the file exactly.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        f.seek(0);
        f.write(bytes);
        return file;
    }
    // `members` is Python code that runs with the tar open as `t` and the helper `add` at hand.
    // Names go into the tar as given, which allows members that packing a real folder would not
    // produce, such as "../../x" or a file below a link. add makes members without contents; an
    // empty `members` gives a valid tar with nothing in it.
    QByteArray pythonTar(const QString& members)
    {
        const QString file = dir.filePath(QStringLiteral("p.tar"));
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import io, sys, tarfile\nt = tarfile.open(sys.argv[1], 'w')\n"
                                     "def add(name, kind=tarfile.REGTYPE, link=''):\n"
                                     "    i = tarfile.TarInfo(name); i.type = kind; i.linkname = link\n"
                                     "    t.addfile(i, io.BytesIO(b''))\n")
                          + members + QStringLiteral("\nt.close()\n"),
                      file});
        // python3 has to be on the PC's search path. The wait ends after 30 seconds, so a script
        // that hangs fails the test instead of blocking it.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return fileBytes(file.toStdString());
    }
    TForm1& form() const { return program->form(); }
    // Stops the box's tar (SIGSTOP) at the first member it names; `tarStopped` tells whether
    // there was a tar to stop.
    void stopTarAtItsFirstLine()
    {
        program->connection().parser().lineObserver = [this](const std::string& line) {
            // TarPhase is 1 while the box's tar lists its members, in a backup as in a restore,
            // and their names start with "./". killall fails when no tar is running; tarStopped
            // then stays false and the next member's line tries again.
            if (!tarStopped && program->connection().state().TarPhase == 1 && line.rfind("./", 0) == 0)
                tarStopped = box->run("killall -STOP tar").status == 0;
        };
    }
    // Ends the watch and the stopped tar.
    void killStoppedTar()
    {
        // The observer goes first, so no late line can act on it. A stopped process does not act
        // on an ordinary signal until it is continued, but SIGKILL ends it at once. The tests call
        // this before their first ASSERT, since a failing one returns and would leave the stopped
        // tar behind.
        program->connection().parser().lineObserver = nullptr;
        box->run("killall -KILL tar");
    }

    // Members are destroyed in reverse order: the program goes first, then its folder, the box,
    // the scripted answers and last the directory on the PC. Keep what the program uses declared
    // above it.
    QTemporaryDir dir;
    ScriptedPeople people;
    std::unique_ptr<FakeBox> box;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ProgramUnderTest> program;
    MultibootPage* page = nullptr;
    QString archive;
    int made = 0;
    bool tarStopped = false;
};

TEST_F(ImageBackupE2E, BackupThenRestoreUnderANewNameGivesTheSameTree)
{
    // Measured before the backup; both the size button and the backup's first question must show
    // this figure.
    const std::string kb = duKb(kAlpha);
    form().LB_img->setCurrentRow(1);
    form().SB_imageSize->click();
    EXPECT_EQ(messages(), QStringList{QString::fromStdString("alpha\r" + kb + " Kb")});
    people.asked.clear();

    backUpAlpha();

    const QString sizeText = QString::fromStdString(kb) + QStringLiteral(" Kb");
    EXPECT_EQ(messages(), (QStringList{"T-183 \"alpha\"\r\rT-184 \"/hdd/tkboot/alpha\"\r\rT-185: " + sizeText, "T-188"}));
    // Guards the index below: exactly one file dialog came up, and the name it suggested comes
    // from the image.
    ASSERT_EQ(people.offered.size(), 1);
    EXPECT_EQ(people.offered[0].suggestedName, QStringLiteral("alpha.multiboot"));
    // Its own title, not the flash backup's.
    EXPECT_EQ(people.offered[0].title, QStringLiteral("Save the image backup as"));
    QFile backup(archive);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const auto header = parseImageBackupHeader(backup.read(kArchiveHeaderSize));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->name, QStringLiteral("alpha"));
    archive::TUnZip unzip;
    unzip.SetArcName(archive.toStdString());
    unzip.SetExtrPath(dir.filePath(QStringLiteral("out")).toStdString());
    fs::create_directories(dir.filePath(QStringLiteral("out")).toStdString());
    ASSERT_TRUE(unzip.Extract());
    EXPECT_FALSE(unzip.HadProblems());
    // The size in the header is the length of the tar itself, not du's figure for the folder. The
    // restore's texts are computed from it, as restoredKb shows further down.
    EXPECT_EQ(header->size, QFileInfo(dir.filePath(QStringLiteral("out/imgbkp"))).size());
    EXPECT_FALSE(exists(kScratch));
    EXPECT_FALSE(exists(kStickScratch));
    EXPECT_EQ(tmpNames(), std::vector<std::string>{});
    EXPECT_TRUE(people.told.isEmpty());

    // The restore: the stored name clashes (letter case aside) and is asked for again.
    people.asked.clear();
    // The restore opens its dialogs inside the call, so answers, names and the device button must
    // be in place before it. NameTyper gives "ALPHA", which brings up T-121, then "copy".
    // SpeedButton2 picks the hard disk, so the image lands in /hdd/tkboot; SpeedButton1 picks the
    // stick under /mnt/usb.
    people.answers = {Question::ResultYes, Question::ResultOk};
    NameTyper typer(form(), {"ALPHA", "copy"});
    DevicePresser chooser(form(), {form().DeviceForm->SpeedButton2});
    ASSERT_TRUE(form().CB_smartCopy->isChecked());

    page->Multiboot_Restore(archive);

    EXPECT_EQ(typer.offered.value(0), QStringLiteral("alpha"));
    // Whole kilobytes with the rest cut off: a tar of 10240 bytes reads "10 Kb", one of 1023 bytes
    // "0 Kb".
    const QString restoredKb = QString::number(header->size / 1024) + QStringLiteral(" Kb");
    EXPECT_EQ(messages(), (QStringList{"T-193 \"alpha\"?\rT-194 " + restoredKb, "T-121",
                                       "T-198 \"copy\"\r\rT-199: " + restoredKb, "T-204"}));
    EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
    const std::string copy = "/hdd/tkboot/copy";
    // What the restore writes, changes or leaves out by itself, so it cannot match the source and
    // is checked one by one below. `carried` adds the files that the settings carry-over puts into
    // bin.
    const std::set<std::string> fresh{"go", "imagename", "Image.info", "etc/init.d/rcS"};
    std::set<std::string> carried = fresh;
    carried.insert({"bin/CJ_data", "bin/CJ_merge", "bin/CJ_old", "bin/CJ_"});
    // The main check: apart from those names, kinds, modes, owners, link targets, hard links and
    // file sizes must survive the way through the box's tar, the archive and back.
    EXPECT_EQ(treeOf(box->path(copy), carried), treeOf(box->path(kAlpha), fresh));
    EXPECT_EQ(fileBytes(box->path(copy + "/imagename")), QByteArray("copy\n"));
    EXPECT_EQ(fileBytes(box->path(copy + "/go")), fileBytes(":/box/GO"));
    EXPECT_EQ(treeOf(box->path(copy)).at("go").substr(0, 9), "file 493 "); // mode 0755
    EXPECT_FALSE(exists(copy + "/Image.info"));
    // The carry-over: the hook goes in, the jffs2 mount stays.
    EXPECT_EQ(fileBytes(box->path(copy + "/etc/init.d/rcS")),
              QByteArray("#!/bin/sh\nmount -t jffs2 /dev/mtdblock/1 /var\n[ -f /bin/CJ_merge ] && /bin/CJ_merge\n"
                         "/var/etc/init\n"));
    EXPECT_TRUE(exists(copy + "/bin/CJ_merge"));
    // Rescanned, and the new image is the default.
    EXPECT_EQ(page->state().images, (QStringList{"stick", "alpha", "copy"}));
    // The second line has changed from FlashImage to the new image's name; the other lines must
    // stay untouched.
    EXPECT_EQ(fileBytes(box->path("/var/etc/tkboot.cfg")), QByteArray("1.0\ncopy\nyes\nyes\n"));
    EXPECT_FALSE(exists(kScratch));
    EXPECT_FALSE(exists(kStickScratch));
    EXPECT_EQ(tmpNames(), std::vector<std::string>{});
}

TEST_F(ImageBackupE2E, CancelAtTheStartLeavesTheBoxUnchanged)
{
    // A sound tar, so nothing but the Cancel can be what stops this restore.
    const QString made = archiveOf(pythonTar(QStringLiteral("add('./', tarfile.DIRTYPE)\nadd('./etc/init.d/rcS')")));
    const auto before = boxState();
    // Yes accepts the archive at T-193; Cancel then answers T-198, which names the target. That is
    // the last point at which the user can back out, so the box must still be as it was.
    people.answers = {Question::ResultYes, Question::ResultCancel};
    NameTyper typer(form(), {"beta"});
    DevicePresser chooser(form(), {form().DeviceForm->SpeedButton1});

    page->Multiboot_Restore(made);

    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].startsWith(QLatin1String("T-198 \"beta\""))) << messages()[1].toStdString();
    EXPECT_EQ(boxState(), before);
    EXPECT_EQ(tmpNames(), std::vector<std::string>{});
    EXPECT_TRUE(people.told.isEmpty());
}

TEST_F(ImageBackupE2E, AHostileOrMissingTarIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        QString archive;
        QString why;
    };
    // Four reasons to refuse. In the first, ./lib leads to /var/etc, so unpacking ./lib/init would
    // write /var/etc/init in the running system. The second climbs out with "..". The third holds
    // its tar under the wrong entry name, and the last has one byte changed.
    const Case cases[] = {
        {archiveOf(pythonTar(QStringLiteral("add('./lib', tarfile.SYMTYPE, '/var/etc')\nadd('./lib/init')"))),
         QStringLiteral("member \"./lib/init\" lies at or below the symbolic link \"lib\"")},
        {archiveOf(pythonTar(QStringLiteral("add('../../var/etc/init')"))),
         QStringLiteral("member \"../../var/etc/init\" leads out of the image folder")},
        {archiveOf("some bytes", QStringLiteral("other")), QStringLiteral("it holds no image tar")},
        {damaged(archiveOf(pythonTar(QStringLiteral("add('./a')")))), QStringLiteral("the archive is damaged")},
    };
    // Taken once for the whole loop: no case may change the box, so each is compared with the same
    // state.
    const auto before = boxState();
    for (const Case& c : cases) {
        people.asked.clear();
        people.answers = {Question::ResultYes, Question::ResultOk};
        NameTyper typer(form(), {"beta"});
        DevicePresser chooser(form(), {form().DeviceForm->SpeedButton2});

        page->Multiboot_Restore(c.archive);

        // The reader's own warning comes first when it found damage.
        ASSERT_GE(messages().size(), 3) << c.why.toStdString();
        // The last box must name both the archive and the exact reason, so a refusal for some
        // other reason fails the case.
        EXPECT_EQ(messages().last(), damagedImageBackupText(c.archive, c.why));
        EXPECT_EQ(people.asked.last().kind, Question::Error);
        EXPECT_EQ(boxState(), before);
        EXPECT_EQ(tmpNames(), std::vector<std::string>{});
    }
}

TEST_F(ImageBackupE2E, UnknownSizesAndAnEmptyTarRestoreWithoutAPercentage)
{
    // With both boxes off the restore adds nothing but go and imagename and leaves tkboot.cfg
    // alone; the expected entries and the last check in the loop rely on this.
    form().CB_smartCopy->setChecked(false);
    form().MB_chkbox5->setChecked(false);
    struct Case {
        QByteArray tar;
        std::int32_t size;
        QString name;
        std::set<std::string> entries;
    };
    // A stored size of -1 or 0 gives nothing to reckon a percentage from, and both are expected to
    // read "0 Kb". The empty tar must still give an image folder, holding just the two files that
    // the restore writes itself.
    const Case cases[] = {
        {pythonTar(QStringLiteral("add('./', tarfile.DIRTYPE)\nadd('./etc', tarfile.DIRTYPE)\nadd('./etc/x')")), -1,
         "unknown", {".", "etc", "etc/x", "go", "imagename"}},
        {pythonTar(QString()), 0, "empty", {".", "go", "imagename"}},
    };
    for (const Case& c : cases) {
        people.asked.clear();
        people.answers = {Question::ResultYes, Question::ResultOk};
        NameTyper typer(form(), {c.name});
        DevicePresser chooser(form(), {form().DeviceForm->SpeedButton1});

        page->Multiboot_Restore(archiveOf(c.tar, kImageTarEntry, c.size));

        EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
        // T-193 shows the name stored in the archive, which archiveOf sets to "beta"; T-198 shows
        // the name that was typed.
        EXPECT_EQ(messages(), (QStringList{"T-193 \"beta\"?\rT-194 0 Kb", "T-198 \"" + c.name + "\"\r\rT-199: 0 Kb", "T-204"}));
        std::set<std::string> entries;
        for (const auto& [path, what] : treeOf(box->path("/mnt/usb/tkboot/" + c.name.toStdString())))
            entries.insert(path);
        EXPECT_EQ(entries, c.entries);
        EXPECT_FALSE(exists(kScratch));
        EXPECT_EQ(fileBytes(box->path("/var/etc/tkboot.cfg")), QByteArray("1.0\nFlashImage\nyes\nyes\n"));
    }
}

TEST_F(ImageBackupE2E, ATarThatFailsOnTheBoxIsToldAndRemoved)
{
    // "x" is a file, so tar cannot make the folder x for x/y.
    const QString made = archiveOf(pythonTar(QStringLiteral("add('./', tarfile.DIRTYPE)\nadd('./x')\nadd('./x/y')")));
    people.answers = {Question::ResultYes, Question::ResultOk};
    NameTyper typer(form(), {"beta"});
    DevicePresser chooser(form(), {form().DeviceForm->SpeedButton2});

    page->Multiboot_Restore(made);

    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told[0].text.contains(QLatin1String("tar on the box failed"))) << people.told[0].text.toStdString();
    EXPECT_FALSE(messages().contains(QStringLiteral("T-204")));
    EXPECT_FALSE(exists(kScratch));
    EXPECT_FALSE(exists("/hdd/tkboot/beta")); // the half-made folder goes
    EXPECT_EQ(tmpNames(), std::vector<std::string>{});
    // The phase must be back at 0 after a failure too; the line observers and the rest of the
    // program go by it.
    EXPECT_EQ(program->connection().state().TarPhase, 0);
}

TEST_F(ImageBackupE2E, AFailedTarIsToldWithoutTheFinishedMessageAndLeavesNoTar)
{
    // The user's own folder where the tar went before.
    write("/hdd/img/mine.txt", "mine\n");
    // The image folder goes just before tar starts in it.
    program->connection().parser().lineObserver = [this](const std::string& line) {
        // The "ls -1R" line turns up after the user has agreed and before tar starts. Removing the
        // folder then lets the first question pass and makes tar itself fail.
        if (line.find("ls -1R") != std::string::npos)
            fs::remove_all(box->path(kAlpha));
    };

    backUpAlpha();

    program->connection().parser().lineObserver = nullptr;
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QLatin1String("T-183")));
    ASSERT_EQ(people.told.size(), 1);
    // The exit status depends on the box's tar, so only the text in front of it is compared.
    EXPECT_TRUE(people.told[0].text.startsWith(QLatin1String("tar on the box failed (exit status ")))
        << people.told[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_EQ(fileBytes(box->path("/hdd/img/mine.txt")), QByteArray("mine\n"));
    // Comparing the full list of names at the top of the disk also catches a tar left behind under
    // an unexpected name.
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(box->path("/hdd")))
        top.insert(e.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"img", "lost+found", "tkboot"}));
    EXPECT_EQ(tmpNames(), std::vector<std::string>{});
    EXPECT_EQ(program->connection().state().TarPhase, 0);
}

// Older tars leave members out and still end with status 0: names of 100 bytes or more, with
// a warning, or a member listed as packed whose write failed. The tar must hold exactly what
// tar listed, and tar may say nothing else: otherwise the backup is refused with the reason.
TEST_F(ImageBackupE2E, ATarThatLeavesMembersOutIsRefusedWithTheReason)
{
    // tar sees this folder as "./usr/share/", 12 characters, plus 60, a slash and 40: 113
    // characters, and 118 with "/file". That is beyond the 100 that the old tar can store, though
    // no single part of the path is long.
    const std::string deep = kAlpha + "/usr/share/" + std::string(60, 'd') + "/" + std::string(40, 'e');
    write(deep + "/file", "far down\n");
    struct Case {
        const char* oldTar;
        const char* reason;
    };
    const Case cases[] = {
        {"long", "tar on the box said: tar: Names longer than 100 chars not supported"},
        {"drop bin/sh", "the tar made on the box lacks \"./bin/sh\", which tar listed as packed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldTar);
        const auto before = treeOf(box->path(kAlpha));
        // Tells the simulated box which old tar to play; the second case overwrites the first.
        // "long" balks at long names with a warning, "drop bin/sh" lists that member but leaves it
        // out of the tar.
        ASSERT_EQ(box->run(std::string("echo '") + c.oldTar + "' > /etc/tksim/old_tar").status, 0);
        people.told.clear();
        people.asked.clear();

        backUpAlpha();

        ASSERT_EQ(people.told.size(), 1u);
        EXPECT_TRUE(people.told[0].text.contains(QLatin1String(c.reason))) << people.told[0].text.toStdString();
        EXPECT_EQ(messages().size(), 1); // the question before the backup, no finished message
        EXPECT_FALSE(QFile::exists(archive));
        EXPECT_FALSE(exists(kScratch));
        EXPECT_FALSE(exists(kStickScratch));
        EXPECT_EQ(treeOf(box->path(kAlpha)), before);
        EXPECT_EQ(tmpNames(), std::vector<std::string>{});
        EXPECT_EQ(program->connection().state().TarPhase, 0);
    }
}

TEST_F(ImageBackupE2E, TheUsersFoldersAreNotInTheWayAndAForeignScratchFolderIsNamed)
{
    // The user's own files where the tar and its folder went before.
    write("/hdd/img/mine.txt", "mine\n");
    write("/hdd/img.tar", "mine\n");
    write("/hdd/tkbackup/mine.txt", "also mine\n");
    form().CB_smartCopy->setChecked(false);
    form().MB_chkbox5->setChecked(false);
    const QString made = archiveOf(pythonTar(QStringLiteral("add('./etc/init.d/rcS')")));
    // Restores to the stick. The typer and the chooser live just as long as this one restore, so
    // they cannot act on dialogs of a later step.
    const auto restoreBeta = [&] {
        people.answers = {Question::ResultYes, Question::ResultOk};
        NameTyper typer(form(), {"beta"});
        DevicePresser chooser(form(), {form().DeviceForm->SpeedButton1});
        page->Multiboot_Restore(made);
    };
    const auto usersFilesKept = [&] {
        EXPECT_EQ(fileBytes(box->path("/hdd/img/mine.txt")), QByteArray("mine\n"));
        EXPECT_EQ(fileBytes(box->path("/hdd/img.tar")), QByteArray("mine\n"));
        EXPECT_EQ(fileBytes(box->path("/hdd/tkbackup/mine.txt")), QByteArray("also mine\n"));
    };

    backUpAlpha();
    EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
    EXPECT_TRUE(QFile::exists(archive));
    restoreBeta();
    EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
    EXPECT_TRUE(exists("/mnt/usb/tkboot/beta/etc/init.d/rcS"));
    usersFilesKept();
    EXPECT_FALSE(exists(kScratch));
    // Clears the way for the next restores under the same name. Without the new scan the page
    // would still list beta, and the typed name would be taken for a clash.
    fs::remove_all(box->path("/mnt/usb/tkboot/beta"));
    // Must go here, or the check below that a refused backup writes no archive would find this
    // one.
    QFile::remove(archive);
    form().SB_Multiboot->click();
    ASSERT_EQ(page->state().images, (QStringList{"stick", "alpha"}));

    // Something in the scratch folder's place that no backup or restore put there.
    fs::create_directories(box->path("/hdd/elsewhere"));
    // None of these is a leftover of the program's own: a foreign file alone, an img with another
    // file beside it, an img that is a folder, a plain file in the folder's place, and a link to a
    // folder that holds just an img. The last looks right inside, so the link itself has to be
    // noticed.
    const std::function<void()> foreign[] = {
        [&] { write(kScratch + "/mine.txt", "mine\n"); },
        [&] { write(kScratch + "/img", "a tar\n"); write(kScratch + "/notes", "mine\n"); },
        [&] { write(kScratch + "/img/mine.txt", "mine\n"); },
        [&] { write(kScratch, "a file\n"); },
        [&] { write("/hdd/elsewhere/img", "mine\n"); fs::create_directory_symlink("elsewhere", box->path(kScratch)); },
    };
    for (const auto& makeIt : foreign) {
        makeIt();
        // Taken after the foreign entry is in place, so the comparison also shows that the entry
        // itself was not touched.
        const auto before = boxState();
        // The restore goes to the stick and yet must be refused: its tar, too, would lie in the
        // scratch folder on the hard disk.
        for (bool backup : {true, false}) {
            people.told.clear();
            people.asked.clear();
            if (backup)
                backUpAlpha();
            else
                restoreBeta();
            ASSERT_EQ(people.told.size(), 1);
            EXPECT_EQ(people.told[0].text,
                      QString::fromStdString("\"" + kScratch + "\" is in the way: the program keeps its image tar there "
                                             "while it works, and this is not its own. Move or remove it, then try again."));
            EXPECT_FALSE(QFile::exists(archive));
            EXPECT_EQ(boxState(), before);
            EXPECT_EQ(tmpNames(), std::vector<std::string>{});
        }
        // remove_all takes away a link without following it, so the img that the linked folder
        // holds needs the second call.
        fs::remove_all(box->path(kScratch));
        fs::remove_all(box->path("/hdd/elsewhere/img"));
    }
    usersFilesKept();
}

// The connection lost during a backup's tar or a restore's upload leaves the tar's folder on the
// device; the next backup and restore clear it and go on.
TEST_F(ImageBackupE2E, ALeftoverOfACutBackupOrRestoreDoesNotBlockTheNext)
{
    // Four files of 4 MB each, 16 MB in all, keep tar and the later upload busy long enough to be
    // cut in the middle.
    for (int i = 0; i < 4; ++i)
        write(kAlpha + "/data" + std::to_string(i), QByteArray(4 << 20, char('a' + i)));
    form().CB_smartCopy->setChecked(false);
    form().MB_chkbox5->setChecked(false);
    const auto topOfDisk = [this] {
        std::set<std::string> top;
        for (const auto& e : fs::directory_iterator(box->path("/hdd")))
            top.insert(e.path().filename().string());
        return top;
    };
    // The names at the top of the disk before the first cut. One name more means a leftover, and
    // equality means that it has been cleared.
    const std::set<std::string> clean = topOfDisk();
    // A cut run tells exactly one failure and shows neither finished message. Clearing both lists
    // lets the next step count from zero.
    const auto toldFailure = [this] {
        EXPECT_EQ(people.told.size(), 1);
        EXPECT_FALSE(messages().contains(QStringLiteral("T-188")) || messages().contains(QStringLiteral("T-204")));
        people.told.clear();
        people.asked.clear();
    };

    bool hungUp = false;
    program->connection().parser().lineObserver = [&](const std::string& line) {
        // hungUp lets the cut happen once only, so the connection made for the next backup stays
        // up.
        if (!hungUp && program->connection().state().TarPhase == 1 && line.rfind("./", 0) == 0) {
            box->hangUpTelnet();
            hungUp = true;
        }
    };
    backUpAlpha();
    // The observer refers to the local hungUp and must not outlive it; with it gone, the second
    // backup also runs undisturbed.
    program->connection().parser().lineObserver = nullptr;
    ASSERT_TRUE(hungUp);
    toldFailure();
    // Without a leftover the next backup would prove nothing, so the test stops here if the cut
    // left none.
    ASSERT_EQ(topOfDisk().size(), clean.size() + 1) << "no leftover";

    backUpAlpha();
    EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_EQ(topOfDisk(), clean);
    people.asked.clear();

    // The restore's upload cut likewise.
    hungUp = false;
    QTimer watch;
    // An upload prints no member lines to watch for, so a timer polls the state. An interval of 0
    // fires each time the event loop runs while the restore waits; phase 2 with ShowTransfer set
    // marks the upload in progress.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const RunState& s = program->connection().state();
        if (!hungUp && s.TarPhase == 2 && s.ShowTransfer) {
            box->hangUpTelnet();
            hungUp = true;
        }
    });
    watch.start(0);
    const auto restoreAs = [&](const char* name) {
        people.answers = {Question::ResultYes, Question::ResultOk};
        NameTyper typer(form(), {name});
        DevicePresser chooser(form(), {form().DeviceForm->SpeedButton2});
        page->Multiboot_Restore(archive);
    };
    restoreAs("cut");
    watch.stop();
    ASSERT_TRUE(hungUp);
    toldFailure();
    ASSERT_EQ(topOfDisk().size(), clean.size() + 1) << "no leftover";

    // Typed under a new name, so that whatever may remain of "cut" cannot get in the way of this
    // restore.
    restoreAs("whole");
    EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
    // Compares all 4 MB; treeOf would look at no more than the first 32 bytes and the size.
    EXPECT_EQ(fileBytes(box->path("/hdd/tkboot/whole/data3")), fileBytes(box->path(kAlpha + "/data3")));
    EXPECT_EQ(topOfDisk(), clean);
    EXPECT_EQ(tmpNames(), std::vector<std::string>{});
}

TEST_F(ImageBackupE2E, AFolderMadeAfterTheScanIsNotRestoredInto)
{
    // Written after SetUp's scan, so the page does not list beta and accepts the name without
    // asking again. The refusal has to come from a look at the device itself; the tar holds a
    // precious.txt of its own that would otherwise replace this one.
    write("/hdd/tkboot/beta/precious.txt", "mine\n");
    people.answers = {Question::ResultYes, Question::ResultOk};
    NameTyper typer(form(), {"beta"});
    DevicePresser chooser(form(), {form().DeviceForm->SpeedButton2});

    page->Multiboot_Restore(archiveOf(pythonTar(QStringLiteral("add('./precious.txt')\nadd('./etc/init.d/rcS')"))));

    ASSERT_EQ(people.told.size(), 1);
    EXPECT_EQ(people.told[0].text, QStringLiteral("\"/hdd/tkboot/beta\" is already on the device."));
    EXPECT_EQ(fileBytes(box->path("/hdd/tkboot/beta/precious.txt")), QByteArray("mine\n"));
    EXPECT_FALSE(exists("/hdd/tkboot/beta/etc"));
    EXPECT_FALSE(exists(kScratch));
    EXPECT_EQ(tmpNames(), std::vector<std::string>{});
}

TEST_F(ImageBackupE2E, NothingIsWrittenThroughALinkTheTarPutInPlace)
{
    // Links a tar may hold (none lead a member outside): to a folder and a file of the running
    // system, to a folder on the device outside the image.
    fs::create_directories(box->path("/hdd/outside"));
    write("/hdd/outside/mine.txt", "mine\n");
    write("/var/etc/victim", "victim\n");
    // No member lies below a link here, so the check before sending lets these tars through and
    // they are unpacked. Each link sits where the restore writes next: the carry-over's bin/CJ_,
    // the start script, the bin and etc folders, and imagename. Writing through it would change
    // the running system or /hdd/outside.
    const QString cases[] = {
        QStringLiteral("add('./bin/CJ_', tarfile.SYMTYPE, '/var/tuxbox/config/enigma')\nadd('./etc/init.d/rcS')"),
        QStringLiteral("add('./bin/x')\nadd('./etc/init.d/rcS', tarfile.SYMTYPE, '/var/etc/victim')"),
        QStringLiteral("add('./bin', tarfile.SYMTYPE, '/hdd/outside')\nadd('./etc/init.d/rcS')"),
        QStringLiteral("add('./etc', tarfile.SYMTYPE, '/var/etc')"),
        QStringLiteral("add('./etc/init.d/rcS')\nadd('./imagename', tarfile.SYMTYPE, '/var/etc/victim')"),
    };
    ASSERT_TRUE(form().CB_smartCopy->isChecked());
    for (const QString& members : cases) {
        // /var also holds tkboot.cfg, so this shows as well that a refused image does not become
        // the default.
        const auto var = treeOf(box->path("/var"));
        const auto outside = treeOf(box->path("/hdd/outside"));
        people.asked.clear();
        people.told.clear();
        people.answers = {Question::ResultYes, Question::ResultOk};
        NameTyper typer(form(), {"beta"});
        DevicePresser chooser(form(), {form().DeviceForm->SpeedButton2});

        page->Multiboot_Restore(archiveOf(pythonTar(members)));

        EXPECT_EQ(treeOf(box->path("/var")), var) << members.toStdString();
        EXPECT_EQ(treeOf(box->path("/hdd/outside")), outside) << members.toStdString();
        ASSERT_EQ(people.told.size(), 1) << members.toStdString();
        EXPECT_TRUE(people.told[0].text.contains(QLatin1String("is a link"))) << people.told[0].text.toStdString();
        EXPECT_FALSE(messages().contains(QStringLiteral("T-204")));
        // The unpacked folder must go with the refusal; it also has to be gone for the next case
        // to use the name beta again.
        EXPECT_FALSE(exists("/hdd/tkboot/beta")) << members.toStdString();
        EXPECT_FALSE(exists(kScratch));
        EXPECT_EQ(tmpNames(), std::vector<std::string>{});
    }
}

// The box's answer to the link check lost on its way: the check is asked again, and a check
// that never gets its answer ends the restore with the unpacked folder kept.
TEST_F(ImageBackupE2E, ALostAnswerToTheLinkCheckIsAskedAgainAndRemovesNothing)
{
    form().CB_smartCopy->setChecked(false);
    form().MB_chkbox5->setChecked(false);
    const QString made = archiveOf(pythonTar(QStringLiteral("add('./etc/init.d/rcS')\nadd('./bin/busybox')")));
    struct Case {
        int answersLost;
        bool restored;
    };
    // With one answer lost, the second try must succeed. 100 is meant to exceed the number of
    // tries, so the program never gets its answer. The number goes into the image's name as well,
    // beta1 and beta100, which keeps the two runs apart.
    for (const Case& c : {Case{1, true}, Case{100, false}}) {
        const std::string image = "/hdd/tkboot/beta" + std::to_string(c.answersLost);
        int lost = 0;
        bool asked = false;
        program->connection().parser().lineObserver = [&](const std::string& line) {
            // Two steps: the line with the command sets `asked`, and the next line with the prompt
            // shows that the command has ended. Removing the reply file any earlier would miss it,
            // as the box would not have written it yet.
            if (line.find("if [ -L '") != std::string::npos) {
                asked = true;
            } else if (asked && line.find("TK>") != std::string::npos) {
                // The check has run: its reply file goes before the program fetches it.
                asked = false;
                // Counts a loss only if the file was really there, so the check of `lost` further
                // down proves that an answer did go missing.
                if (lost < c.answersLost && fs::remove(box->path("/tmp/rc")))
                    ++lost;
            }
        };
        people.asked.clear();
        people.told.clear();
        people.answers = {Question::ResultYes, Question::ResultOk};
        NameTyper typer(form(), {QString::fromStdString(image.substr(image.rfind('/') + 1))});
        DevicePresser chooser(form(), {form().DeviceForm->SpeedButton2});

        page->Multiboot_Restore(made);

        // The observer holds references to variables of this round of the loop and must go before
        // they do.
        program->connection().parser().lineObserver = nullptr;
        EXPECT_GE(lost, 1);
        // Holds in both cases. A missing answer is no proof of a link, so the unpacked folder
        // stays, whereas a link that was found makes the restore remove it.
        EXPECT_TRUE(exists(image + "/etc/init.d/rcS")) << image;
        EXPECT_TRUE(exists(image + "/bin/busybox")) << image;
        if (c.restored) {
            EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
            EXPECT_TRUE(messages().contains(QStringLiteral("T-204")));
            EXPECT_TRUE(exists(image + "/go"));
        } else {
            ASSERT_EQ(people.told.size(), 1);
            EXPECT_EQ(people.told[0].text, QString::fromStdString("the box did not tell whether \"" + image
                                                                  + "\" holds links."));
            EXPECT_FALSE(messages().contains(QStringLiteral("T-204")));
        }
        EXPECT_FALSE(exists(kScratch));
        EXPECT_EQ(tmpNames(), std::vector<std::string>{});
    }
}

TEST_F(ImageBackupE2E, TheBoxDyingDuringTheTarEndsWithTheLostConnection)
{
    program->connection().parser().lineObserver = [this](const std::string& line) {
        // Waits for a member under ./bin, so tar is already at work when the box goes down.
        if (program->connection().state().TarPhase == 1 && line.find("./bin") != std::string::npos)
            box->die();
    };

    backUpAlpha();

    program->connection().parser().lineObserver = nullptr;
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told[0].text.contains(QLatin1String("connection to the box lost"))) << people.told[0].text.toStdString();
    EXPECT_EQ(messages().size(), 1); // the question before the backup, no finished message
    EXPECT_FALSE(QFile::exists(archive));
    // The box is gone, so just the program's side is checked: no archive on the PC, no phase left
    // set, and the pages usable again.
    EXPECT_EQ(program->connection().state().TarPhase, 0);
    EXPECT_TRUE(form().PageControl1->isEnabled());
}

// tar stopped on the box (the connection stands): the shell goes on with the command line, so
// the backup ends as failed with tar's status; the image folder stays, the scratch folder goes.
TEST_F(ImageBackupE2E, AStoppedTarEndsTheBackupAsFailed)
{
    // Enough for tar to be still at work when the stop comes.
    for (int i = 0; i < 8; ++i)
        write(kAlpha + "/data" + std::to_string(i), QByteArray(4 << 20, char('a' + i)));
    // Kept in full, because the failed backup must not have altered the image it was reading.
    const QByteArray kept = fileBytes(box->path(kAlpha + "/data7"));
    stopTarAtItsFirstLine();

    backUpAlpha();

    // Comes before the assertions, so that a failing one cannot leave the stopped tar on the box.
    killStoppedTar();
    ASSERT_TRUE(tarStopped) << "tar ended before it could be stopped";
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told[0].text.startsWith(QLatin1String("tar on the box failed (exit status ")))
        << people.told[0].text.toStdString();
    EXPECT_EQ(messages().size(), 1); // the question before the backup, no finished message
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_FALSE(exists(kScratch));
    EXPECT_FALSE(exists(kStickScratch));
    EXPECT_EQ(fileBytes(box->path(kAlpha + "/data7")), kept);
    EXPECT_EQ(program->connection().state().TarPhase, 0);
    EXPECT_TRUE(form().PageControl1->isEnabled());
}

// The restore's tar stopped likewise: the half-made image folder and the scratch folder go.
TEST_F(ImageBackupE2E, AStoppedTarEndsTheRestoreAsFailed)
{
    // Builds its own members because `add` makes empty ones: data0 to data5 with 4 MB each, filled
    // with the letters a to f, so 24 MB keep tar unpacking when the stop comes.
    const QString made = archiveOf(pythonTar(QStringLiteral(
        "add('./', tarfile.DIRTYPE)\n"
        "for n in range(6):\n"
        "    i = tarfile.TarInfo('./data%d' % n); i.size = 4 << 20; t.addfile(i, io.BytesIO(bytes([97 + n]) * i.size))")));
    // Another image on the same disk; clearing away the half-made beta must not touch it.
    const auto before = treeOf(box->path(kAlpha));
    stopTarAtItsFirstLine();
    people.answers = {Question::ResultYes, Question::ResultOk};
    NameTyper typer(form(), {"beta"});
    DevicePresser chooser(form(), {form().DeviceForm->SpeedButton2});

    page->Multiboot_Restore(made);

    killStoppedTar();
    ASSERT_TRUE(tarStopped) << "tar ended before it could be stopped";
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told[0].text.contains(QLatin1String("tar on the box failed (exit status ")))
        << people.told[0].text.toStdString();
    EXPECT_FALSE(messages().contains(QStringLiteral("T-204")));
    EXPECT_FALSE(exists("/hdd/tkboot/beta"));
    EXPECT_FALSE(exists(kScratch));
    EXPECT_FALSE(exists(kStickScratch));
    EXPECT_EQ(treeOf(box->path(kAlpha)), before);
    EXPECT_EQ(tmpNames(), std::vector<std::string>{});
    EXPECT_EQ(program->connection().state().TarPhase, 0);
}

} // namespace
} // namespace tk::multiboot
