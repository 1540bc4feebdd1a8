// The restart buttons on the main window, with no box that answers.
#include "shell/main_form.h"
#include "restart/box_restart.h"
#include "shell/session/box_session.h"
#include "shell/testing/scripted_people.h"
#include "restart_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tk;

namespace {

// Nothing listens here: a connect is refused at once.
const char* const DeadBox = "127.0.99.2";
// A telnet port that notes every connection (binding port 23 needs root).
const char* const WatchedBox = "127.0.99.1";

// A restart window with its scripted answers. The tests build a new one for each button, so the
// questions of one press are not counted for the next.
struct Window : tk::testing::RestartWindow {
    ScriptedPeople people;

    explicit Window(const QString& address) : RestartWindow(address) {}
};

} // namespace

TEST(RestartButtons, NoSendsNothing)
{
    // Must listen before the button is pressed, since it is the witness that no connection was
    // made.
    QTcpServer telnet;
    if (!telnet.listen(QHostAddress(WatchedBox), 23))
        GTEST_SKIP() << "cannot listen on port 23 (needs root): " << telnet.errorString().toStdString();
    // Pointers to members let the same checks run for both buttons.
    for (auto button : {&TForm1::SBhardReset, &TForm1::SBsoftReset}) {
        Window w(WatchedBox);
        // The answer has to be there before the click, because the question is asked while the
        // click is handled.
        w.people.answers = {Question::ResultNo};
        (w.form.get()->*button)->click();
        // Gives the listener a chance to notice a connection; without this, hasPendingConnections
        // could be false merely because the event was still waiting.
        QCoreApplication::processEvents();
        ASSERT_EQ(w.people.asked.size(), 1);
        EXPECT_EQ(w.people.asked[0].message, "text139");
        EXPECT_EQ(w.people.asked[0].kind, Question::Confirmation);
        EXPECT_EQ(w.people.asked[0].buttons, Question::YesNo);
        EXPECT_EQ(w.people.asked[0].beep, 0u);
        EXPECT_FALSE(telnet.hasPendingConnections());
        EXPECT_TRUE(w.form->PageControl1->isEnabled());
        // After a refusal the window is usable and no temporary folder is left behind.
        EXPECT_FALSE(QDir(w.form->TempDir).exists());
    }
}

TEST(RestartButtons, UnreachableBoxGetsTheConnectionMessageOnly)
{
    for (auto button : {&TForm1::SBhardReset, &TForm1::SBsoftReset}) {
        Window w(DeadBox);
        // Yes lets the restart go on to the connection, which fails; the error is then the second
        // entry in asked, after the confirmation.
        w.people.answers = {Question::ResultYes};
        (w.form.get()->*button)->click();
        ASSERT_EQ(w.people.asked.size(), 2);
        const Question& told = w.people.asked[1];
        // The address takes the place of %1 in the first text, and a CR separates it from the
        // second.
        EXPECT_EQ(told.message, QString("text31 %1\rtext34").arg(DeadBox));
        EXPECT_EQ(told.kind, Question::Error);
        EXPECT_EQ(told.buttons, Question::Ok);
        EXPECT_EQ(told.beep, 16u);
        // Nothing may be reported besides the connection error.
        EXPECT_TRUE(w.people.told.isEmpty());
        EXPECT_TRUE(w.form->PageControl1->isEnabled());
        EXPECT_FALSE(QDir(w.form->TempDir).exists());
    }
}

TEST(RestartButtons, AttachNeedsTheSessionAndIsFoundOnTheForm)
{
    // Declared before the form, so the folder its options point to is removed only after the form
    // is gone.
    QTemporaryDir dir;
    TForm1::Options options;
    options.programDir = dir.path();
    options.configDir = dir.path();
    options.dataDir = dir.path();
    options.keyFile = dir.filePath("key");
    TForm1 form(options);
    // The session must be attached first; a failed attempt throws and leaves nothing on the form
    // for boxRestartOf to find.
    EXPECT_THROW(attachBoxRestart(form), std::logic_error);
    EXPECT_EQ(boxRestartOf(form), nullptr);
    attachBoxSession(form);
    BoxRestart& restart = attachBoxRestart(form);
    // Comparing addresses shows that the lookup returns the attached object itself.
    EXPECT_EQ(boxRestartOf(form), &restart);
}
