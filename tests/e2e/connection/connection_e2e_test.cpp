// The box connection against the simulated receiver: real telnet, FTP and
// web servers on a loopback address of the test's own.

#include "connection/box_connection.h"
#include "fakebox/fakebox.h"
#include "test_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

using tk::BoxConnection;
using tk::FakeBox;

namespace {

// One simulated box and a connection to it. Members are destroyed in reverse order, so conn goes
// before the host and the box it works with.
struct Session {
    std::unique_ptr<FakeBox> box;
    TestHost host;
    std::unique_ptr<BoxConnection> conn;

    explicit Session(const FakeBox::Options& options = {})
    {
        box = FakeBox::up(options);
        host.address = QString::fromStdString(box->address());
        host.user = QString::fromStdString(options.user);
        host.pass = QString::fromStdString(options.password);
        conn = std::make_unique<BoxConnection>(host);
    }
    // Also runs when an ASSERT leaves the test early. Where a test has closed the connection
    // itself, this is a second close, which has to be harmless.
    ~Session()
    {
        if (conn)
            conn->TempDirAndConnect(1);
    }
    // Reads the box's file directly and not over FTP, so it checks a transfer independently. A
    // missing file gives an empty string, just like an empty one.
    std::string boxFile(const std::string& path) const
    {
        std::ifstream in(box->path(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST(ConnectionE2E, LoginGivesThePromptAndRunsCommands)
{
    TK_REQUIRE_FAKEBOX();
    Session s;
    ASSERT_TRUE(s.conn->TempDirAndConnect(0));
    EXPECT_TRUE(s.conn->state().LoggedIn);
    EXPECT_TRUE(s.conn->state().FtpConnected);
    EXPECT_FALSE(s.host.enabled);
    EXPECT_TRUE(s.host.dialogs.isEmpty());

    // The shell's prompt is our own: a command runs to it.
    s.conn->sendCommand("echo $PS1 > /tmp/ps1");
    EXPECT_EQ(s.boxFile("/tmp/ps1"), "TK>\n");

    // Without a prompt a limited wait runs out; an unlimited one gets it later.
    s.conn->TelnetString("read -t 3 nothing", true); // the box has no sleep: a read of the silent terminal
    // The read lasts 3 s, so the 2000 ms limit runs out first; 0 means no limit.
    EXPECT_FALSE(s.conn->WaitPrompt(2000));
    EXPECT_TRUE(s.conn->WaitPrompt(0));

    s.conn->TempDirAndConnect(1);
    EXPECT_TRUE(s.host.enabled);
    EXPECT_FALSE(s.conn->IdFTP1().isConnected());
    EXPECT_FALSE(s.host.anyTextHolds(s.host.pass));
}

TEST(ConnectionE2E, FailedLoginsAreToldToTheUser)
{
    TK_REQUIRE_FAKEBOX();
    struct Case {
        const char* name;
        FakeBox::Options options;
        QString password;
        bool kill;
        // 1 when no telnet server answers, 2 when the login is refused or stays unfinished.
        int result;
        bool stillLoggingIn;
    };
    FakeBox::Options noPrompt;
    noPrompt.noPasswordPrompt = true;
    const std::vector<Case> cases = {
        {"wrong password: refused at once", {}, "wrong-pass", false, 2, false},
        {"no password prompt: unfinished", noPrompt, "", false, 2, true},
        {"no telnet server", {}, "", true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.options);
        // Changed after the box is up, so only the program's side has the wrong password.
        if (!c.password.isEmpty())
            s.host.pass = c.password;
        if (c.kill)
            s.box->die();
        // The login is first tried alone to see its code, then closed and tried again through
        // TempDirAndConnect(0); both tries together may show just one dialog.
        EXPECT_EQ(s.conn->TELNETConnect(), c.result);
        EXPECT_EQ(s.conn->state().LoggingIn, c.stillLoggingIn);
        EXPECT_FALSE(s.conn->state().LoggedIn);

        s.conn->TempDirAndConnect(1);
        EXPECT_FALSE(s.conn->TempDirAndConnect(0));
        ASSERT_EQ(s.host.dialogs.size(), 1);
        const QString expected = "text31 " + s.host.address + "\r" + (c.result == 2 ? "text32\r" : "") + "text34";
        EXPECT_EQ(s.host.dialogs.first(), expected);
        EXPECT_FALSE(s.host.enabled);
        EXPECT_FALSE(s.conn->IdFTP1().isConnected());
        EXPECT_FALSE(s.host.anyTextHolds(s.host.pass));
    }
}

TEST(ConnectionE2E, ResourceUploadChmodAndRun)
{
    TK_REQUIRE_FAKEBOX();
    Session s;
    ASSERT_TRUE(s.conn->TempDirAndConnect(0));
    s.conn->uploadResource("TESTPROG", "tp", "/tmp/tp");
    s.conn->sendCommand("chmod 755 /tmp/tp");
    s.conn->sendCommand("/tmp/tp first second");
    // The program's own output shows that it arrived, was made executable and got both arguments.
    EXPECT_EQ(s.boxFile("/tmp/testprog.out"), "TESTPROG RAN first second\n");
}

TEST(ConnectionE2E, FtpKeepsBoxNamesAndSizes)
{
    TK_REQUIRE_FAKEBOX();
    Session s;
    ASSERT_TRUE(s.conn->TempDirAndConnect(0));
    tk::FtpClient& ftp = s.conn->IdFTP1();
    EXPECT_EQ(ftp.size("/tmp/does-not-exist"), -1);

    const QString local = s.conn->tempFile("up");
    QFile out(local);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QByteArray content(200000, '\0');
    // As 7 and 256 share no factor, each 256 bytes in a row hold every byte value: LF stands at 38
    // (266 - 256), CR at 75 (525 - 512). A transfer that changes line ends would show.
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    out.write(content);
    // QFile buffers its writes; closing flushes them before put() reads the file.
    out.close();

    // Characters with a meaning in a URL must arrive unchanged: a bare # or ? would cut the path
    // short, and %41 would decode to A.
    for (const QString& name : {QString("/tmp/a b#c%d.bin"), QString("/tmp/q?x %41 \u00e4")}) {
        SCOPED_TRACE(name.toStdString());
        ftp.put(local, name);
        EXPECT_EQ(s.boxFile(name.toStdString()).size(), static_cast<size_t>(content.size()));
        EXPECT_EQ(ftp.size(name), content.size());
        EXPECT_TRUE(ftp.nameList("/tmp").join('\n').contains(name.mid(5)));
        const QString back = s.conn->tempFile("back");
        // get() refuses an existing target, so a file left at this path by the round before would
        // fail this one.
        QFile::remove(back);
        ftp.get(name, back);
        QFile in(back);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), content);
        EXPECT_THROW(ftp.get(name, back), tk::FtpError); // never overwrites
        ftp.remove(name);
        EXPECT_EQ(ftp.size(name), -1);
    }
    // FTP commands end with CR LF, so this name would carry a second command, DELE.
    EXPECT_THROW(ftp.put(local, "/tmp/x\r\nDELE /tmp/y"), tk::FtpError);

    // While a transfer runs the handle is never entered again: a NOOP is
    // skipped, any other call refused.
    int skipped = 0, refused = 0;
    // The slot runs inside put(), in the middle of the transfer. It catches FtpError itself, as Qt
    // does not support exceptions leaving a slot.
    auto c = QObject::connect(&ftp, &tk::FtpClient::work, [&](qint64) {
        if (!ftp.noop())
            ++skipped;
        try {
            ftp.size("/tmp/up");
        } catch (const tk::FtpError&) {
            ++refused;
        }
    });
    ftp.put(local, "/tmp/up");
    QObject::disconnect(c);
    // Without this check, a signal that was never emitted would pass the next one as 0 == 0.
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(refused, skipped);
    EXPECT_EQ(ftp.size("/tmp/up"), content.size());

    ftp.changeDir("/tmp");
    EXPECT_EQ(ftp.currentDir(), "/tmp");
    EXPECT_THROW(ftp.changeDir("/no/such/folder"), tk::FtpError);
    EXPECT_TRUE(ftp.isConnected()); // a refused command keeps the session
    EXPECT_TRUE(ftp.noop());
}

TEST(ConnectionE2E, ReplyFiles)
{
    TK_REQUIRE_FAKEBOX();
    Session s;
    ASSERT_TRUE(s.conn->TempDirAndConnect(0));
    s.conn->sendCommand("uname -r > /tmp/rc");
    auto lines = s.conn->fetchReplyFile("/tmp/rc");
    ASSERT_TRUE(lines.has_value());
    // The fetched lines have lost their line ends, so the last one is put back for the comparison.
    EXPECT_EQ(lines->join('\n').toStdString() + "\n", s.box->run("uname -r").output);

    s.conn->sendCommand("echo -n x > /tmp/ls");
    // A reply that falls short gives no value, while a missing file throws, so a caller can tell
    // them apart.
    EXPECT_FALSE(s.conn->fetchReplyFile("/tmp/ls", 2).has_value());
    s.conn->sendCommand("echo a > /tmp/ls; echo b >> /tmp/ls");
    EXPECT_EQ(s.conn->fetchReplyFile("/tmp/ls", 2), QStringList({"a", "b"}));
    EXPECT_THROW(s.conn->fetchReplyFile("/tmp/none"), tk::FtpError);
}

TEST(ConnectionE2E, WebRequestArrivesWithTheRightUser)
{
    TK_REQUIRE_FAKEBOX();
    // The login arrives as typed; nothing of it runs in the box's shell (cwd /root).
    for (const std::string password : {"quilpane", "p$a\"b'c d;echo > pwned%41+~"}) {
        SCOPED_TRACE(password);
        FakeBox::Options options;
        options.password = password;
        Session s(options);
        ASSERT_TRUE(s.conn->TempDirAndConnect(0));
        s.conn->sendWebRequest("/cgi-bin/admin?command=standby", 0);
        const auto log = s.box->waitForWebLog(1, std::chrono::seconds(10));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_FALSE(log[0].refused);
        EXPECT_EQ(log[0].user, "root");
        EXPECT_EQ(log[0].path, "/cgi-bin/admin");
        EXPECT_EQ(log[0].query, "command=standby");
        EXPECT_FALSE(std::filesystem::exists(s.box->path("/root/pwned")));
        EXPECT_FALSE(s.host.anyTextHolds(s.host.pass));
    }
}

// A web request that outlasts its prompt wait leaves a prompt owed; the commands after it
// still run to their own prompt, not to the one owed.
TEST(ConnectionE2E, AWaitEndedOnItsLimitLeavesTheNextCommandsInStep)
{
    TK_REQUIRE_FAKEBOX();
    Session s;
    ASSERT_TRUE(s.conn->TempDirAndConnect(0));
    // Set through box->run, outside the telnet session under test. The answer then takes about 3 s
    // against a wait of 500 ms, so its prompt is still owed when the loop starts.
    ASSERT_EQ(s.box->run("echo 3 > /etc/tksim/web_delay_s").status, 0);
    s.conn->TelnetString(s.conn->webRequestCommandFor("/cgi-bin/admin?command=standby"), true);
    ASSERT_FALSE(s.conn->WaitPrompt(500));
    for (const char* step : {"1", "2"}) {
        SCOPED_TRACE(step);
        s.conn->sendCommand(QStringLiteral("sleep 1; echo %1 > /tmp/step").arg(step));
        // Had the owed prompt ended the wait, the file would be read too early: missing in step 1,
        // or still holding 1 in step 2.
        EXPECT_EQ(s.boxFile("/tmp/step"), std::string(step) + "\n");
    }
}

TEST(ConnectionE2E, BoxDyingEndsAnUnlimitedWait)
{
    TK_REQUIRE_FAKEBOX();
    Session s;
    ASSERT_TRUE(s.conn->TempDirAndConnect(0));
    s.conn->TelnetString("read -t 60 nothing", true);
    // The box dies on its own, while this thread waits.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        s.box->die();
    });
    try {
        s.conn->WaitPrompt(0);
        ADD_FAILURE() << "the wait ended without error";
    } catch (const tk::ConnectionLost& e) {
        EXPECT_STREQ(e.what(), "connection to the box lost");
    }
    // Joined before s goes away, since the lambda uses s.box, and because destroying a joinable
    // std::thread ends the program.
    killer.join();
    // The condition is never true, so only the loss already noticed can end this wait.
    EXPECT_THROW(s.conn->waitUntil([] { return false; }), tk::ConnectionLost);
    EXPECT_THROW(s.conn->TelnetString("ls", true), tk::ConnectionLost);
    s.conn->TempDirAndConnect(1);
    EXPECT_TRUE(s.host.enabled);
}

TEST(ConnectionE2E, ClosingTheProgramEndsAnUnlimitedWait)
{
    TK_REQUIRE_FAKEBOX();
    Session s;
    ASSERT_TRUE(s.conn->TempDirAndConnect(0));
    s.conn->state().BackupState = 1;
    s.conn->TelnetString("read -t 60 nothing", true);
    // The timer fires only while events are processed, so waitUntil() must keep them running.
    // Nothing prints an end line, so BackupState stays 1 and only host.closing can end the wait.
    QTimer::singleShot(200, [&] { s.host.closing = true; });
    EXPECT_THROW(s.conn->waitUntil([&] { return s.conn->state().BackupState != 1; }), tk::ConnectionLost);
}

TEST(ConnectionE2E, RechunkedStreamLosesNoMarkerOrPrompt)
{
    TK_REQUIRE_FAKEBOX();
    for (auto mode : {FakeBox::Rechunk::Split, FakeBox::Rechunk::Join, FakeBox::Rechunk::Bytes}) {
        SCOPED_TRACE(static_cast<int>(mode));
        FakeBox::Options options;
        options.rechunk = mode;
        Session s(options);
        ASSERT_TRUE(s.conn->TempDirAndConnect(0));
        tk::RunState& st = s.conn->state();
        st.BackupState = 1;
        // The marker is put together by the shell, so the echo of the command holds none.
        s.conn->TelnetString("for i in '  5' ' 50' ' 99'; do echo \"--- Bk\"\"j $i %\"; done;"
                             " echo \"--- Bk\"\"j END\"", true);
        s.conn->waitUntil([&] { return st.BackupState != 1; });
        EXPECT_EQ(st.BackupState, 2);
        // The prompt may have come in the chunk of the end line already.
        s.conn->waitUntil([&] { return st.PromptSeen; });
        // Each percentage has to arrive once and in order, its leading blanks dropped, however the
        // stream was cut or joined.
        EXPECT_EQ(s.host.waitBar, (std::vector<int>{5, 50, 99}));
        st.BackupState = 0;
        s.conn->sendCommand("true");
    }
}

TEST(ConnectionE2E, KeepAliveHoldsTheFtpSessionDuringLongBoxWork)
{
    TK_REQUIRE_FAKEBOX();
    FakeBox::Options options;
    // Shorter than both waits below. Lines come about 0.1 s apart, so eleven take some 1.1 s and
    // each NOOP arrives before the 2 s are over.
    options.ftpIdleSeconds = 2;
    Session s(options);
    ASSERT_TRUE(s.conn->TempDirAndConnect(0));
    tk::RunState& st = s.conn->state();

    // Progress lines for about 4 s: every eleventh sends a NOOP.
    st.BackupState = 1;
    s.conn->TelnetString("i=0; while [ $i -lt 40 ]; do echo \"--- Bk\"\"j $i %\"; read -t 0.1 nothing;"
                         " i=$((i+1)); done; echo \"--- Bk\"\"j END\"", true);
    s.conn->waitUntil([&] { return st.BackupState != 1; });
    s.conn->waitUntil([&] { return st.PromptSeen; });
    // A live session answers -1 for a missing file; a closed one throws, as below.
    EXPECT_EQ(s.conn->IdFTP1().size("/tmp/none"), -1);

    // The same wait without progress lines outlives the session.
    st.BackupState = 0;
    // Four seconds without a NOOP exceed the 2 s limit. The size() that then fails must also clear
    // FtpConnected.
    s.conn->sendCommand("read -t 4 nothing");
    EXPECT_THROW(s.conn->IdFTP1().size("/tmp/none"), tk::FtpError);
    EXPECT_FALSE(st.FtpConnected);
}

TEST(ConnectionE2E, MonitoredTransferShowsItsProgress)
{
    TK_REQUIRE_FAKEBOX();
    Session s;
    ASSERT_TRUE(s.conn->TempDirAndConnect(0));
    const QString local = s.conn->tempFile("big");
    QFile out(local);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(3 * 1024 * 1024, 'x'));
    out.close();

    s.host.multiboot = true;
    // Set before the transfer, as the percentage needs a total: 3 * 1024 * 1024 bytes are the 3072
    // Kb shown at the end.
    s.conn->state().ExpectedBytes = 3 * 1024 * 1024;
    s.conn->state().ShowTransfer = true;
    s.conn->IdFTP1().put(local, "/tmp/big");
    s.conn->state().ShowTransfer = false;

    // Must stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(s.host.mbBar.empty());
    EXPECT_TRUE(std::is_sorted(s.host.mbBar.begin(), s.host.mbBar.end()));
    EXPECT_EQ(s.host.mbBar.back(), 100);
    EXPECT_EQ(s.host.mbKbytes.last(), "(" + tk::formatGrouped(3072.0) + " Kb)");
    EXPECT_EQ(s.host.mbLabel.last(), "100 %");
}
