// The terminal window against the simulated receiver: it logs in by itself, changes to its
// start folder, follows a typed "cd" with its folder list, answers a refused login only
// once, and lives beside a flash backup without disturbing it.
#include "fakebox/fakebox.h"
#include "program_under_test.h"
#include "connection/box_address.h"
#include "terminal/attach_terminal.h"
#include "terminal/telnet_form.h"
#include "shell/testing/scripted_people.h"
#include "shell/wait_form.h"
#include "test_host.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Pumps events until done() holds or the time is up.
bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done())
            return true;
        QThread::msleep(10);
    }
    return done();
}

// Lets the box answer for a while.
void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

// Everything the terminal shows, scroll-back included, one line each.
QString screenText(TTelnetForm& form)
{
    tk::TerminalScreen& screen = form.session().screen();
    QStringList lines;
    for (int line = -screen.scrollBackCount(); line < tk::TerminalScreen::Rows; ++line)
        lines << screen.lineText(line);
    return lines.join(QLatin1Char('\n'));
}

QString lastLine(TTelnetForm& form)
{
    const QStringList lines = screenText(form).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(w, &down);
}

// Types text as a person does, one key per character, Enter as Return.
void typeLine(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('\b'))
            press(w, Qt::Key_Backspace, Qt::NoModifier, c);
        else
            press(w, c.toUpper().unicode(), Qt::NoModifier, c);
    }
    press(w, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

// The entry of a plain file `name` in the folder list. The simulated receiver's FTP server
// writes its lines wider than the box's: the name column (from character 57) still holds
// the end of the time before the name.
bool listed(TTelnetForm& form, const QString& name)
{
    for (const tk::DirEntry& e : form.session().DirEntries())
        if (e.Name.endsWith(QLatin1Char(' ') + name) && e.Kind == tk::DirEntry::File && e.Permissions == "644")
            return true;
    return false;
}

bool atPrompt(TTelnetForm& form, const QString& folder)
{
    return lastLine(form) == QStringLiteral("tkbox:") + folder + QStringLiteral(" >");
}

class TerminalE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        TK_REQUIRE_FAKEBOX();
        box = tk::FakeBox::up(boxOptions());
        host.address = QString::fromStdString(box->address());
        host.user = QString::fromStdString(box->options().user);
        host.pass = QString::fromStdString(box->options().password);
        form = std::make_unique<TTelnetForm>(host, [this] { return operationRunning; });
    }
    void TearDown() override
    {
        if (form)
            form->close();
    }
    virtual tk::FakeBox::Options boxOptions() { return {}; }

    void open(const QString& startDir)
    {
        form->openIn(host.address, startDir);
        ASSERT_TRUE(form->isVisible());
    }

    tk::ScriptedPeople people;
    std::unique_ptr<tk::FakeBox> box;
    TestHost host;
    bool operationRunning = false;
    std::unique_ptr<TTelnetForm> form;
};

} // namespace

TEST_F(TerminalE2E, LogsInAndChangesToTheStartFolder)
{
    // Folder names reach the shell as one quoted word: nothing in them runs.
    struct Case {
        const char* name;
        QString folder;
    } cases[] = {
        {"root", QStringLiteral("/")},
        {"quote, semicolon and blank", QStringLiteral("/tmp/it's; echo > /tmp/ran")},
        {"dollar and backquote", QStringLiteral("/tmp/$(echo > /tmp/ran)`echo > /tmp/ran`")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(box->run("f=" + tk::shellQuote(c.folder).toStdString() + "; mkdir -p \"$f\" && echo > \"$f/marker\"")
                      .status,
                  0);
        open(c.folder);
        ASSERT_TRUE(waitFor([&] { return form->AutoLoginDone() && atPrompt(*form, c.folder); }))
            << screenText(*form).toStdString();
        ASSERT_TRUE(waitFor([&] { return listed(*form, QStringLiteral("marker")); })) << [&] {
            std::string names;
            for (const tk::DirEntry& e : form->session().DirEntries())
                names += e.Name.toStdString() + "|" + e.Permissions.toStdString() + "\n";
            return names;
        }();
        EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/ran")));
        EXPECT_EQ(form->DirGrid->rowCount(), form->session().DirEntries().size() + 1);
        EXPECT_FALSE(form->DirGrid->isVisible());

        // The password went to the box only.
        EXPECT_FALSE(screenText(*form).contains(host.pass));
        EXPECT_FALSE(host.anyTextHolds(host.pass));
        EXPECT_TRUE(host.dialogs.isEmpty());

        // Opened again while logged in: it only comes to the front.
        form->openIn(host.address, QStringLiteral("/var"));
        settle(300);
        EXPECT_EQ(form->StartDir(), c.folder);
        EXPECT_TRUE(atPrompt(*form, c.folder));

        form->close();
        EXPECT_FALSE(form->session().ftp().isConnected());
        EXPECT_FALSE(QDir(host.TempDir()).exists());
    }
}

TEST_F(TerminalE2E, FolderListFollowsATypedCd)
{
    ASSERT_EQ(box->run("echo > /tmp/marker").status, 0);
    open(QStringLiteral("/"));
    ASSERT_TRUE(waitFor([&] { return form->AutoLoginDone() && atPrompt(*form, QStringLiteral("/")); }));
    ASSERT_TRUE(waitFor([&] { return !form->session().DirEntries().isEmpty(); }));
    EXPECT_FALSE(listed(*form, QStringLiteral("marker")));

    // Typed with a slip mended by Backspace.
    typeLine(form->TnEmulVT1, QStringLiteral("cd /tmpx\b"));
    ASSERT_TRUE(waitFor([&] { return atPrompt(*form, QStringLiteral("/tmp")); })) << screenText(*form).toStdString();
    EXPECT_TRUE(listed(*form, QStringLiteral("marker")));
    EXPECT_TRUE(form->session().typedLine().text().isEmpty());

    // The cursor keys go to the shell's line editing: the last line comes back and runs.
    typeLine(form->TnEmulVT1, QStringLiteral("cd /"));
    ASSERT_TRUE(waitFor([&] { return atPrompt(*form, QStringLiteral("/")); }));
    typeLine(form->TnEmulVT1, QStringLiteral("cd /var"));
    ASSERT_TRUE(waitFor([&] { return atPrompt(*form, QStringLiteral("/var")); }));
    press(form->TnEmulVT1, Qt::Key_Up);
    press(form->TnEmulVT1, Qt::Key_Up);
    press(form->TnEmulVT1, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(waitFor([&] { return atPrompt(*form, QStringLiteral("/")); })) << screenText(*form).toStdString();

    // A command button types its command; Ctrl+C interrupts what runs.
    form->SpeedButton2->click();
    EXPECT_TRUE(waitFor([&] { return screenText(*form).contains(QStringLiteral(" tmp\n")); }));
    typeLine(form->TnEmulVT1, QStringLiteral("cat"));
    settle(300);
    EXPECT_FALSE(atPrompt(*form, QStringLiteral("/"))) << screenText(*form).toStdString();
    press(form->TnEmulVT1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return atPrompt(*form, QStringLiteral("/")); }, 5000)) << screenText(*form).toStdString();
}

TEST_F(TerminalE2E, CopiesAndPastesThroughTheClipboard)
{
    open(QStringLiteral("/"));
    ASSERT_TRUE(waitFor([&] { return form->AutoLoginDone() && atPrompt(*form, QStringLiteral("/")); }));
    typeLine(form->TnEmulVT1, QStringLiteral("ls -l /bin"));
    ASSERT_TRUE(waitFor([&] { return atPrompt(*form, QStringLiteral("/")) && screenText(*form).contains("busybox"); }));

    // The mouse selects the whole screen; the clipboard gets its first 499 characters.
    QWidget* view = form->TnEmulVT1;
    const QPointF from(7, 5), to(view->width() - 8, view->height() - 6);
    QMouseEvent down(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QMouseEvent up(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(view, &down);
    QCoreApplication::sendEvent(view, &move);
    QCoreApplication::sendEvent(view, &up);
    const QString selected = form->TnEmulVT1->selectedText();
    ASSERT_GT(selected.size(), 499);
    form->CopyToCb->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), selected.left(499));

    // Pasted as if typed, the first 499 characters only.
    QGuiApplication::clipboard()->setText(QStringLiteral("echo pasted$((6*7))\r") + QString(600, QLatin1Char('x')));
    form->CopyFromCb->click();
    EXPECT_TRUE(waitFor([&] { return screenText(*form).contains(QStringLiteral("\npasted42\n")); }));
    // The rest waits on the shell's line, wrapped over the screen's lines.
    const auto longestRunOfX = [&] {
        qsizetype longest = 0, run = 0;
        const QString shown = screenText(*form).remove(QLatin1Char('\n'));
        for (QChar c : shown) {
            run = c == QLatin1Char('x') ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    };
    EXPECT_TRUE(waitFor([&] { return longestRunOfX() == 499 - 20; })) << screenText(*form).toStdString();
    settle(300);
    EXPECT_EQ(longestRunOfX(), 499 - 20);
}

TEST_F(TerminalE2E, ABoxThatGoesAwayIsToldOnTheScreen)
{
    open(QStringLiteral("/"));
    ASSERT_TRUE(waitFor([&] { return form->AutoLoginDone() && atPrompt(*form, QStringLiteral("/")); }));
    box->die();
    ASSERT_TRUE(waitFor([&] { return !form->session().connectionOpen(); }));
    EXPECT_TRUE(waitFor([&] { return lastLine(*form).startsWith(QStringLiteral("Connection")); }))
        << screenText(*form).toStdString();
    // Keys and buttons now go nowhere; the window stays until it is closed.
    typeLine(form->TnEmulVT1, QStringLiteral("cd /tmp"));
    form->SpeedButton6->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->session().typedLine().text().isEmpty());
}

class RefusedTerminalE2E : public TerminalE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options o;
        o.refuseLogin = true; // FTP logs in, telnet says "Login incorrect"
        return o;
    }
};

TEST_F(RefusedTerminalE2E, AWrongPasswordIsNotTypedTwice)
{
    open(QStringLiteral("/tmp"));
    ASSERT_TRUE(waitFor([&] { return form->session().loginRefused(); }, 20000)) << screenText(*form).toStdString();
    settle(1500);
    const QString shown = screenText(*form);
    EXPECT_EQ(shown.count(QStringLiteral("Password:")), 1) << shown.toStdString();
    // Told below the box's second login prompt, which stays unanswered.
    EXPECT_TRUE(shown.trimmed().endsWith(QStringLiteral("tkbox login:\n") + host.GetStr(32) + QLatin1Char(' ')
                                         + host.GetStr(34)))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(host.pass));
    EXPECT_FALSE(host.anyTextHolds(host.pass));
    EXPECT_FALSE(shown.contains(QStringLiteral("cd '")));
}

class AwkwardLoginTerminalE2E : public TerminalE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options o;
        o.user = "rootlogin"; // its echo holds "login"
        o.password = "tkbox"; // the shell's prompt holds it
        return o;
    }
};

TEST_F(AwkwardLoginTerminalE2E, LogsInWithLoginInTheNameAndThePasswordInThePrompt)
{
    ASSERT_EQ(box->run("mkdir -p /tmp/start && echo > /tmp/start/marker").status, 0);
    open(QStringLiteral("/tmp/start"));
    ASSERT_TRUE(waitFor([&] { return form->AutoLoginDone() && atPrompt(*form, QStringLiteral("/tmp/start")); }))
        << screenText(*form).toStdString();
    EXPECT_FALSE(form->session().loginRefused());
    EXPECT_TRUE(waitFor([&] { return listed(*form, QStringLiteral("marker")); }));
    // Shown as the box sent it: nothing cut out of the prompt.
    EXPECT_TRUE(screenText(*form).contains(QStringLiteral("tkbox:/tmp/start >"))) << screenText(*form).toStdString();
}

TEST_F(TerminalE2E, AFailedFtpLoginIsToldAndTheWindowStaysClosed)
{
    host.pass = QStringLiteral("wrong-password");
    form->openIn(host.address, QStringLiteral("/"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->session().isStarted());
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told.first().error);
    EXPECT_FALSE(people.told.first().text.contains(host.pass));

    // With the right password it opens.
    host.pass = QString::fromStdString(box->options().password);
    open(QStringLiteral("/"));
    EXPECT_TRUE(waitFor([&] { return form->AutoLoginDone(); }));
}

namespace {

QByteArray unzipEntry(const QString& archive, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

QByteArray fileBytes(const std::filesystem::path& path)
{
    QFile f(QString::fromStdString(path.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TerminalBesideABackupE2E, ABackupWorksWhileTheTerminalIsOpenAndWhenItClosesMidway)
{
    TK_REQUIRE_FAKEBOX();
    QTemporaryDir work;
    tk::ScriptedPeople people;
    auto box = tk::FakeBox::up();
    ProgramFolder folder(work.filePath(QStringLiteral("program")));
    ProgramUnderTest program(folder, box->address(), box->options().user, box->options().password);
    TForm1& form = program.form();
    TTelnetForm& terminal = tk::attachTerminalWindow(form);

    // The configuration page's button opens it in "/".
    form.SBrivarIrovoz->click();
    ASSERT_TRUE(terminal.isVisible());
    EXPECT_EQ(terminal.StartDir(), QStringLiteral("/"));
    ASSERT_TRUE(waitFor([&] { return terminal.AutoLoginDone() && atPrompt(terminal, QStringLiteral("/")); }));
    ASSERT_TRUE(waitFor([&] { return !terminal.session().DirEntries().isEmpty(); }));

    // The terminal closes while the backup moves the first partition.
    TWAITform* wait = form.WAITform;
    bool closedMidway = false;
    QObject::connect(wait->GA, &QProgressBar::valueChanged, wait, [&] {
        if (!closedMidway && wait->LBL1->text() == form.GetStr(207) && terminal.isVisible()) {
            closedMidway = true;
            EXPECT_TRUE(program.connection().inOperation());
            terminal.close();
            EXPECT_TRUE(QDir(form.TempDir).exists());
            EXPECT_TRUE(program.connection().IdFTP1().isConnected());
        }
    });
    const QString archive = work.filePath(QStringLiteral("box.tkz"));
    people.choices = QStringList{archive};
    program.pressBackup();

    EXPECT_TRUE(closedMidway);
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_EQ(people.asked.first().message, form.GetStr(188));
    EXPECT_TRUE(unzipEntry(archive, QStringLiteral("jimg")) == fileBytes(box->path("/dev/mtd/1")));
    EXPECT_TRUE(unzipEntry(archive, QStringLiteral("cimg")) == fileBytes(box->path("/dev/mtd/0")));
    EXPECT_FALSE(terminal.isVisible());
    EXPECT_FALSE(terminal.session().isStarted());
    EXPECT_FALSE(QDir(form.TempDir).exists());

    // Opened again after it: a new login in the same place.
    tk::openTerminal(form, QStringLiteral("/tmp"));
    EXPECT_TRUE(waitFor([&] { return terminal.AutoLoginDone() && atPrompt(terminal, QStringLiteral("/tmp")); }));
}
