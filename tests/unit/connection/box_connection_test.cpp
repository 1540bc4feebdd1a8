#include "connection/box_address.h"
#include "connection/box_connection.h"
#include "test_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using tk::BoxConnection;

namespace {

// Counts the passes of a wait and feeds the parser on chosen passes; each
// pass takes its whole slice of a clock of its own.
struct PassScript {
    BoxConnection& conn;
    int passes = 0;
    qint64 nowMs = 0;
    std::map<int, std::string> feedAt; // pass number -> chunk arriving during it
    explicit PassScript(BoxConnection& c) : conn(c)
    {
        conn.setWaitHooks(
            [this](int ms) {
                ++passes;
                nowMs += ms;
                auto it = feedAt.find(passes);
                if (it != feedAt.end())
                    conn.parser().feed(it->second);
            },
            [this] { return nowMs; });
    }
};

using Clock = std::chrono::steady_clock;

// A shell on a thread of its own: after each command line it waits delayMs,
// notes the moment and sends the prompt.
class DelayedPromptServer {
public:
    explicit DelayedPromptServer(int delayMs) : m_delayMs(delayMs)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "no listening socket";
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~DelayedPromptServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_peer >= 0)
            ::shutdown(m_peer, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
        if (m_peer >= 0)
            ::close(m_peer);
    }
    quint16 port() const { return m_port; }
    // The moment the last prompt was sent.
    Clock::time_point sentAt() const { return Clock::time_point(Clock::duration(m_sentAt.load())); }

private:
    void serve()
    {
        m_peer = ::accept(m_listener, nullptr, nullptr);
        if (m_peer < 0)
            return;
        char byte;
        while (::read(m_peer, &byte, 1) == 1) {
            if (byte != '\r')
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
            m_sentAt = Clock::now().time_since_epoch().count();
            if (::write(m_peer, "TK>", 3) != 3)
                return;
        }
    }

    int m_delayMs;
    int m_listener = -1;
    std::atomic<int> m_peer{-1};
    quint16 m_port = 0;
    std::atomic<Clock::rep> m_sentAt{0};
    std::thread m_thread;
};

// Opens the command channel to a local server that accepts and says nothing.
bool openChannelTo(BoxConnection& conn, const QTcpServer& server)
{
    conn.TnCnx1().connectToHost("127.0.0.1", server.serverPort());
    QElapsedTimer clock;
    clock.start();
    while (!conn.TnCnx1().isOpen() && !clock.hasExpired(5000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return conn.TnCnx1().isOpen();
}

} // namespace

TEST(Waits, EndWhenTheDataArrivesNotAtTheEndOfTheirPass)
{
    constexpr int delayMs = 35; // not a whole number of 10 ms passes
    struct Case {
        const char* name;
        std::function<bool(BoxConnection&)> wait;
    };
    const std::vector<Case> cases = {
        {"prompt wait without limit", [](BoxConnection& c) { return c.WaitPrompt(0); }},
        {"prompt wait of 2000 ms", [](BoxConnection& c) { return c.WaitPrompt(2000); }},
        {"run-state wait in passes of 200 ms", [](BoxConnection& c) {
             c.state().PromptSeen = false;
             c.waitUntil([&c] { return c.state().PromptSeen; }, 200);
             return true;
         }},
    };
    for (const auto& c : cases) {
        TestHost host;
        BoxConnection conn(host);
        DelayedPromptServer server(delayMs);
        conn.TnCnx1().connectToHost("127.0.0.1", server.port());
        QElapsedTimer opening;
        opening.start();
        while (!conn.TnCnx1().isOpen() && opening.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(conn.TnCnx1().isOpen()) << c.name;
        // The quickest of a few rounds: a loaded machine may hold up any one of them.
        Clock::duration quickest = Clock::duration::max();
        for (int round = 0; round < 5; ++round) {
            const Clock::time_point asked = Clock::now();
            conn.TelnetString("true", true);
            ASSERT_TRUE(c.wait(conn)) << c.name;
            const Clock::time_point ended = Clock::now();
            EXPECT_GE(ended - asked, std::chrono::milliseconds(delayMs)) << c.name;
            quickest = std::min(quickest, ended - server.sentAt());
        }
        EXPECT_LT(quickest, std::chrono::milliseconds(3)) << c.name << ": "
            << std::chrono::duration<double, std::milli>(quickest).count() << " ms after the prompt was sent";
    }
}

TEST(WaitPrompt, PassArithmetic)
{
    struct Case {
        const char* name;
        int timeout;
        std::map<int, std::string> feed;
        bool result;
        int passes;
    };
    const std::vector<Case> cases = {
        {"no prompt within 2000 ms", 2000, {}, false, 201},
        {"prompt in pass 5 ends that pass", 2000, {{5, "TK>"}}, true, 5},
        {"prompt in the last pass", 100, {{11, "TK>"}}, true, 11},
        {"prompt in the pass before the last", 100, {{10, "TK>"}}, true, 10},
        {"prompt one pass too late", 100, {{12, "TK>"}}, false, 11},
        {"negative limit makes one pass", -5, {}, false, 1},
        {"prompt followed by a line in the same chunk", 200, {{3, "TK>ls\r\nfoo\r\n"}}, false, 21},
    };
    for (const auto& c : cases) {
        TestHost host;
        BoxConnection conn(host);
        PassScript script(conn);
        script.feedAt = c.feed;
        EXPECT_EQ(conn.WaitPrompt(c.timeout), c.result) << c.name;
        EXPECT_EQ(script.passes, c.passes) << c.name;
    }
}

TEST(WaitPrompt, UnlimitedWaitEndsOnClosedChannel)
{
    TestHost host;
    BoxConnection conn(host);
    PassScript script(conn);
    EXPECT_THROW(conn.WaitPrompt(0), tk::ConnectionLost);
    EXPECT_EQ(script.passes, 1);
    EXPECT_THROW(conn.waitUntil([] { return false; }), tk::ConnectionLost);
    // A prompt that came with the last data still counts.
    script.feedAt = {{script.passes + 1, "TK>"}};
    EXPECT_TRUE(conn.WaitPrompt(0));
}

// On a channel that stays open, only the closing program ends the wait.
TEST(WaitPrompt, UnlimitedWaitOnAnOpenChannelEndsWhenTheProgramCloses)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TestHost host;
    BoxConnection conn(host);
    ASSERT_TRUE(openChannelTo(conn, server));

    PassScript script(conn);
    script.feedAt = {{30, "TK>"}};
    EXPECT_TRUE(conn.WaitPrompt(0)) << "an open channel keeps the wait going until the prompt";

    const int before = script.passes;
    qint64 now = script.nowMs;
    conn.setWaitHooks(
        [&](int ms) {
            now += ms;
            if (++script.passes == before + 5)
                host.closing = true;
        },
        [&] { return now; });
    EXPECT_THROW(conn.WaitPrompt(0), tk::ConnectionLost);
    EXPECT_GE(script.passes, before + 5);
    EXPECT_THROW(conn.waitUntil([] { return false; }), tk::ConnectionLost);
    EXPECT_TRUE(conn.TnCnx1().isOpen());

    // A wait on a box program that writes the flash goes on through the close request and
    // ends on its condition, or on the channel closing.
    const int throughClose = script.passes;
    EXPECT_NO_THROW(conn.waitThroughClose([&] { return script.passes >= throughClose + 5; }));
    EXPECT_EQ(script.passes, throughClose + 5);
    conn.TnCnx1().close();
    EXPECT_THROW(conn.waitThroughClose([] { return false; }), tk::ConnectionLost);
}

// The box program finishes while the silence question is open: the answer No comes too late
// to abandon it, and the wait ends as done.
TEST(BoxProgramWait, AProgramThatFinishedWhileTheSilenceQuestionWasOpenIsNotAbandoned)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TestHost host;
    BoxConnection conn(host);
    ASSERT_TRUE(openChannelTo(conn, server));
    PassScript script(conn);
    conn.setSilenceLimits(1000, 1000);

    bool finished = false;
    host.answer = 7; // No: do not wait any longer
    host.onDialog = [&](const QString&) { finished = true; };
    EXPECT_NO_THROW(conn.waitForBoxProgram([&] { return finished; }, BoxConnection::ProgramWait::copy()));
    ASSERT_EQ(host.dialogs.size(), 1);
    EXPECT_TRUE(host.dialogs[0].startsWith("The box has stopped answering"));

    // Not finished: No ends the wait.
    finished = false;
    host.onDialog = {};
    EXPECT_THROW(conn.waitForBoxProgram([&] { return finished; }, BoxConnection::ProgramWait::copy()),
                 tk::WaitAbandoned);
}

TEST(WaitPrompt, KeptLineErrorEndsTheWait)
{
    TestHost host;
    BoxConnection conn(host);
    PassScript script(conn);
    // The mkfs answer cannot go out on a closed channel; the error is kept,
    // the next line is still interpreted, and the wait hands the error on.
    conn.state().MkfsConfirm = 1;
    script.feedAt = {{2, "Proceed anyway? (y,n)\r\nTK>"}};
    EXPECT_THROW(conn.WaitPrompt(50), tk::BoxLineError);
    EXPECT_EQ(script.passes, 2);
    EXPECT_EQ(conn.state().MkfsConfirm, 0);
}

TEST(Bracket, DisconnectWorksInAnyState)
{
    TestHost host;
    BoxConnection conn(host);
    host.enabled = false;
    ASSERT_TRUE(host.TEMP_DIR(true));
    QFile f(host.TempDir() + "/left");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(conn.TempDirAndConnect(1));
    EXPECT_TRUE(host.enabled);
    EXPECT_FALSE(QDir(host.TempDir()).exists());
    EXPECT_FALSE(conn.TempDirAndConnect(1)); // twice, nothing open
    EXPECT_FALSE(conn.TempDirAndConnect(7));
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST(Bracket, RefusesAnAddressThatIsNotPlain)
{
    TestHost host;
    host.address = "10.0.0.1; reboot";
    BoxConnection conn(host);
    int ended = 0;
    QObject::connect(&conn, &BoxConnection::operationEnded, [&] { ++ended; });
    EXPECT_THROW(conn.TempDirAndConnect(0), tk::BoxAddressError);
    EXPECT_FALSE(host.enabled);
    EXPECT_TRUE(conn.inOperation());
    conn.TempDirAndConnect(1);
    EXPECT_TRUE(host.enabled);
    EXPECT_FALSE(conn.inOperation());
    conn.TempDirAndConnect(1);
    EXPECT_EQ(ended, 1);
}

TEST(Bracket, ResourceIsWrittenToTheTemporaryFolder)
{
    TestHost host;
    BoxConnection conn(host);
    host.TEMP_DIR(true);
    const QString path = conn.writeResource("TESTPROG", "tp");
    QFile written(path), original(":/box/TESTPROG");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), original.readAll());
    EXPECT_EQ(path, host.TempDir() + "/tp");
    EXPECT_THROW(conn.writeResource("NOSUCH", "x"), tk::ResourceError);
}

TEST(BoxAddress, PlainAddressesOnly)
{
    for (const char* ok : {"192.168.0.12", "127.0.0.5", "dreambox", "box-1.local", "a.b.c"})
        EXPECT_TRUE(tk::isPlainBoxAddress(ok)) << ok;
    for (const char* bad : {"", "1.2.3.999", "1.2.3", "box;reboot", "box name", "-box", "a..b",
                            "$(reboot)", "box'x", "http://box", "box:80", "box\n"})
        EXPECT_FALSE(tk::isPlainBoxAddress(bad)) << bad;
}

// The answer goes into a file of the program's own, removed again, and wget's status ends the
// line: older wgets remove their output file on an error, so it is never a device.
TEST(WebRequest, OneQuotedWordWithTheLoginAsTyped)
{
    const QString after = QStringLiteral("; tkweb=$?; rm -f /tmp/tkweb; (exit $tkweb)");
    EXPECT_EQ(tk::webRequestCommand("root", "dreambox", "192.168.0.2", "/cgi-bin/admin?command=reboot"),
              "wget -O /tmp/tkweb 'http://root:dreambox@192.168.0.2/cgi-bin/admin?command=reboot'" + after);
    EXPECT_EQ(tk::webRequestCommand("ro ot", "a$b\"c'd e;f:h%41~+", "box", "/x?y='z'"),
              "wget -O /tmp/tkweb 'http://ro ot:a$b\"c'\\''d e;f:h%41~+@box/x?y='\\''z'\\'''" + after);
    EXPECT_THROW(tk::webRequestCommand("root", "pw", "box;reboot", "/"), tk::BoxAddressError);
}

TEST(WebRequest, ALoginTheUrlCannotCarryIsRefusedWithItsReason)
{
    struct Case {
        const char* user;
        const char* password;
        const char* problem;
    };
    for (const Case& c : {Case{"ro:ot", "pw", "the user name holds ':'"}, Case{"ro@ot", "pw", "the user name holds '@'"},
                          Case{"r/t", "pw", "the user name holds '/'"}, Case{"r?t", "pw", "the user name holds '?'"},
                          Case{"r#t", "pw", "the user name holds '#'"}, Case{"root", "quil@pane", "the password holds '@'"},
                          Case{"root", "a/b", "the password holds '/'"}, Case{"root", "a?b", "the password holds '?'"},
                          Case{"root", "a#b", "the password holds '#'"},
                          Case{"root", "a\nb", "the password holds a line end"},
                          Case{"ro\rot", "pw", "the user name holds a line end"}}) {
        const QString problem = tk::webLoginProblem(c.user, c.password);
        EXPECT_TRUE(problem.startsWith(c.problem)) << c.user << " " << c.password << ": " << problem.toStdString();
        EXPECT_THROW(tk::webRequestCommand(c.user, c.password, "box", "/"), tk::WebLoginError) << c.password;
    }
    EXPECT_EQ(tk::webLoginProblem("root", "q%u~il:pa ne+"), QString());
}

TEST(WebRequest, ShellSeesExactlyOneWord)
{
    // The box's shell must get the URL back unchanged, as one argument.
    for (const QString& text : {QString("plain"), QString("a b"), QString("$(id)`id`"), QString("it's \"q\"; x"),
                                QString("'''"), QString("\\n\\")}) {
        QProcess sh;
        sh.start("/bin/sh", {"-c", "printf '%s|' " + tk::shellQuote(text)});
        ASSERT_TRUE(sh.waitForFinished(5000));
        EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), text + "|") << text.toStdString();
    }
}
