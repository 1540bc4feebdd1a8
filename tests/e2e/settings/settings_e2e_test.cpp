// Receiving and sending settings with the real program window (offscreen) against the
// simulated receiver: real telnet, FTP and web servers on a loopback address of the test's own.
#include "fakebox/fakebox.h"
#include "program_fixture.h"

#include "connection/box_connection.h"
#include "connection/box_marker.h"
#include "connection/line_watch.h"
#include "shell/session/box_session.h"
#include "shell/wait_form.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace tk::testing {
namespace {

const std::string kEnigma = "/var/tuxbox/config/enigma";
// What a send says when the box's web interface did not take its reloads.
const QString kNotLoaded = QStringLiteral("The new settings are on the box, but it may not have loaded them: its web "
                                          "interface did not take every reload.\rNot confirmed: ");
const QString kRestartToLoad = QStringLiteral(". Restart the box to load them.");

using Files = std::map<QString, QByteArray>;

// Plain files of a folder on this machine, by name.
Files filesIn(const QString& folder)
{
    Files files;
    const QDir dir(folder);
    // Hidden files count too, so a leftover with a leading dot would break a comparison.
    // Subfolders are not listed, and a folder that does not exist gives an empty map.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(dir.filePath(name));
        // A file that cannot be opened is left out and so looks missing, not empty.
        if (f.open(QIODevice::ReadOnly))
            files[name] = f.readAll();
    }
    return files;
}

// Replaces a file that is already there; the bytes are on disk when f is closed at the end. A
// failed ASSERT leaves this helper only, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// program is declared after box and therefore destroyed first, so the window is gone before the
// receiver it was connected to.
class SettingsE2E : public ::testing::Test {
protected:
    // The box must be up before the program is made, since its address is one of the values. User
    // and password are taken from the same options, so the login matches unless a test changes one
    // side.
    void start(const FakeBox::Options& options = {})
    {
        box = FakeBox::up(options);
        SettingsValues values;
        values.address = QString::fromStdString(box->address());
        values.user = QString::fromStdString(options.user);
        values.password = QString::fromStdString(options.password);
        program = std::make_unique<SettingsProgram>(values);
    }

    // Turns a path as the box sees it into the path of the same file on this machine.
    QString boxPath(const std::string& path) const { return QString::fromStdString(box->path(path).string()); }
    Files boxEnigma() const { return filesIn(boxPath(kEnigma)); }

    // The files of the box's Enigma folder that a receive brings: the channel lists, bouquets
    // and configuration, the timer list when asked for; never a copy (".bak") or other file.
    Files expectedReceive(bool withTimer) const
    {
        QStringList names{"bouquets",          "config",          "playlist.epl",
                          "services",          "timeOffsetMap",   "userbouquet.6d38ad4c.tv",
                          "userbouquet.6d38ad4d.radio", "userbouquets.radio.epl", "userbouquets.tv.epl"};
        if (withTimer)
            names << "timer.epl";
        Files onBox = boxEnigma();
        Files expected;
        for (const QString& name : names) {
            // Reports a name the box does not have. The lookup below would otherwise add it
            // silently with empty contents, which is also why onBox is a copy of its own.
            EXPECT_TRUE(onBox.count(name)) << name.toStdString();
            expected[name] = onBox[name];
        }
        return expected;
    }

    // A folder chosen through the folder button.
    void chooseFolder(const QString& folder, const QString& someFile)
    {
        // The person picks a file, and the program is expected to take the folder around it:
        // choosing "services" in a folder makes that folder SettingsFolder.
        program->people.choices << folder + u'/' + someFile;
        program->form().SB_ScegliSettings->click();
        ASSERT_EQ(program->form().SettingsFolder, folder);
    }

    // Gives the paths in the order they were logged since the box came up. The log is not cleared
    // between sends, so a second send appears behind the first. Each request is also checked for
    // having been accepted under the login's user.
    std::vector<std::string> requestedReloads() const
    {
        std::vector<std::string> paths;
        for (const WebRequest& r : box->webLog()) {
            EXPECT_FALSE(r.refused) << r.path;
            EXPECT_EQ(r.user, "root") << r.path;
            paths.push_back(r.path);
        }
        return paths;
    }

    std::unique_ptr<FakeBox> box;
    std::unique_ptr<SettingsProgram> program;
};

TEST_F(SettingsE2E, ReceiveBringsExactlyTheSelectedFilesIntoMyLastSettings)
{
    TK_REQUIRE_FAKEBOX();
    start();
    TForm1& form = program->form();
    const QString last = program->lastSettingsDir();
    // What an earlier receive left, and a folder someone keeps in it.
    QDir().mkpath(last + "/kept");
    writeFile(last + "/userbouquet.stale.tv", "stale");
    writeFile(last + "/kept/note", "mine");
    writeFile(boxPath(kEnigma + "/notes.txt"), "not settings");

    // Read from the box before the click, so the comparison is with the bytes the box really
    // holds. With the timer list these are ten files, and the satellite list added below makes
    // eleven.
    Files expected = expectedReceive(true);
    ASSERT_TRUE(expected.count("timer.epl"));
    ASSERT_TRUE(expected.count("config") && expected.count("timeOffsetMap"));
    ASSERT_FALSE(expected.count("userbouquet.6d38ad4c.tv.bak"));
    // The satellite list lies in /var/etc and not in the Enigma folder, so expectedReceive does
    // not include it.
    const QByteArray satellites = filesIn(boxPath("/var/etc"))["satellites.xml"];
    ASSERT_FALSE(satellites.isEmpty());
    expected["satellites.xml"] = satellites;

    QStringList labels;
    // With an interval of 0 the timer fires whenever the program lets events run during the
    // transfer. A label is noted only when it differs from the last one noted.
    QTimer spy;
    QObject::connect(&spy, &QTimer::timeout, [&] {
        if (labels.isEmpty() || labels.last() != form.WAITform->GALabel->text())
            labels << form.WAITform->GALabel->text();
    });
    spy.start(0);
    form.SB_riceviSettings->click();
    spy.stop();

    // Equality also proves that userbouquet.stale.tv is gone and notes.txt was not fetched. The
    // note in the subfolder is not seen by filesIn, so it gets its own check.
    EXPECT_EQ(filesIn(last), expected);
    EXPECT_TRUE(QFile::exists(last + "/kept/note"));
    // The message says where the settings went: the user's data folder, not the program's.
    EXPECT_EQ(program->messages(), QStringList{form.GetStr(223) + "\r" + last});
    EXPECT_FALSE(last.startsWith(program->programDir() + "/My Last Settings"));
    EXPECT_TRUE(program->people.told.isEmpty());
    // The labels are sampled by the timer, so three values are looked for instead of comparing the
    // complete list.
    EXPECT_TRUE(labels.contains("20") && labels.contains("28") && labels.contains("36")) << labels.join(' ').toStdString();
    EXPECT_FALSE(labels.join(' ').contains('%'));
    EXPECT_FALSE(form.WAITform->isVisible());
    EXPECT_TRUE(form.PageControl1->isEnabled());
    // No partial folder stays beside it.
    EXPECT_EQ(QDir(QFileInfo(last).path()).entryList({"My Last Settings*"}, QDir::Dirs), QStringList{"My Last Settings"});

    // Without the timer list the next receive leaves it out.
    form.CB_Tlist2->setChecked(false);
    form.SB_riceviSettings->click();
    // The timer list from the first receive has to disappear as well: a receive replaces the files
    // of the earlier one and does not merge with them.
    expected.erase("timer.epl");
    EXPECT_EQ(filesIn(last), expected);
}

TEST_F(SettingsE2E, TheSatelliteListIsOptionalAndTakesItsProperName)
{
    TK_REQUIRE_FAKEBOX();
    start();
    TForm1& form = program->form();
    const QString last = program->lastSettingsDir();
    const QByteArray satellites = filesIn(boxPath("/var/etc"))["satellites.xml"];

    // Without a satellite list on the box the receive still counts as complete and ends with its
    // usual message.
    ASSERT_EQ(box->run("rm /var/etc/satellites.xml").status, 0);
    form.SB_riceviSettings->click();
    EXPECT_FALSE(QFile::exists(last + "/satellites.xml"));
    EXPECT_EQ(filesIn(last), expectedReceive(true));
    EXPECT_EQ(program->messages(), QStringList{form.GetStr(223) + "\r" + program->lastSettingsDir()});

    // The name now differs in case alone. The file is found all the same and stored here in lower
    // case.
    writeFile(boxPath("/var/etc/Satellites.XML"), satellites);
    form.SB_riceviSettings->click();
    EXPECT_EQ(filesIn(last)["satellites.xml"], satellites);
    EXPECT_FALSE(QFile::exists(last + "/Satellites.XML"));
}

TEST_F(SettingsE2E, AFailedReceiveLeavesTheLastReceiveAsItWas)
{
    TK_REQUIRE_FAKEBOX();
    start();
    TForm1& form = program->form();
    const QString last = program->lastSettingsDir();
    QDir().mkpath(last);
    writeFile(last + "/userbouquet.good.tv", "the last good receive");
    writeFile(last + "/services", "its services");
    const Files before = filesIn(last);

    // Checks one failed receive and then clears what was told and asked, so the next fault again
    // starts from zero and exactly one error can be expected.
    const auto expectUntouched = [&](const char* fault) {
        SCOPED_TRACE(fault);
        EXPECT_EQ(filesIn(last), before);
        // The pattern also matches a folder with a suffix after the name, so a half-filled one
        // left behind would show up here.
        EXPECT_EQ(QDir(program->userDataDir()).entryList({"My Last Settings*"}, QDir::Dirs),
                  QStringList{"My Last Settings"});
        ASSERT_EQ(program->people.told.size(), 1);
        EXPECT_TRUE(program->people.told[0].text.startsWith("Settings not received"))
            << program->people.told[0].text.toStdString();
        EXPECT_FALSE(program->messages().contains(form.GetStr(223)));
        EXPECT_TRUE(form.PageControl1->isEnabled());
        EXPECT_FALSE(form.WAITform->isVisible());
        program->people.told.clear();
        program->people.asked.clear();
    };

    // One file the box's FTP server cannot read: its download fails.
    ASSERT_EQ(box->run("chmod 000 " + kEnigma + "/services").status, 0);
    form.SB_riceviSettings->click();
    expectUntouched("a download fails");
    // Readable again, so the next receive can fail only through the box going away.
    ASSERT_EQ(box->run("chmod 644 " + kEnigma + "/services").status, 0);

    // Once the first file has arrived in the fresh folder, the box goes away.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The dot in the pattern picks the fresh folder that a receive fills beside the real one;
        // "My Last Settings" itself does not match.
        for (const QString& d : QDir(program->userDataDir()).entryList({"My Last Settings.*"}, QDir::Dirs)) {
            // Stopping the timer does not end the loop over the folders, so isActive() keeps a
            // second match from calling die() again.
            if (watch.isActive() && !QDir(program->userDataDir() + u'/' + d).entryList(QDir::Files).isEmpty()) {
                watch.stop();
                box->die();
            }
        }
    });
    watch.start(0);
    form.SB_riceviSettings->click();
    watch.stop();
    expectUntouched("the box dies halfway");
}

TEST_F(SettingsE2E, SendReplacesTheListsAndAsksTheBoxToReloadThem)
{
    TK_REQUIRE_FAKEBOX();
    start();
    TForm1& form = program->form();
    QTemporaryDir lists;
    writeFile(lists.filePath("userbouquet.abc.tv"), "#NAME mine\n");
    writeFile(lists.filePath("services"), "my services\n");
    writeFile(lists.filePath("userbouquet.abc.tv.bak"), "old copy\n");
    writeFile(lists.filePath("timer.epl"), "my timers\n");
    writeFile(lists.filePath("config"), "not sent\n");
    chooseFolder(lists.path(), "services");
    program->people.asked.clear();

    const Files boxBefore = boxEnigma();
    ASSERT_TRUE(boxBefore.count("bouquets") && boxBefore.count("userbouquet.6d38ad4d.radio"));
    const QByteArray boxSatellites = filesIn(boxPath("/var/etc"))["satellites.xml"];
    ASSERT_FALSE(boxSatellites.isEmpty());

    // First without the timer list and without a satellite list, which the box then keeps; a
    // name that cannot travel in an FTP command is refused.
    writeFile(lists.filePath("userbouquet.\nx.tv"), "line break\n");
    form.CB_Tlist1->setChecked(false);
    form.SB_inviaSettings->click();

    Files enigma = boxEnigma();
    EXPECT_EQ(enigma["userbouquet.abc.tv"], "#NAME mine\n");
    EXPECT_EQ(enigma["services"], "my services\n");
    EXPECT_EQ(enigma["timer.epl"], boxBefore.at("timer.epl"));
    EXPECT_EQ(enigma["config"], boxBefore.at("config"));
    for (const char* gone : {"bouquets", "userbouquet.6d38ad4d.radio", "userbouquet.6d38ad4c.tv.bak",
                             "userbouquet.abc.tv.bak", "userbouquet.\nx.tv"})
        EXPECT_FALSE(enigma.count(gone)) << gone;
    EXPECT_EQ(filesIn(boxPath("/var/etc"))["satellites.xml"], boxSatellites);
    EXPECT_EQ(requestedReloads(), (std::vector<std::string>{"/cgi-bin/reloadSettings", "/cgi-bin/reloadUserBouquets"}));
    const QStringList messages = program->messages();
    ASSERT_EQ(messages.size(), 3) << messages.join('|').toStdString();
    EXPECT_EQ(messages[0], form.GetStr(135));  // the folder has no satellite list; the box keeps its own
    EXPECT_TRUE(messages[1].startsWith("File not sent")) << messages[1].toStdString();
    EXPECT_EQ(messages[2], form.GetStr(115));
    EXPECT_EQ(form.WAITform->GA->value(), 100);
    // The percentage shows whole, not just its first digit.
    const QLabel* percent = form.WAITform->GALabel;
    EXPECT_EQ(percent->text(), "100 %");
    EXPECT_GE(percent->width(), percent->fontMetrics().horizontalAdvance(percent->text()));
    EXPECT_FALSE(form.WAITform->isVisible());
    EXPECT_TRUE(form.PageControl1->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/tksettings")));

    // Then with it, and with a satellite list.
    QFile::remove(lists.filePath("userbouquet.\nx.tv"));
    writeFile(lists.filePath("satellites.xml"), "<satellites/>\n");
    program->people.asked.clear();
    form.CB_Tlist1->setChecked(true);
    form.SB_inviaSettings->click();

    enigma = boxEnigma();
    EXPECT_EQ(enigma["timer.epl"], "my timers\n");
    EXPECT_FALSE(enigma.count("userbouquet.abc.tv.bak"));
    EXPECT_EQ(filesIn(boxPath("/var/etc"))["satellites.xml"], "<satellites/>\n");
    EXPECT_EQ(requestedReloads(),
              (std::vector<std::string>{"/cgi-bin/reloadSettings", "/cgi-bin/reloadUserBouquets",
                                        "/cgi-bin/reloadSettings", "/cgi-bin/reloadUserBouquets",
                                        "/cgi-bin/reloadTimerList"}));
    EXPECT_EQ(program->messages(), QStringList{form.GetStr(115)});
}

// The reloads carry the password as typed: "%" and "~" reach the web interface, which takes
// the login exactly as sent. One a web address cannot carry ("@") keeps the reloads back with
// its reason; the lists still go over FTP.
TEST_F(SettingsE2E, TheReloadsCarryThePasswordAsTypedOrAreRefusedWithTheReason)
{
    TK_REQUIRE_FAKEBOX();
    for (const char* password : {"q%u~il%41+pane", "quil@pane"}) {
        SCOPED_TRACE(password);
        const bool carried = std::string(password).find('@') == std::string::npos;
        FakeBox::Options options;
        options.password = password;
        program.reset();  // the last run's program first: it takes its people with it
        start(options);
        TForm1& form = program->form();
        QTemporaryDir lists;
        writeFile(lists.filePath("services"), "my services\n");
        writeFile(lists.filePath("timer.epl"), "my timers\n");
        writeFile(lists.filePath("satellites.xml"), "<satellites/>\n");
        chooseFolder(lists.path(), "services");
        program->people.asked.clear();
        form.CB_Tlist1->setChecked(true);
        form.SB_inviaSettings->click();

        EXPECT_EQ(boxEnigma()["services"], "my services\n");
        if (carried) {
            EXPECT_EQ(requestedReloads(), (std::vector<std::string>{"/cgi-bin/reloadSettings",
                                                                    "/cgi-bin/reloadUserBouquets",
                                                                    "/cgi-bin/reloadTimerList"}));
            EXPECT_EQ(program->messages(), QStringList{form.GetStr(115)});
        } else {
            EXPECT_TRUE(box->webLog().empty());
            const QStringList messages = program->messages();
            ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
            EXPECT_EQ(messages[0], "The box's web interface was not called: the password holds '@', which a web "
                                   "address cannot carry as typed.\rTelnet and FTP work with this login.");
            // The lists are on the box, but nothing asked it to load them.
            EXPECT_FALSE(messages.contains(form.GetStr(115)));
            ASSERT_EQ(program->people.told.size(), 1);
            EXPECT_EQ(program->people.told[0].text, kNotLoaded + "reloadSettings, reloadUserBouquets, reloadTimerList"
                                                        + kRestartToLoad);
        }
        EXPECT_TRUE(form.PageControl1->isEnabled());
    }
}

// The receivers' old wget removes its output file when the web interface refuses: the
// reloads never give it a device for that, so a wrong web password leaves /dev/null in place.
TEST_F(SettingsE2E, RefusedReloadsLeaveTheBoxsDevNullInPlace)
{
    TK_REQUIRE_FAKEBOX();
    FakeBox::Options options;
    options.webPassword = "not-the-login";
    start(options);
    ASSERT_EQ(box->run("echo > /etc/tksim/old_wget").status, 0);
    TForm1& form = program->form();
    QTemporaryDir lists;
    writeFile(lists.filePath("services"), "my services\n");
    writeFile(lists.filePath("timer.epl"), "my timers\n");
    chooseFolder(lists.path(), "services");
    form.CB_Tlist1->setChecked(true);
    form.SB_inviaSettings->click();

    EXPECT_EQ(boxEnigma()["services"], "my services\n");
    const std::vector<WebRequest> web = box->webLog();
    ASSERT_EQ(web.size(), 3u);
    for (const WebRequest& r : web)
        EXPECT_TRUE(r.refused) << r.path;
    EXPECT_TRUE(std::filesystem::is_character_file(box->path("/dev/null")));
    EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/tkweb")));
    // Refused reloads loaded nothing: the send says so instead of its success.
    EXPECT_FALSE(program->messages().contains(form.GetStr(115)));
    ASSERT_EQ(program->people.told.size(), 1);
    EXPECT_EQ(program->people.told[0].text,
              kNotLoaded + "reloadSettings, reloadUserBouquets, reloadTimerList" + kRestartToLoad);
    EXPECT_TRUE(form.PageControl1->isEnabled());
}

TEST_F(SettingsE2E, ASlowReloadCreepsTheProgressAndTheSendEnds)
{
    TK_REQUIRE_FAKEBOX();
    FakeBox::Options options;
    options.reloadDelaySeconds = 25;
    start(options);
    TForm1& form = program->form();
    form.CB_Tlist1->setChecked(false);  // two reloads of 25 s are enough
    QTemporaryDir lists;
    writeFile(lists.filePath("services"), "my services\n");
    writeFile(lists.filePath("satellites.xml"), "<satellites/>\n");
    chooseFolder(lists.path(), "services");

    // Every value the bar takes, with the step the status line names.
    std::vector<std::pair<QString, int>> values;
    // The signal comes only when the value changes, so each pair is a real move of the bar, noted
    // with the step shown at that moment.
    QObject::connect(form.WAITform->GA, &QProgressBar::valueChanged,
                     [&](int v) { values.emplace_back(form.WAITform->LBL1->text(), v); });
    form.SB_inviaSettings->click();

    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back().second, 100);
    int beforeReload = -1;
    std::vector<int> whileReloading;
    // Splits the values at the first one noted under reloadSettings. For example, 70 and 80 during
    // the uploads, then 81 and 82 under reloadSettings, give beforeReload 80 and whileReloading
    // 81, 82. Later steps, with the final 100, fall into neither.
    for (const auto& [step, v] : values) {
        if (step == "reloadSettings")
            whileReloading.push_back(v);
        else if (whileReloading.empty())
            beforeReload = v;
    }
    // 25 s of waiting: two steps of one, from where the uploads ended.
    ASSERT_GT(beforeReload, 0);
    // Room has to remain above the uploads for the bar to creep while the box reloads.
    EXPECT_LE(beforeReload, 80);
    EXPECT_EQ(whileReloading, (std::vector<int>{beforeReload + 1, beforeReload + 2}));
    EXPECT_EQ(program->messages().last(), form.GetStr(115));
    EXPECT_EQ(requestedReloads().size(), 2u);
}

TEST_F(SettingsE2E, AFolderRemovedAfterItWasChosenChangesNothingOnTheBox)
{
    TK_REQUIRE_FAKEBOX();
    start();
    TForm1& form = program->form();
    // Held by pointer so that reset() can delete the folder in the middle of the test, after it
    // was chosen.
    auto lists = std::make_unique<QTemporaryDir>();
    writeFile(lists->filePath("services"), "my services\n");
    chooseFolder(lists->path(), "services");
    lists.reset();
    program->people.asked.clear();

    const Files boxBefore = boxEnigma();
    // A send changes /var/etc as well as the Enigma folder, so both are compared.
    const Files etcBefore = filesIn(boxPath("/var/etc"));
    form.SB_inviaSettings->click();

    EXPECT_EQ(boxEnigma(), boxBefore);
    EXPECT_EQ(filesIn(boxPath("/var/etc")), etcBefore);
    EXPECT_TRUE(box->webLog().empty());
    ASSERT_EQ(program->messages().size(), 1);
    EXPECT_TRUE(program->messages()[0].startsWith("Nothing was sent")) << program->messages()[0].toStdString();
    EXPECT_TRUE(form.PageControl1->isEnabled());
}

// A temporary folder another local user could reach is never used: neither transfer reaches
// the box, and nothing is received.
TEST_F(SettingsE2E, UnsafeTemporaryFolderStopsBothTransfersBeforeTheBox)
{
    TK_REQUIRE_FAKEBOX();
    start();
    TForm1& form = program->form();
    QTemporaryDir lists, elsewhere;
    writeFile(lists.filePath("services"), "my services\n");
    chooseFolder(lists.path(), "services");
    const Files boxBefore = boxEnigma();
    // Puts a link to another folder where the program would make its temporary one. This works
    // only while TempDir does not exist yet, since link() does not replace anything.
    ASSERT_TRUE(QFile::link(elsewhere.path(), form.TempDir));

    // Both directions need the temporary folder, so both buttons must stop at the same point with
    // the same message.
    for (QPushButton* button : {form.SB_riceviSettings, form.SB_inviaSettings}) {
        program->people.asked.clear();
        button->click();
        ASSERT_EQ(program->messages().size(), 1) << program->messages().join('|').toStdString();
        EXPECT_EQ(program->messages()[0], form.GetStr(107) + "\r" + form.GetStr(108) + "\r" + form.GetStr(109));
        EXPECT_TRUE(program->people.told.isEmpty());
        // Nothing was written through the link into the folder behind it.
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(program->lastSettingsDir()));
        EXPECT_EQ(boxEnigma(), boxBefore);
        EXPECT_TRUE(box->webLog().empty());
        // Not even a folder listing was fetched from the box.
        EXPECT_TRUE(form.RemoteDirList.isEmpty());
        EXPECT_TRUE(form.PageControl1->isEnabled());
        EXPECT_FALSE(form.WAITform->isVisible());
    }
}

// Failures before any file moves: each is told, and the window is ready again.
TEST_F(SettingsE2E, ConnectionFailuresAreToldAndTheWindowComesBack)
{
    TK_REQUIRE_FAKEBOX();
    start();
    TForm1& form = program->form();
    // The cases run in this order against one box and one program, so each starts from what the
    // one before it left behind.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        QString told;  // part of the error's text
    } cases[] = {
        {"an address that does not resolve", [&] { form.IP->setText("no-such-box.invalid"); }, "no-such-box.invalid"},
        {"FTP refuses the login after a good telnet login",
         [&] {
             // Takes back the address set by the first case; otherwise this one would fail on the
             // name again and never reach FTP.
             form.IP->setText(QString::fromStdString(box->address()));
             // The FTP server's own account gets another password than the box's login.
             const std::string state = box->stateDir().string();
             // The second field of each ftpd.passwd line is the password hash. awk replaces it,
             // and pure-pw then rebuilds the database the FTP server looks logins up in. Changing
             // the text file alone would have no effect, and set -e ends the script at a failed
             // step.
             QProcess::execute("/bin/bash", {"-c", QString::fromStdString(
                 "set -e; cd '" + state + "'; h=$(/bin/busybox mkpasswd -m sha512 other); "
                 "awk -F: -v h=\"$h\" 'BEGIN{OFS=\":\"} {$2=h; print}' ftpd.passwd > p.new; mv p.new ftpd.passwd; "
                 "pure-pw mkdb ftpd.pdb -f ftpd.passwd")});
         },
         "FTP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        program->people.told.clear();
        program->people.asked.clear();
        form.SB_riceviSettings->click();
        ASSERT_EQ(program->people.told.size(), 1) << program->messages().join('|').toStdString();
        EXPECT_TRUE(program->people.told[0].text.contains(c.told)) << program->people.told[0].text.toStdString();
        EXPECT_FALSE(program->messages().contains(form.GetStr(223) + "\r" + program->lastSettingsDir()));
        EXPECT_TRUE(form.PageControl1->isEnabled());
        EXPECT_FALSE(form.WAITform->isVisible());
        // The temporary folder is removed after a failed connection too, so the next attempt can
        // make it anew.
        EXPECT_FALSE(QDir(form.TempDir).exists());
    }
}

// The new lists wait in the box's /tmp until every one has arrived: a send that breaks off
// before then leaves the box's lists and satellite list as they were, and says so.
TEST_F(SettingsE2E, ASendThatBreaksOffBeforeEveryFileArrivedLeavesTheBoxAsItWas)
{
    TK_REQUIRE_FAKEBOX();
    struct Case {
        const char* name;
        bool fullTmp;        // the box's /tmp takes the small files only
        bool dieWhileSending;
    } cases[] = {
        {"a file does not fit into the box's /tmp", true, false},
        {"the connection is lost during the uploads", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBox::Options options;
        options.tmpSize = c.fullTmp ? "512k" : "";
        program.reset();
        start(options);
        TForm1& form = program->form();
        QTemporaryDir lists;
        writeFile(lists.filePath("satellites.xml"), "<satellites/>\n");
        writeFile(lists.filePath("userbouquet.abc.tv"), "#NAME mine\n");
        writeFile(lists.filePath("services"), QByteArray(1024 * 1024, 's'));
        for (int i = 0; i < 20; ++i)
            writeFile(lists.filePath(QString("userbouquet.%1.radio").arg(i)), "#NAME radio\n");
        chooseFolder(lists.path(), "services");
        program->people.asked.clear();
        const Files enigmaBefore = boxEnigma();
        const Files etcBefore = filesIn(boxPath("/var/etc"));

        bool died = false;
        if (c.dieWhileSending)
            QObject::connect(form.WAITform->GA, &QProgressBar::valueChanged, [&](int v) {
                if (!died && form.WAITform->LBL1->text() == "Settings FTP" && v >= 10) {
                    died = true;
                    box->die();
                }
            });
        form.SB_inviaSettings->click();

        EXPECT_EQ(boxEnigma(), enigmaBefore);
        EXPECT_EQ(filesIn(boxPath("/var/etc")), etcBefore);
        EXPECT_TRUE(box->webLog().empty());
        const QString leftAsItWas = "The box's settings were left as they were.";
        if (c.dieWhileSending) {
            EXPECT_TRUE(died);
            ASSERT_EQ(program->people.told.size(), 1) << program->messages().join('|').toStdString();
            EXPECT_TRUE(program->people.told[0].text.startsWith("Settings not sent: "));
            EXPECT_TRUE(program->people.told[0].text.endsWith("\r" + leftAsItWas))
                << program->people.told[0].text.toStdString();
        } else {
            // The FTP server either refuses the file or, on a busy machine, drops the session
            // in the middle of it; either way nothing was replaced and the user is told so.
            if (program->people.told.isEmpty()) {
                EXPECT_EQ(program->messages(),
                          (QStringList{"Eroor copying file services", "Not every file reached the box. " + leftAsItWas}));
            } else {
                ASSERT_EQ(program->people.told.size(), 1);
                EXPECT_TRUE(program->people.told[0].text.startsWith("Settings not sent: "));
                EXPECT_TRUE(program->people.told[0].text.endsWith(leftAsItWas)) << program->people.told[0].text.toStdString();
            }
            EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/tksettings")));
        }
        EXPECT_TRUE(form.PageControl1->isEnabled());
        EXPECT_FALSE(form.WAITform->isVisible());
    }
}

// A send the box is cut off from at a defined point: the user is told what the box holds then.
// Every cut waits for its point (a line heard, a move or a web request the box holds), never
// for a time.
TEST_F(SettingsE2E, ASendCutOffMidwayTellsWhatTheBoxHolds)
{
    TK_REQUIRE_FAKEBOX();
    enum Holds { Old, Unknown, New };
    struct Cut {
        const char* name;
        const char* heard;    // the box goes when the program hears this line for the nth time
        int nth;              // (a marker tag: its status line)
        bool holdMv;          // or when the replacing command's move is held
        const char* webHold;  // or when this web request arrives (and is held)
        const char* telnetCut; // or the command channel drops behind the line holding this, once
                               // the uploads have begun
        Holds holds;
        const char* notConfirmed;
    } cuts[] = {
        {"during the login", "Password", 1, false, nullptr, nullptr, Old, ""},
        {"while the replacing command moves the lists", nullptr, 0, true, nullptr, nullptr, Unknown, ""},
        {"right after the replacement's status", "TK_SETTINGS_STATUS=", 2, false, nullptr, nullptr, New,
         "reloadSettings, reloadUserBouquets, reloadTimerList"},
        {"between the replacement's status and its prompt", nullptr, 0, false, nullptr, "TK_SETTINGS_STATUS=0",
         New, "reloadSettings, reloadUserBouquets, reloadTimerList"},
        {"during the settings reload", nullptr, 0, false, "reloadSettings", nullptr, New,
         "reloadSettings, reloadUserBouquets, reloadTimerList"},
        {"during the bouquet reload", nullptr, 0, false, "reloadUserBouquets", nullptr, New,
         "reloadUserBouquets, reloadTimerList"},
        {"during the timer reload", nullptr, 0, false, "reloadTimerList", nullptr, New, "reloadTimerList"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        program.reset();
        FakeBox::Options options;
        if (cut.telnetCut)
            options.rechunk = FakeBox::Rechunk::Pass;
        start(options);
        TForm1& form = program->form();
        QTemporaryDir lists;
        writeFile(lists.filePath("satellites.xml"), "<satellites/>\n");
        writeFile(lists.filePath("userbouquet.abc.tv"), "#NAME mine\n");
        writeFile(lists.filePath("services"), "my services\n");
        writeFile(lists.filePath("timer.epl"), "my timers\n");
        chooseFolder(lists.path(), "services");
        program->people.asked.clear();
        form.CB_Tlist1->setChecked(true);
        const Files enigmaBefore = boxEnigma();
        const Files etcBefore = filesIn(boxPath("/var/etc"));
        if (cut.holdMv)
            writeFile(boxPath("/etc/tksim/hold_mv"), "on");
        if (cut.webHold)
            writeFile(boxPath("/etc/tksim/web_hold"), cut.webHold);

        bool died = false;
        const auto dieOnce = [&] {
            if (!died) {
                died = true;
                box->die();
            }
        };
        const std::string heard = cut.heard ? cut.heard : "";
        const bool heardIsMarker = heard.rfind("TK_", 0) == 0;
        int timesHeard = 0;
        const LineWatch watch(boxSessionOf(form).connection().parser(), [&](const std::string& line) {
            if (!heard.empty()
                && (heardIsMarker ? markerStatusIn(line, heard).has_value() : line.find(heard) != std::string::npos)
                && ++timesHeard == cut.nth)
                dieOnce();
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (cut.holdMv) {
                const std::vector<std::string> events = box->eventLog();
                if (std::find(events.begin(), events.end(), "mv held") != events.end())
                    dieOnce();
            }
            if (cut.webHold)
                for (const WebRequest& r : box->webLog())
                    if (r.path == std::string("/cgi-bin/") + cut.webHold)
                        dieOnce();
        });
        poll.start(10);
        // The staging folder's status has come by then: the next one is the replacement's.
        QObject::connect(form.WAITform->GA, &QProgressBar::valueChanged, [&] {
            if (cut.telnetCut && form.WAITform->LBL1->text() == "Settings FTP")
                writeFile(boxPath("/etc/tksim/telnet_cut"), cut.telnetCut);
        });
        form.SB_inviaSettings->click();
        poll.stop();

        if (cut.telnetCut) {
            const std::vector<std::string> events = box->eventLog();
            ASSERT_NE(std::find(events.begin(), events.end(), "telnet cut"), events.end());
        } else {
            ASSERT_TRUE(died);
        }
        EXPECT_FALSE(program->messages().contains(form.GetStr(115)));
        EXPECT_TRUE(form.PageControl1->isEnabled());
        EXPECT_FALSE(form.WAITform->isVisible());
        const Files enigma = boxEnigma();
        const Files etc = filesIn(boxPath("/var/etc"));
        switch (cut.holds) {
        case Old:
            EXPECT_EQ(enigma, enigmaBefore);
            EXPECT_EQ(etc, etcBefore);
            EXPECT_TRUE(program->people.told.isEmpty());
            EXPECT_EQ(program->messages().join('|').toStdString(),
                      (form.GetStr(31) + " " + form.IP->text() + "\r" + form.GetStr(33)
                       + "\rNothing was changed on the box.").toStdString());
            break;
        case Unknown:
            ASSERT_EQ(program->people.told.size(), 1) << program->messages().join('|').toStdString();
            EXPECT_EQ(program->people.told[0].text.toStdString(),
                      "Settings not sent: connection to the box lost\r"
                      "The box may hold only part of its old or new settings: send them again.");
            break;
        case New:
            EXPECT_EQ(enigma.at("userbouquet.abc.tv"), "#NAME mine\n");
            EXPECT_EQ(enigma.at("services"), "my services\n");
            EXPECT_EQ(enigma.at("timer.epl"), "my timers\n");
            EXPECT_FALSE(enigma.count("bouquets"));
            EXPECT_EQ(etc.at("satellites.xml"), "<satellites/>\n");
            ASSERT_EQ(program->people.told.size(), 1) << program->messages().join('|').toStdString();
            EXPECT_EQ(program->people.told[0].text.toStdString(),
                      std::string("The new settings are on the box, but it may not have loaded them: connection to "
                                  "the box lost.\rNot confirmed: ")
                          + cut.notConfirmed + ". Restart the box to load them.");
            break;
        }
    }
}

// The replacement is one command whose status is read: a box that cannot take the new lists
// says so, and is not asked to reload them.
TEST_F(SettingsE2E, AReplacementTheBoxCannotMakeIsTold)
{
    TK_REQUIRE_FAKEBOX();
    start();
    TForm1& form = program->form();
    QTemporaryDir lists;
    writeFile(lists.filePath("userbouquet.abc.tv"), "#NAME mine\n");
    writeFile(lists.filePath("timer.epl"), "my timers\n");
    writeFile(lists.filePath("satellites.xml"), "<satellites/>\n");
    chooseFolder(lists.path(), "userbouquet.abc.tv");
    program->people.asked.clear();
    // A folder where the timer list would go: it cannot be replaced by a file.
    ASSERT_EQ(box->run("rm " + kEnigma + "/timer.epl && mkdir " + kEnigma + "/timer.epl").status, 0);
    form.CB_Tlist1->setChecked(true);
    form.SB_inviaSettings->click();

    ASSERT_EQ(program->people.told.size(), 1) << program->messages().join('|').toStdString();
    EXPECT_TRUE(program->people.told[0].text.contains("the box could not put the new settings in place (status "))
        << program->people.told[0].text.toStdString();
    EXPECT_TRUE(program->messages().isEmpty()) << program->messages().join('|').toStdString();
    EXPECT_TRUE(box->webLog().empty());
    EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/tksettings")));
    EXPECT_TRUE(form.PageControl1->isEnabled());
}

// After a receive the folder dialog opens in "My Last Settings"; once a folder was chosen, in
// that one.
TEST_F(SettingsE2E, TheFolderDialogStartsWhereTheSettingsAre)
{
    TK_REQUIRE_FAKEBOX();
    start();
    TForm1& form = program->form();
    form.SB_riceviSettings->click();
    ASSERT_TRUE(program->people.told.isEmpty());
    form.SB_ScegliSettings->click();  // cancelled
    ASSERT_EQ(program->people.offered.size(), 1);
    EXPECT_EQ(program->people.offered[0].initialFolder, program->lastSettingsDir() + "/");

    QTemporaryDir lists;
    writeFile(lists.filePath("services"), "my services\n");
    chooseFolder(lists.path(), "services");
    form.SB_ScegliSettings->click();
    ASSERT_EQ(program->people.offered.size(), 3);
    EXPECT_EQ(program->people.offered[2].initialFolder, lists.path() + "/");
}

} // namespace
} // namespace tk::testing
