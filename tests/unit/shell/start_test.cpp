// The program's start: pages, language, start window and the settings file it leaves.
#include "program_folder.h"

#include "core/password_vault.h"
#include "core/program_folders.h"
#include "shell/program_start.h"
#include "shell/start_form.h"
#include "shell/testing/scripted_people.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QWidget* startWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TStartForm*>(w) && w->isVisible())
            return w;
    return nullptr;
}

TEST(ProgramStartTest, WithoutSettingsTheStartWindowAsksAndItsChoiceIsKept)
{
    tk::ScriptedPeople people;
    ProgramFolder folder;
    QString captionBehindStartWindow;
    bool escapeClosed = true;
    whenShown(startWindow, [&](QWidget* w) {
        auto* start = static_cast<TStartForm*>(w);
        auto* main = static_cast<TForm1*>(start->parentWidget());
        captionBehindStartWindow = main->LBL_butt1->text();
        QTest::keyClick(start, Qt::Key_Escape);
        escapeClosed = !start->isVisible();
        start->LinguaComboBox->setCurrentIndex(1);
        start->LinguaComboBoxChange();
        start->SpeedButton1->click();
    });
    auto form = tk::startProgram(folder.options());
    EXPECT_FALSE(form->Terminated);
    EXPECT_TRUE(people.asked.isEmpty());
    EXPECT_EQ(captionBehindStartWindow, QStringLiteral("Aaa-4")) << "the first language stands behind the question";
    EXPECT_FALSE(escapeClosed) << "OK is the only way out";
    EXPECT_EQ(form->PageControl1->currentIndex(), 3);
    EXPECT_TRUE(form->SB_TAB4->isChecked());
    EXPECT_EQ(form->LBL_butt1->text(), QStringLiteral("Bbb-4"));
    EXPECT_EQ(form->HelpLabel->text(), QStringLiteral("Bbb-3"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tunerkeeper Ovix - 4.5b dishmend"));
    EXPECT_EQ(form->ST_version->text(), QStringLiteral("4.5b dishmend"));
    EXPECT_TRUE(form->DescLabel->text().startsWith(QStringLiteral("Bbb-154\nBbb-155")));
    EXPECT_TRUE(form->DescLabel->text().endsWith(QStringLiteral("\nBbb-172")));
    form->close();
    form.reset();

    const QByteArray ini = folder.readSettings();
    EXPECT_TRUE(ini.contains("\r\n4.5b dishmend\r\n1\r\nroot\r\n")) << ini.constData();

    // The next start finds a current settings file: no question, the chosen language.
    auto again = tk::startProgram(folder.options());
    EXPECT_EQ(again->LBL_butt1->text(), QStringLiteral("Bbb-4"));
    EXPECT_FALSE(again->StartForm->isVisible());
    EXPECT_TRUE(people.asked.isEmpty());
}

TEST(ProgramStartTest, LanguageBeyondTheListSelectsTheFirstOne)
{
    tk::ScriptedPeople people;
    ProgramFolder folder({QStringLiteral("Only")});
    folder.writeSettings(settingsFile({"7", "root", "pw", "10.1.1.1", "", "", "", "", "0"}));
    auto form = tk::startProgram(folder.options());
    EXPECT_FALSE(form->Terminated);
    EXPECT_TRUE(people.asked.isEmpty());
    EXPECT_EQ(form->LinguaComboBox->currentIndex(), 0);
    EXPECT_EQ(form->LBL_butt1->text(), QStringLiteral("Only-4"));
    EXPECT_EQ(form->IP->text(), QStringLiteral("10.1.1.1"));
}

TEST(ProgramStartTest, WithoutLanguageFilesTheFixedMessageShowsAndTheProgramEnds)
{
    tk::ScriptedPeople people;
    ProgramFolder folder{QStringList()};
    auto form = tk::startProgram(folder.options());
    EXPECT_TRUE(form->Terminated);
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_TRUE(people.asked[0].message.startsWith(QStringLiteral("Locale text file not found!! Unable to run!\r\r")));
    EXPECT_EQ(people.asked[0].kind, tk::Question::Error);
    EXPECT_EQ(people.asked[0].beep, 16u);
    EXPECT_EQ(form->PageControl1->currentIndex(), 3) << "the captions and the about page are still set";
    EXPECT_FALSE(startWindow());
}

TEST(ProgramStartTest, MissingSystemTemporaryFolderEndsTheStartAtOnce)
{
    tk::ScriptedPeople people;
    ProgramFolder folder;
    TForm1::Options o = folder.options();
    o.systemTemp = folder.file(QStringLiteral("no-such-folder"));
    auto form = tk::startProgram(o);
    EXPECT_TRUE(form->Terminated);
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_EQ(people.told[0].text, QStringLiteral("Unable to find system temporary directory!!"));
    EXPECT_EQ(form->StartForm, nullptr);
}

TEST(ProgramStartTest, SettingsFoldersAndPasswordAreReadAndTheCloseWritesThemBack)
{
    tk::ScriptedPeople people;
    ProgramFolder folder;
    QDir(folder.path()).mkdir(QStringLiteral("sets"));
    const QByteArray sets = folder.file(QStringLiteral("sets")).toUtf8();
    folder.writeSettings(settingsFile({"1", "admin", "plainpw", "10.0.0.9", sets, "/no/such/img/",
                                       folder.path().toUtf8() + "/", "", "2", "/i/old.img", "/i/new.img", "", "## EOF"}));
    auto form = tk::startProgram(folder.options());
    EXPECT_EQ(form->Password->text(), QStringLiteral("plainpw"));
    EXPECT_EQ(form->SettingsFolder, folder.file(QStringLiteral("sets")));
    EXPECT_EQ(form->SettingsDir, folder.file(QStringLiteral("sets")) + QLatin1Char('/'));
    EXPECT_FALSE(form->DefaultSettingsDir);
    EXPECT_EQ(form->LastImageDir, QString()) << "a folder that is gone is dropped";
    EXPECT_EQ(form->LastBackupDir, folder.path() + QLatin1Char('/'));
    EXPECT_EQ(form->RecentFiles.newestFirst(), (QStringList{"/i/new.img", "/i/old.img"}));
    form->close();

    const QList<QByteArray> lines = folder.readSettings().split('\n');
    ASSERT_GE(lines.size(), 17);
    EXPECT_TRUE(lines[6].startsWith(tk::PasswordVault::kPrefix));
    EXPECT_FALSE(lines[6].contains("plainpw"));
    EXPECT_EQ(lines[13], "/i/old.img\r");
    EXPECT_EQ(lines[14], "/i/new.img\r");

    // An empty settings folder line keeps the program's own settings folder.
    folder.writeSettings(settingsFile({"0", "root", "pw", "box", "", "", "", "", "0"}));
    auto second = tk::startProgram(folder.options());
    EXPECT_EQ(second->SettingsDir, folder.path() + QStringLiteral("/settings/"));
    EXPECT_TRUE(second->DefaultSettingsDir);
}

TEST(ProgramStartTest, UnwritableSettingsFileIsReportedAndTheWindowClosesAnyway)
{
    tk::ScriptedPeople people;
    ProgramFolder folder;
    folder.writeSettings(settingsFile({"0", "root", "pw", "box", "", "", "", "", "0"}));
    auto form = tk::startProgram(folder.options());
    QFile::remove(folder.file(QStringLiteral("tunerkeeper.ini")));
    QDir(folder.path()).mkdir(QStringLiteral("tunerkeeper.ini")); // a folder where the file should go
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_TRUE(people.asked[0].message.contains(QStringLiteral("tunerkeeper.ini")));
    EXPECT_EQ(people.asked[0].kind, tk::Question::Error);
}

} // namespace

namespace {

TEST(ProgramFilesTest, SettingsLiveInTheUsersFolderAndAnEarlierFileIsTakenOverOnce)
{
    tk::ScriptedPeople people;
    ProgramFolder folder;
    folder.writeSettings(settingsFile({"1", "admin", "plainpw", "10.0.0.9", "", "", "", "", "0"}));
    TForm1::Options o = folder.options();
    o.configDir = folder.file(QStringLiteral("user config"));
    const QString moved = o.configDir + QStringLiteral("/tunerkeeper.ini");

    auto form = tk::startProgram(o);
    EXPECT_EQ(form->Login->text(), QStringLiteral("admin")) << "the earlier file is read";
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("tunerkeeper.ini")))) << "and moved";
    form->Login->setText(QStringLiteral("other"));
    form->close();

    // A later file next to the program is not read again over the user's own.
    folder.writeSettings(settingsFile({"1", "stale", "pw", "box", "", "", "", "", "0"}));
    auto again = tk::startProgram(o);
    EXPECT_EQ(again->Login->text(), QStringLiteral("other"));
    EXPECT_TRUE(people.asked.isEmpty());
}

TEST(ProgramFilesTest, OwnFilesAreFoundBesideTheProgramOrUnderItsPrefix)
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString shared = prefix.filePath(QStringLiteral("share/tunerkeeper"));
    QDir().mkpath(bin);
    EXPECT_EQ(tk::ownFilesFolder(bin), bin) << "nothing anywhere: beside the program";
    QDir().mkpath(shared + QStringLiteral("/Locale"));
    EXPECT_EQ(tk::ownFilesFolder(bin), shared);
    QDir().mkpath(bin + QStringLiteral("/Locale"));
    EXPECT_EQ(tk::ownFilesFolder(bin), bin);
}

TEST(ProgramFilesTest, WithoutAKeyEverythingButThePasswordIsSavedAndTheUserToldOnce)
{
    tk::ScriptedPeople people;
    ProgramFolder folder;
    folder.writeSettings(settingsFile({"1", "admin", "plainpw", "10.0.0.9", "", "", "", "", "1", "/i/a.img", "", "## EOF"}));
    QFile blocker(folder.file(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the key's folder would go
    blocker.close();
    TForm1::Options o = folder.options();
    o.keyFile = folder.file(QStringLiteral("blocker/password.key"));

    auto form = tk::startProgram(o);
    form->IP->setText(QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(form->close());
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_EQ(people.asked[0].kind, tk::Question::Warning);
    EXPECT_FALSE(people.asked[0].message.contains(QStringLiteral("plainpw")));

    const QList<QByteArray> lines = folder.readSettings().split('\n');
    ASSERT_GE(lines.size(), 16);
    EXPECT_EQ(lines[5], "admin\r");
    EXPECT_EQ(lines[6], "\r") << "never the password in the clear";
    EXPECT_EQ(lines[7], "10.0.0.7\r");
    EXPECT_EQ(lines[13], "/i/a.img\r");
    EXPECT_EQ(lines[15], "## EOF\r");
}

} // namespace
