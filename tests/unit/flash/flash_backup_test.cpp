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

// Stands in for the box and for bk running on it. Calls are written to log as text, and state is
// the run state that both sides share: 1 while the jffs2 phase runs, 2 once it has ended, 3 after
// the root phase, -1 after an error line. The two Bk fields choose how each phase ends.
struct ScriptedBox : FlashBackupBox {
    QString temp;
    bool loginWorks = true;
    Bk jffsPhase = Bk::EndLine;
    Bk rootPhase = Bk::EndLine;
    // Must equal the whole log entry, for example "get /tmp/jimg state 2". Left empty it matches
    // no entry, so nothing fails.
    std::string failingCall;  // a log entry whose call throws
    std::vector<std::string> log;
    int state = 0;
    // True once a plain command has returned, false while a started one runs. It turns true again
    // when bk exits without a word.
    bool prompt = false;
    // Holds the root phase back: in state 2 a pass changes nothing until /tmp/goc has been
    // uploaded.
    bool gocOnBox = false;
    // Counted over the life of the box, not per wait, so a test that runs twice needs a new box to
    // start from zero.
    int passes = 0;
    int expected = 0;            // size of the running transfer
    std::string shortDump;       // a dump that arrives one byte short
    QStringList said;            // what the box prints in place of bk's lines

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
    // Pushes to the log directly instead of through call(), because an exception leaving a
    // noexcept function would end the test program.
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
    void removeFromBox(const QStringList& boxPaths) noexcept override
    {
        log.push_back("remove " + s(boxPaths.join(' ')));
    }
    // The condition is tested before the first pass, so a wait that is already satisfied does not
    // move the script on.
    void waitUntil(const std::function<bool()>& done) override
    {
        while (!done())
            pass();
    }
    void pumpEvents() override {}
    // One turn of the scripted bk. Waiting is the only thing that advances it, so no threads or
    // timers are needed and the order of log entries is the same on each run.
    void pass()
    {
        // Turns a wait whose condition can't come true into an exception after 1000 passes, where
        // the test would otherwise hang.
        if (++passes > 1000)
            throw std::runtime_error("wait never ended");
        // State 1 follows the jffs2 script and state 2 the root script, the latter only with goc
        // in place. In other states, such as 0, 3 or -1, there is no running phase and the pass
        // does nothing.
        const Bk* phase = state == 1 ? &jffsPhase : state == 2 && gocOnBox ? &rootPhase : nullptr;
        if (!phase)
            return;
        // An end line moves the state from 1 to 2 or from 2 to 3. A silent exit leaves the state
        // alone and brings back the prompt, so the waiting side has to watch both to notice it. A
        // dropped connection surfaces as an exception out of waitUntil.
        switch (*phase) {
        case Bk::EndLine: ++state; break;
        case Bk::ErrorLine: state = -1; break;
        case Bk::ExitsSilently: prompt = true; break;
        case Bk::ConnectionDrops: throw std::runtime_error("connection lost");
        }
    }
    // Creates a real local file, so that a test can later check that the backup removed its own
    // copy of bk.
    QString writeResource(const QString& name, const QString& pcName) override
    {
        call("resource " + s(name) + " " + s(pcName));
        writeFile(tempFile(pcName), "bk program");
        return tempFile(pcName);
    }
    void upload(const QString& localPath, const QString& boxPath) override
    {
        // The local path is logged relative to the temporary folder, whose name differs from run
        // to run. The expected log can then say "put bk /tmp/bk".
        call("put " + s(QDir(temp).relativeFilePath(localPath)) + " " + s(boxPath));
        // Once set it stays set, and uploading bk itself under /tmp/bk does not set it.
        gocOnBox = gocOnBox || boxPath == QStringLiteral("/tmp/goc");
    }
    void download(const QString& boxPath, const QString& localPath) override
    {
        // The state goes into the entry to prove that the fetch began after the phase had ended:
        // "get /tmp/jimg state 2" could not appear while state was still 1.
        call("get " + s(boxPath) + " state " + std::to_string(state));
        // The dump gets the size last given to setTransfer, so that call has to come first. For
        // the path named in shortDump one byte is held back: 1835008 expected gives a file of
        // 1835007.
        writeFile(localPath, QByteArray(expected - (s(boxPath) == shortDump ? 1 : 0), 'd'));
    }
    void deleteFile(const QString& boxPath) override { call("delete " + s(boxPath)); }
    int backupState() const override { return state; }
    // Logged without a chance to fail, so the closing "state 0" can't be turned into an error by
    // failingCall.
    void setBackupState(int value) override
    {
        log.push_back("state " + std::to_string(value));
        state = value;
    }
    bool promptSeen() const override { return prompt; }
    // The size is kept even when show is false, since download() depends on it. Only a shown
    // transfer leaves an "expect" entry.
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

    // The leading rm commands clear what an earlier run may have left. The same bk file is
    // uploaded twice, the second time as /tmp/goc, which lets the root phase start. The jffs2 dump
    // is deleted from the box before that, which is why jimg is absent from the closing rm
    // commands.
    const std::vector<std::string> expected = {
        "connect",
        "rm -rf /tmp/jimg", "rm -rf /tmp/cimg", "rm -rf /tmp/goc", "rm -rf /tmp/bk",
        "resource BK bk", "put bk /tmp/bk", "chmod 755 /tmp/bk",
        "state 1", "start /tmp/bk",
        "expect 1835008", "get /tmp/jimg state 2",
        "delete /tmp/jimg", "put bk /tmp/goc",
        "expect 6291456", "get /tmp/cimg state 3",
        "state 0",
        "rm -rf /tmp/cimg", "rm -rf /tmp/goc", "rm -rf /tmp/bk",
        "disconnect", "state 0",
    };
    EXPECT_EQ(box.log, expected);
    // The first entry joins caption and message with a slash. The fetching of the two dumps and
    // the packing show up as later messages in the same window.
    EXPECT_EQ(window.shown, (std::vector<std::string>{"T176 / T54", "bar", "T206", "T207", "T208",
                                                      "T207", "T187"}));
    EXPECT_EQ(archiver.packedFiles,
              (QStringList{pcTemp.filePath("jimg"), pcTemp.filePath("cimg")}));
    // The local bk copy must be gone, and it must not be among the packed files, which are the two
    // dumps with jimg first.
    EXPECT_FALSE(QFile::exists(pcTemp.filePath("bk")));
    EXPECT_EQ(readFile(target), "new backup");
    EXPECT_EQ(lastDir, folder.path() + QStringLiteral("/"));
    EXPECT_EQ(people.told, (std::vector<std::string>{"finished: T188"}));
    expectClosedDown();
}

TEST_F(FlashBackupTest, EveryFailureReportsItsReasonKeepsTheOldFileAndClosesDown)
{
    // One way to fail per row, with the remaining fields left at values that let the run succeed.
    // Thus the message tells which step ended the backup.
    struct Case {
        const char* name;
        Bk jffs, root;
        std::string failingCall;
        // The enum has no name of its own, so its type is taken from the field.
        decltype(FakeArchiver::outcome) pack;
        QStringList said;
        std::string shortDump;
        // The full text shown to the user. TARGET is replaced at run time, since the temporary
        // folder's path is not known in the table.
        std::string message;
        // Whether the run got as far as deleting jimg from the box, which comes after its complete
        // download.
        bool fetchedJffs;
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
         "error while backup:\r/tmp/jimg holds 1835007 bytes, not 1835008", false},
        {"root dump one byte short", Bk::EndLine, Bk::EndLine, "", FakeArchiver::Packs, {}, "/tmp/cimg",
         "error while backup:\r/tmp/cimg holds 6291455 bytes, not 6291456", true},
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
        // Both starts matter: a failure must not leave a partial archive where there was none, and
        // must not touch an archive that was already there.
        for (bool oldBackup : {false, true}) {
            // Log, state, prompt and pass count all have to start afresh, or entries of the
            // previous case would satisfy the checks of this one.
            box = ScriptedBox();
            box.temp = pcTemp.path();
            box.jffsPhase = c.jffs;
            box.rootPhase = c.root;
            box.failingCall = c.failingCall;
            box.said = c.said;
            box.shortDump = c.shortDump;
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
            // The size of jimg is checked before it is deleted from the box. A jimg of 1835007
            // bytes therefore leaves no delete entry, while a cimg one byte short fails later and
            // does.
            const auto fetched = std::find(box.log.begin(), box.log.end(), "delete /tmp/jimg");
            EXPECT_EQ(fetched != box.log.end(), c.fetchedJffs);
            expectClosedDown();
        }
    }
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
