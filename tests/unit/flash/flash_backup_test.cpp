// The backup's order of steps and every way it can end, against a scripted box whose bk
// behaves as each case asks.
#include "flash/flash_backup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tk {
namespace {

// What bk does in one phase, seen from the command channel.
enum class Bk { EndLine, ErrorLine, ExitsSilently, ConnectionDrops };

std::string s(const QString& q) { return q.toStdString(); }

// Opening for writing truncates, so an earlier file of this name is replaced. A failed ASSERT
// leaves this helper alone, not the calling test, which runs on with the failure recorded.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as "<missing>", which keeps an absent target apart from an
// empty one when a failed backup is checked.
QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct ScriptedBox : FlashBackupBox {
    QString temp;
    bool loginWorks = true;
    Bk jffsPhase = Bk::EndLine;
    Bk rootPhase = Bk::EndLine;
    std::string failingCall;  // a log entry whose call throws
    std::vector<std::string> log;
    int state = 0;
    bool prompt = false;
    bool gocOnBox = false;
    int passes = 0;
    int expected = 0;            // size of the running transfer
    qint64 jffsRead = kJffsDumpSize;  // bytes bk reads from each partition
    qint64 rootRead = kRootDumpSize;
    std::string shortDump;       // a dump that arrives one byte short
    std::string otherOnBox;      // a dump whose size on the box is not what bk counted
    bool counts = true;          // bk prints its count lines
    QStringList said;            // what the box prints in place of bk's lines
    QString running;             // a flash program of an earlier run that ps lists

    // The entry is logged before the throw, so a failing step still shows up in the log that the
    // tests compare.
    void call(const std::string& entry)
    {
        log.push_back(entry);
        if (entry == failingCall)
            throw std::runtime_error("failed: " + entry);
    }

    bool connect() override
    {
        call("connect");
        return loginWorks;
    }
    void disconnect() noexcept override { log.push_back("disconnect"); }
    QString tempFile(const QString& pcName) const override { return temp + "/" + pcName; }
    void sendCommand(const QString& line) override
    {
        call(s(line));
        prompt = true;
    }
    void startCommand(const QString& line) override
    {
        call("start " + s(line));
        prompt = false;
    }
    QStringList boxSaid() const override { return said; }
    QString runningFlashProgram() override
    {
        call("ps");
        return running;
    }
    void removeFromBox(const QStringList& boxPaths) noexcept override
    {
        log.push_back("remove " + s(boxPaths.join(' ')));
    }
    void waitUntil(const std::function<bool()>& done) override
    {
        while (!done())
            pass();
    }
    void pumpEvents() override {}
    void pass()
    {
        if (++passes > 1000)
            throw std::runtime_error("wait never ended");
        const Bk* phase = state == 1 ? &jffsPhase : state == 2 && gocOnBox ? &rootPhase : nullptr;
        if (!phase)
            return;
        switch (*phase) {
        case Bk::EndLine: ++state; break;
        case Bk::ErrorLine: state = -1; break;
        case Bk::ExitsSilently: prompt = true; break;
        case Bk::ConnectionDrops: throw std::runtime_error("connection lost");
        }
    }
    QString writeResource(const QString& name, const QString& pcName) override
    {
        call("resource " + s(name) + " " + s(pcName));
        writeFile(tempFile(pcName), "bk program");
        return tempFile(pcName);
    }
    void upload(const QString& localPath, const QString& boxPath) override
    {
        call("put " + s(QDir(temp).relativeFilePath(localPath)) + " " + s(boxPath));
        gocOnBox = gocOnBox || boxPath == QStringLiteral("/tmp/goc");
    }
    void readRoomInTmp(const QString&, qint64) override {}
    QString whyTmpUploadFailed(qint64, qint64, bool) noexcept override { return {}; }
    void download(const QString& boxPath, const QString& localPath) override
    {
        call("get " + s(boxPath) + " state " + std::to_string(state));
        writeFile(localPath, QByteArray(expected - (s(boxPath) == shortDump ? 1 : 0), 'd'));
    }
    void deleteFile(const QString& boxPath) override { call("delete " + s(boxPath)); }
    qint64 boxFileSize(const QString& boxPath) override
    {
        call("size " + s(boxPath));
        const qint64 read = boxPath == QStringLiteral("/tmp/jimg") ? jffsRead : rootRead;
        return s(boxPath) == otherOnBox ? read - 0x10000 : read;
    }
    // As bk prints it: (bytes read) * 100 / base, truncated.
    int lastCount(const QString& tag) const override
    {
        if (!counts)
            return -1;
        return tag == QStringLiteral("Bkj") ? int(jffsRead * 100 / kJffsDumpSize) : int(rootRead * 100 / kRootDumpSize);
    }
    int backupState() const override { return state; }
    void setBackupState(int value) override
    {
        log.push_back("state " + std::to_string(value));
        state = value;
    }
    bool promptSeen() const override { return prompt; }
    void setTransfer(int expectedBytes, bool show) override
    {
        expected = expectedBytes;
        if (show)
            log.push_back("expect " + std::to_string(expectedBytes));
    }
};

// Keeps opening texts, messages and the bar in one list, so their order can be compared. Closing
// adds no entry and is seen through open_ alone.
struct RecordingWindow : FlashBackupWindow {
    std::vector<std::string> shown;
    bool open_ = false;
    void open(const QString& caption, const QString& message) override
    {
        open_ = true;
        shown.push_back(s(caption) + " / " + s(message));
    }
    void setMessage(const QString& message) override { shown.push_back(s(message)); }
    void showBar() override { shown.push_back("bar"); }
    void close() override { open_ = false; }
};

// Packs writes the archive and returns true. The other outcomes write nothing and differ in how
// they report it: LosesAnEntry returns false, DiskFull throws.
struct FakeArchiver : FlashArchiver {
    enum { Packs, LosesAnEntry, DiskFull } outcome = Packs;
    QString packedInto;
    QStringList packedFiles;
    bool packFlashBackup(const QString& archive, const QStringList& files) override
    {
        packedInto = archive;
        packedFiles = files;
        if (outcome == Packs)
            writeFile(archive, "new backup");
        if (outcome == DiskFull)
            throw std::runtime_error("No space left on device");
        return outcome == Packs;
    }
};

// An answer without a value plays the user who cancels the file question. Replacing a file is
// always agreed to, so that question never ends a run here.
struct ScriptedPeople : FlashBackupPeople {
    std::optional<QString> answer;
    int questions = 0;
    std::vector<std::string> told;
    std::optional<QString> chooseSaveFile(const SaveFileQuestion&) override
    {
        ++questions;
        return answer;
    }
    bool confirmReplace(const QString&) override { return true; }
    void tellFinished(const QString& text) override { told.push_back("finished: " + s(text)); }
    void tellError(const QString& text) override { told.push_back("error: " + s(text)); }
};

// Owns the four fakes and two separate folders: pcTemp receives bk and the dumps, folder holds the
// finished archive. A test scripts the fakes, calls run() and then reads what they recorded.
class FlashBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no backup runs without its
        // folders.
        ASSERT_TRUE(pcTemp.isValid() && folder.isValid());
        box.temp = pcTemp.path();
        target = folder.filePath(QStringLiteral("mine.tkz"));
        people.answer = target;
    }

    void run()
    {
        // The text function turns a number into "T" plus that number, so expectations name the
        // text number and not its wording. Each run builds a new FlashBackup, while lastDir and
        // the fakes carry over.
        FlashBackup backup({box, window, archiver, people,
                            [](int n) { return QStringLiteral("T%1").arg(n); }, lastDir});
        backup.run();
    }

    // Every ending leaves the same things behind: the window closed, the bracket closed after
    // it, the run state idle.
    void expectClosedDown()
    {
        EXPECT_FALSE(window.open_);
        ASSERT_FALSE(box.log.empty());
        EXPECT_EQ(box.log.end()[-2], "disconnect");
        EXPECT_EQ(box.log.back(), "state 0");
        EXPECT_EQ(box.state, 0);
    }

    QTemporaryDir pcTemp, folder;
    QString target;
    QString lastDir;
    ScriptedBox box;
    RecordingWindow window;
    FakeArchiver archiver;
    ScriptedPeople people;
};

TEST_F(FlashBackupTest, RunsTheStepsInOrderAndPacksBothDumps)
{
    run();

    const std::vector<std::string> expected = {
        "connect", "ps",
        "rm -rf /tmp/jimg", "rm -rf /tmp/cimg", "rm -rf /tmp/goc", "rm -rf /tmp/bk",
        "resource BK bk", "put bk /tmp/bk", "chmod 755 /tmp/bk",
        "state 1", "start /tmp/bk",
        "size /tmp/jimg", "expect 1835008", "get /tmp/jimg state 2",
        "delete /tmp/jimg", "put bk /tmp/goc",
        "size /tmp/cimg", "expect 6291456", "get /tmp/cimg state 3",
        "state 0",
        "rm -rf /tmp/cimg", "rm -rf /tmp/goc", "rm -rf /tmp/bk",
        "disconnect", "state 0",
    };
    EXPECT_EQ(box.log, expected);
    EXPECT_EQ(window.shown, (std::vector<std::string>{"T176 / T54", "bar", "T206", "T207", "T208",
                                                      "T207", "T187"}));
    EXPECT_EQ(archiver.packedFiles,
              (QStringList{pcTemp.filePath("jimg"), pcTemp.filePath("cimg")}));
    EXPECT_FALSE(QFile::exists(pcTemp.filePath("bk")));
    EXPECT_EQ(readFile(target), "new backup");
    EXPECT_EQ(lastDir, folder.path() + QStringLiteral("/"));
    EXPECT_EQ(people.told, (std::vector<std::string>{"finished: T188"}));
    expectClosedDown();
}

// A flash program of an earlier run still runs on the box: nothing is sent and none of the
// files in the box's /tmp, which are that program's, is removed.
TEST_F(FlashBackupTest, AFlashProgramOfAnEarlierRunStillRunningIsLeftAlone)
{
    for (const char* program : {"/tmp/er", "/tmp/re", "/tmp/bk"}) {
        SCOPED_TRACE(program);
        box.log.clear();
        people.told.clear();
        box.running = QString::fromLatin1(program);
        run();
        EXPECT_EQ(box.log, (std::vector<std::string>{"connect", "ps", "disconnect", "state 0"}));
        ASSERT_EQ(people.told.size(), 1u);
        EXPECT_EQ(people.told[0].rfind("error: error while backup:\r", 0), 0u) << people.told[0];
        EXPECT_NE(people.told[0].find(program), std::string::npos) << people.told[0];
        EXPECT_NE(people.told[0].find("Nothing has been sent to the box"), std::string::npos) << people.told[0];
        expectClosedDown();
    }
}

TEST_F(FlashBackupTest, EveryFailureReportsItsReasonKeepsTheOldFileAndClosesDown)
{
    struct Case {
        const char* name;
        Bk jffs, root;
        std::string failingCall;
        decltype(FakeArchiver::outcome) pack;
        QStringList said;
        std::string shortDump;
        std::string message;
        bool fetchedJffs;
        std::string otherOnBox = {};
        bool counts = true;
    } cases[] = {
        {"bk error line, jffs2 phase", Bk::ErrorLine, Bk::EndLine, "", FakeArchiver::Packs,
         {"*** JFFS READ ERROR!"}, "", "error while backup:\r*** JFFS READ ERROR!", false},
        {"bk error line, root phase", Bk::EndLine, Bk::ErrorLine, "", FakeArchiver::Packs,
         {"*** CRAMFS READ ERROR!"}, "", "error while backup:\r*** CRAMFS READ ERROR!", true},
        {"bk cannot run on a box of another kind", Bk::ExitsSilently, Bk::EndLine, "",
         FakeArchiver::Packs, {"/tmp/bk: line 1: syntax error: unexpected \")\""}, "",
         "error while backup:\r/tmp/bk: line 1: syntax error: unexpected \")\"", false},
        {"bk exits silently, root phase", Bk::EndLine, Bk::ExitsSilently, "",
         FakeArchiver::Packs, {}, "", "error while backup:\rbk ended without its end line", true},
        {"connection drops while bk runs", Bk::ConnectionDrops, Bk::EndLine, "",
         FakeArchiver::Packs, {}, "", "error while backup:\rconnection lost", false},
        {"download fails", Bk::EndLine, Bk::EndLine, "get /tmp/jimg state 2",
         FakeArchiver::Packs, {}, "", "error while backup:\rfailed: get /tmp/jimg state 2", false},
        {"jffs2 dump one byte short", Bk::EndLine, Bk::EndLine, "", FakeArchiver::Packs, {}, "/tmp/jimg",
         "error while backup:\r/tmp/jimg arrived with 1835007 of its 1835008 bytes", false},
        {"root dump one byte short", Bk::EndLine, Bk::EndLine, "", FakeArchiver::Packs, {}, "/tmp/cimg",
         "error while backup:\r/tmp/cimg arrived with 6291455 of its 6291456 bytes", true},
        {"root dump on the box not what bk counted", Bk::EndLine, Bk::EndLine, "", FakeArchiver::Packs, {}, "",
         "error while backup:\r/tmp/cimg holds 6225920 bytes, but bk counted 100 %", true, "/tmp/cimg"},
        {"bk printed no count line", Bk::EndLine, Bk::EndLine, "", FakeArchiver::Packs, {}, "",
         "error while backup:\rbk counted no bytes of /tmp/jimg", false, "", false},
        {"command fails", Bk::EndLine, Bk::EndLine, "chmod 755 /tmp/bk", FakeArchiver::Packs, {}, "",
         "error while backup:\rfailed: chmod 755 /tmp/bk", false},
        {"connect raises", Bk::EndLine, Bk::EndLine, "connect", FakeArchiver::Packs, {}, "",
         "error while backup:\rfailed: connect", false},
        {"an entry is not packed", Bk::EndLine, Bk::EndLine, "", FakeArchiver::LosesAnEntry, {}, "",
         "error while backup:\rnot every dump could be packed into TARGET", true},
        {"disk full while packing", Bk::EndLine, Bk::EndLine, "", FakeArchiver::DiskFull, {}, "",
         "error while backup:\rNo space left on device", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool oldBackup : {false, true}) {
            box = ScriptedBox();
            box.temp = pcTemp.path();
            box.jffsPhase = c.jffs;
            box.rootPhase = c.root;
            box.failingCall = c.failingCall;
            box.said = c.said;
            box.shortDump = c.shortDump;
            box.otherOnBox = c.otherOnBox;
            box.counts = c.counts;
            archiver.outcome = c.pack;
            people.told.clear();
            QFile::remove(target);
            if (oldBackup)
                writeFile(target, "old backup");

            run();

            QString message = QString::fromStdString(c.message);
            message.replace(QStringLiteral("TARGET"), target);
            EXPECT_EQ(people.told, (std::vector<std::string>{"error: " + s(message)}));
            // What the backup put into the box's /tmp goes, before the connection closes.
            EXPECT_EQ(box.log.end()[-3], "remove /tmp/bk /tmp/goc /tmp/jimg /tmp/cimg");
            EXPECT_EQ(readFile(target), oldBackup ? "old backup" : "<missing>");
            const auto fetched = std::find(box.log.begin(), box.log.end(), "delete /tmp/jimg");
            EXPECT_EQ(fetched != box.log.end(), c.fetchedJffs);
            expectClosedDown();
        }
    }
}

// Boxes whose partitions differ from the usual sizes are backed up whole: bk's counts end
// below or above 100, and each dump is fetched with the size bk counted.
TEST_F(FlashBackupTest, PartitionsOfOtherSizesAreFetchedWhole)
{
    const struct {
        qint64 jffs, root;
    } sizes[] = {{0x200000, 0x400000}, {0x20000, 0x7E0000}, {kJffsDumpSize + 1, kRootDumpSize - 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.jffs);
        box = ScriptedBox();
        box.temp = pcTemp.path();
        box.jffsRead = size.jffs;
        box.rootRead = size.root;
        people.told.clear();
        run();
        EXPECT_EQ(people.told, (std::vector<std::string>{"finished: T188"}));
        EXPECT_NE(std::find(box.log.begin(), box.log.end(), "expect " + std::to_string(size.jffs)), box.log.end());
        EXPECT_NE(std::find(box.log.begin(), box.log.end(), "expect " + std::to_string(size.root)), box.log.end());
    }
}

// The sizes each count line allows, at the edges of their percent.
TEST(DumpSizesForCount, CoverExactlyTheSizesBkPrintsThatCountFor)
{
    for (qint64 base : {qint64(kJffsDumpSize), qint64(kRootDumpSize), qint64(7)}) {
        for (int percent : {0, 1, 57, 99, 100, 101, 250}) {
            const DumpSizeRange r = dumpSizesForCount(percent, base);
            SCOPED_TRACE(std::to_string(base) + " " + std::to_string(percent));
            for (qint64 size : {r.least - 1, r.least, r.most, r.most + 1}) {
                if (size < 0)
                    continue;
                EXPECT_EQ(r.holds(size), size * 100 / base == percent) << size;
            }
        }
    }
    EXPECT_FALSE(dumpSizesForCount(-1, kJffsDumpSize).holds(0));
}

TEST_F(FlashBackupTest, FailedLoginEndsQuietlyAndCancelTouchesNothing)
{
    // A refused login returns false and does not throw: the connection is still closed and the
    // state reset, but no error is told. The throwing connect in the failure table does produce a
    // message.
    box.loginWorks = false;
    run();
    EXPECT_EQ(box.log, (std::vector<std::string>{"connect", "disconnect", "state 0"}));
    EXPECT_TRUE(people.told.empty());
    EXPECT_FALSE(window.open_);

    box = ScriptedBox();
    // Without a chosen file the run ends before connecting, so even the disconnect and "state 0"
    // entries are absent and the remembered folder stays.
    people.answer.reset();
    lastDir = QStringLiteral("/kept/");
    run();
    EXPECT_TRUE(box.log.empty());
    EXPECT_TRUE(window.shown.size() == 1);  // only the first run opened it
    EXPECT_EQ(lastDir, QStringLiteral("/kept/"));
    EXPECT_TRUE(people.told.empty());
}

} // namespace
} // namespace tk
