// The restart buttons of the main window against the simulated receiver.
#include "connection/line_watch.h"
#include "fakebox/fakebox.h"
#include "shell/main_form.h"
#include "restart/box_restart.h"
#include "shell/session/box_session.h"
#include "shell/testing/scripted_people.h"
#include "restart_window.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using namespace std::chrono_literals;
using namespace tk;

namespace {

// Presses the restart buttons with a scripted person answering, then compares what that person was
// shown with what the simulated box recorded in its front panel log, event log and web log.
// Restart holds one such run: the box comes up first, because the window is built from its
// address. Answers have to be queued before the click, which runs the whole operation; after a
// Yes, asked[0] is the confirmation and asked[1] the closing message or the failure. Whatever the
// outcome of a confirmed restart, expectClosedBracket then checks that the program has let go of
// the box.
struct Restart {
    std::unique_ptr<FakeBox> box;
    ScriptedPeople people;
    std::unique_ptr<tk::testing::RestartWindow> window;
    TForm1* form = nullptr;
    BoxSession* session = nullptr;
    BoxRestart* restart = nullptr;
    // Whether the main window was enabled when each question was asked.
    QList<bool> enabledWhenAsked;

    // form is borrowed from window, which owns it. Members are destroyed in reverse order, so the
    // window goes before the people it asks and the box it talks to.
    explicit Restart(const FakeBox::Options& boxOptions = {})
    {
        box = FakeBox::up(boxOptions);
        window = std::make_unique<tk::testing::RestartWindow>(QString::fromStdString(box->address()));
        form = window->form.get();
        session = window->session;
        restart = window->restart;
        // The entries line up with people.asked by index. The handler captures this, so a Restart
        // must stay where it was built.
        people.onAsk = [this](const Question&) { enabledWhenAsked << form->PageControl1->isEnabled(); };
    }

    // A log that does not exist reads as an empty string, so an empty result also covers a front
    // panel that was never asked.
    std::string frontPanelLog() const
    {
        std::ifstream in(box->path("/dev/dbox/fp0.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Looks at the event log as it stands and does not wait. A test that expects a restart which
    // may come late uses waitForEvent instead.
    bool restarted() const
    {
        for (const std::string& e : box->eventLog())
            if (e == "restart")
                return true;
        return false;
    }

    // The three traces an operation must not leave behind: a disabled window, its temporary folder
    // and an open connection.
    void expectClosedBracket() const
    {
        EXPECT_TRUE(form->PageControl1->isEnabled());
        EXPECT_FALSE(QDir(form->TempDir).exists());
        EXPECT_FALSE(session->connection().TnCnx1().isOpen());
    }
};

} // namespace

TEST(RestartE2E, HardRestartAsksTheFrontPanel)
{
    TK_REQUIRE_FAKEBOX();
    Restart r;
    r.people.answers = {Question::ResultYes};
    r.form->SBhardReset->click();

    EXPECT_EQ(r.frontPanelLog(), "request 2\n");
    // The box may record the restart after the click has returned, so this waits for the event.
    EXPECT_TRUE(r.box->waitForEvent("restart", 5s));
    ASSERT_EQ(r.people.asked.size(), 2);
    const Question& done = r.people.asked[1];
    EXPECT_EQ(done.message, "text124");
    EXPECT_EQ(done.kind, Question::Information);
    EXPECT_EQ(done.buttons, Question::Ok);
    EXPECT_EQ(done.beep, 0u);
    // The closing message comes while the operation still holds the window.
    EXPECT_FALSE(r.enabledWhenAsked[1]);
    EXPECT_TRUE(r.people.told.isEmpty());
    r.expectClosedBracket();
}

// The connection drops after rb's command line went out, before the shell's echo of it came
// back: the box is going down, so that is a restart too.
TEST(RestartE2E, HardRestartWhoseConnectionDropsBeforeTheEchoIsARestart)
{
    TK_REQUIRE_FAKEBOX();
    Restart r;
    // Once chmod's prompt is in, the box's login shell stops (its line editing echoes
    // nothing more) and the box drops its connections a moment later.
    bool chmodSent = false;
    bool stopped = false;
    LineWatch watch(r.session->connection().parser(), [&](const std::string& line) {
        chmodSent = chmodSent || line.find("chmod 755 /tmp/rb") != std::string::npos;
        if (!chmodSent || stopped || line.find("TK>") == std::string::npos)
            return;
        stopped = true;
        r.box->run("for d in /proc/[0-9]*; do case \"$(cat $d/cmdline 2>/dev/null)\" in -sh*) kill -STOP "
                   "${d#/proc/};; esac; done");
        QTimer::singleShot(300, [&r] { r.box->die(); });
    });
    r.people.answers = {Question::ResultYes};
    r.form->SBhardReset->click();

    ASSERT_TRUE(stopped);
    ASSERT_EQ(r.people.asked.size(), 2);
    EXPECT_EQ(r.people.asked[1].message.toStdString(), "text124");
    EXPECT_TRUE(r.people.told.isEmpty()) << r.people.told.first().text.toStdString();
    r.expectClosedBracket();
}

TEST(RestartE2E, HardRestartTellsWhenRbFails)
{
    TK_REQUIRE_FAKEBOX();
    struct Case {
        const char* breakBox;
        const char* answer;
    };
    // Each case fails at another point: without fp0 the device cannot be opened, with a folder in
    // place of its log it opens but the request fails, and with noexec the uploaded program does
    // not start.
    const Case cases[] = {
        {"rm /dev/dbox/fp0", "failed open .."},
        {"rm -f /dev/dbox/fp0.log && mkdir /dev/dbox/fp0.log", "FP_IOCTL_REBOOT sucks."},
        // rb cannot run at all: the shell's own answer is what the user needs.
        {"mount -o remount,noexec /tmp", "Permission denied"},
    };
    for (const Case& c : cases) {
        // A fresh box for each case, because the damage is not undone.
        Restart r;
        ASSERT_EQ(r.box->run(c.breakBox).status, 0) << c.breakBox;
        r.people.answers = {Question::ResultYes};
        r.form->SBhardReset->click();

        ASSERT_EQ(r.people.asked.size(), 2) << c.answer;
        const Question& told = r.people.asked[1];
        EXPECT_TRUE(told.message.contains(c.answer)) << told.message.toStdString();
        EXPECT_NE(told.message.toStdString(), "text124");
        EXPECT_EQ(told.kind, Question::Error);
        EXPECT_EQ(told.buttons, Question::Ok);
        EXPECT_FALSE(r.restarted()) << c.answer;
        // Status 1 is the answer of test for a file that does not exist, so the uploaded rb has
        // been removed although it failed.
        EXPECT_EQ(r.box->run("test -e /tmp/rb").status, 1) << c.answer;
        r.expectClosedBracket();
    }
}

TEST(RestartE2E, FailedUploadShowsTheErrorAndDisconnects)
{
    TK_REQUIRE_FAKEBOX();
    FakeBox::Options full;
    full.fullTmp = true;
    Restart r(full);
    r.people.answers = {Question::ResultYes};
    r.form->SBhardReset->click();

    EXPECT_EQ(r.people.asked.size(), 1); // the question only: no closing message
    // The upload error comes through told, apart from the questions and messages in asked, so the
    // two lists are counted separately.
    ASSERT_EQ(r.people.told.size(), 1);
    EXPECT_TRUE(r.people.told[0].error);
    EXPECT_FALSE(r.people.told[0].text.isEmpty());
    EXPECT_TRUE(r.frontPanelLog().empty());
    r.expectClosedBracket();
}

TEST(RestartE2E, SoftRestartSendsTheRebootRequestAsTheUser)
{
    TK_REQUIRE_FAKEBOX();
    Restart r;
    r.people.answers = {Question::ResultYes};
    r.form->SBsoftReset->click();

    // Returns the log once a request is in it; the exact size below also rules out a second
    // request by then.
    const auto log = r.box->waitForWebLog(1, 5s);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].refused);
    EXPECT_EQ(log[0].path, "/cgi-bin/admin");
    EXPECT_EQ(log[0].query, "command=reboot");
    EXPECT_EQ(log[0].user, "root");
    ASSERT_EQ(r.people.asked.size(), 2);
    const Question& done = r.people.asked[1];
    EXPECT_EQ(done.message, "text140\rtext141");
    EXPECT_EQ(done.kind, Question::Information);
    EXPECT_EQ(done.buttons, Question::Ok);
    // The soft restart disconnects before its closing message.
    EXPECT_TRUE(r.enabledWhenAsked[1]);
    // The soft restart goes through the web interface alone and leaves the front panel unasked.
    EXPECT_TRUE(r.frontPanelLog().empty());
    r.expectClosedBracket();
}

TEST(RestartE2E, NoSendsNothing)
{
    TK_REQUIRE_FAKEBOX();
    Restart r;
    r.people.answers = {Question::ResultNo, Question::ResultNo};
    r.form->SBhardReset->click();
    r.form->SBsoftReset->click();
    EXPECT_EQ(r.people.asked.size(), 2);
    // Nothing should come, so this spends the full second waiting. That also gives a late effect
    // time to show before the checks below.
    EXPECT_TRUE(r.box->waitForWebLog(1, 1s).empty());
    EXPECT_TRUE(r.frontPanelLog().empty());
    EXPECT_EQ(r.box->run("test -e /tmp/rb").status, 1);
    EXPECT_FALSE(r.restarted());
}

TEST(RestartE2E, SoftRestartTellsWhenTheWebInterfaceRefuses)
{
    TK_REQUIRE_FAKEBOX();
    struct Case {
        const char* breakBox;
        const char* answer;
    };
    // The cases cover a missing page, a refused login from two causes and a web server that is not
    // running. The last has no HTTP status, so the connection error stands in its place.
    const Case cases[] = {
        {"rm /www/cgi-bin/admin", "404"},
        // Other credentials for the web interface than for the login.
        {"echo '/:root:other' > /etc/httpd.conf && killall -HUP httpd", "401"},
        {"echo refuse > /etc/tksim/web_reboot", "401"},
        {"killall httpd", "Connection refused"},
    };
    for (const Case& c : cases) {
        Restart r;
        ASSERT_EQ(r.box->run(c.breakBox).status, 0) << c.breakBox;
        r.people.answers = {Question::ResultYes};
        r.form->SBsoftReset->click();

        ASSERT_EQ(r.people.asked.size(), 2) << c.breakBox;
        const Question& told = r.people.asked[1];
        // The prefix shows that the text is the answer of wget itself, and the second part that it
        // names this case's cause.
        EXPECT_TRUE(told.message.contains("wget: ") && told.message.contains(c.answer))
            << told.message.toStdString();
        EXPECT_FALSE(told.message.contains("quilpane"));
        EXPECT_EQ(told.kind, Question::Error);
        EXPECT_EQ(told.beep, 16u);
        EXPECT_FALSE(r.restarted()) << c.breakBox;
        r.expectClosedBracket();
    }
}

// A box that goes down while its web interface answers is restarting, not refusing.
TEST(RestartE2E, SoftRestartWhoseAnswerBreaksOffIsARestart)
{
    TK_REQUIRE_FAKEBOX();
    Restart r;
    ASSERT_EQ(r.box->run("echo cut > /etc/tksim/web_reboot").status, 0);
    r.people.answers = {Question::ResultYes};
    r.form->SBsoftReset->click();

    EXPECT_TRUE(r.restarted());
    ASSERT_EQ(r.people.asked.size(), 2);
    EXPECT_EQ(r.people.asked[1].message, "text140\rtext141");
    EXPECT_EQ(r.people.asked[1].kind, Question::Information);
    r.expectClosedBracket();
}

TEST(RestartE2E, SoftRestartOnTheCallersConnection)
{
    TK_REQUIRE_FAKEBOX();
    Restart r;
    BoxConnection& conn = r.session->connection();
    // Opens the connection that RIAVVIASOFT(true) is to take over, as a caller in the middle of
    // its own operation would have it.
    ASSERT_TRUE(conn.TempDirAndConnect(0));
    conn.state().LoginStep = 99; // a second login would start the dialogue again
    r.restart->RIAVVIASOFT(true);

    EXPECT_EQ(conn.state().LoginStep, 99);
    EXPECT_EQ(r.box->waitForWebLog(1, 5s).size(), 1u);
    // No confirmation is asked on this path, so the closing message is the first entry and no
    // answer needs to be queued.
    ASSERT_EQ(r.people.asked.size(), 1);
    EXPECT_EQ(r.people.asked[0].message, "text140\rtext141");
    EXPECT_TRUE(r.enabledWhenAsked[0]);
    // The connection was opened here, yet the restart closes it; a caller cannot go on using it
    // afterwards.
    r.expectClosedBracket();
}
