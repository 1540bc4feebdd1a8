#include "shell/restart/line_watch.h"
#include "shell/restart/restart_answers.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

using namespace tk;

namespace {

struct NullSink : LineParserSink {
    void send(const std::string&) override {}
    void ftpNoop() override {}
    void setWaitBar(int) override {}
    void setWaitLabel(const std::string&) override {}
    std::string loginName() override { return "root"; }
    std::string password() override { return "pw"; }
};

} // namespace

TEST(RbAnswer, SettlesOnFailureOrOnThePromptAfterRb)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool settled;
        std::optional<QString> failure;
    };
    const std::vector<Case> cases = {
        {"no front panel", {"/tmp/rb\r", "failed open ..\r", "TK>"}, true, "failed open .."},
        {"request refused", {"/tmp/rb\r", "FP_IOCTL_REBOOT sucks.\r", "TK>"}, true, "FP_IOCTL_REBOOT sucks."},
        {"rb ended quietly", {"/tmp/rb\r", "TK>"}, true, std::nullopt},
        {"a late prompt of the chmod before rb's echo", {"TK>", "/tmp/rb\r"}, false, std::nullopt},
        {"late chmod prompt, then rb fails", {"TK>", "/tmp/rb\r", "failed open .."}, true, "failed open .."},
        {"late echo and prompt of the chmod", {"chmod 755 /tmp/rb\r", "TK>", "/tmp/rb\r", "failed open .."},
         true, "failed open .."},
        {"echo behind the prompt", {"TK>/tmp/rb\r", "TK>"}, true, std::nullopt},
        {"nothing yet", {"/tmp/rb\r"}, false, std::nullopt},
        {"the prompt line after a failure changes nothing",
         {"/tmp/rb", "failed open ..", "TK>FP_IOCTL_REBOOT sucks."}, true, "failed open .."},
    };
    for (const Case& c : cases) {
        RbAnswer answer("/tmp/rb");
        for (const std::string& line : c.lines)
            answer.line(line);
        EXPECT_EQ(answer.settled(), c.settled) << c.name;
        EXPECT_EQ(answer.failure(), c.failure) << c.name;
    }
}

// The status echo is run by a real POSIX shell, the way the box's shell runs it,
// with stand-ins for the web request; the terminal's echo of the command line
// must not be taken for the status.
TEST(WebRequestStatus, ShellPrintsTheStatusAndTheEchoIsNotTakenForIt)
{
    struct Case {
        QString request;
        std::optional<int> status;
    };
    const std::vector<Case> cases = {{"true", 0}, {"false", 1}, {"sh -c 'exit 8'", 8}};
    for (const Case& c : cases) {
        const QString line = withWebRequestStatus(c.request);
        EXPECT_EQ(webRequestStatusIn(line.toStdString()), std::nullopt) << line.toStdString();
        QProcess sh;
        sh.start("/bin/sh", {"-c", line});
        ASSERT_TRUE(sh.waitForFinished(10000));
        const std::string out = sh.readAllStandardOutput().toStdString();
        EXPECT_EQ(webRequestStatusIn(out), c.status) << line.toStdString() << " printed " << out;
    }
    EXPECT_EQ(webRequestStatusIn("TK>"), std::nullopt);
}

TEST(WebRequestStatus, WgetErrorLines)
{
    EXPECT_EQ(wgetErrorIn("wget: server returned error: HTTP/1.0 401 Unauthorized\r"),
              QString("wget: server returned error: HTTP/1.0 401 Unauthorized"));
    EXPECT_EQ(wgetErrorIn("TK>wget -O /dev/null 'http://root:pw@1.2.3.4/x'"), std::nullopt);
    EXPECT_EQ(wgetErrorIn("Connecting to 1.2.3.4 (1.2.3.4:80)"), std::nullopt);
}

TEST(LineWatch, ChainsTheObserverBeforeAndPutsItBack)
{
    RunState state;
    NullSink sink;
    LineParser parser(state, sink);
    std::vector<std::string> before, watched;
    parser.lineObserver = [&](const std::string& l) { before.push_back(l); };
    {
        LineWatch watch(parser, [&](const std::string& l) { watched.push_back(l); });
        parser.feed("one\n");
    }
    parser.feed("two\n");
    EXPECT_EQ(before, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(watched, (std::vector<std::string>{"one"}));
}
