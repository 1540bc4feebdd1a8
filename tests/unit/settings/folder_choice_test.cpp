/*
 * Drives the settings page through its folder button and checks what a choice leaves behind: the
 * form's folder fields, the label, the send button and the messages asked. Each test makes folders
 * in a temporary directory, queues the file that the scripted dialog will return, and clicks; an
 * empty answer stands for a cancelled dialog. The last test starts the program three times in one
 * program folder to see what is kept between runs.
 */
#include "program_fixture.h"

#include "settings/folder_rules.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tk::testing {
namespace {

// A folder with the given files, under a temporary folder of the test.
QString makeFolder(const QTemporaryDir& base, const QString& name, const QStringList& files)
{
    const QString path = base.path() + u'/' + name;
    QDir().mkpath(path);
    for (const QString& f : files) {
        QFile file(path + u'/' + f);
        // EXPECT and not ASSERT, which GoogleTest allows only in functions returning void; the
        // failure is recorded and the test goes on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#NAME x\n");
    }
    return path;
}

// The label is as wide as its text and ends inside its page.
void expectShownWhole(const QLabel* label)
{
    // Measured in pixels with the label's own font, so a text cut off by a narrow label is
    // noticed.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
    EXPECT_LE(label->geometry().right(), label->parentWidget()->width());
}

void chooseFolder(SettingsProgram& program, const QString& fileInIt)
{
    // The answer must be queued before the click, and the checks in the tests rely on the whole
    // choice being finished when click() returns.
    program.people.choices << fileInIt;
    program.form().SB_ScegliSettings->click();
}

TEST(SettingsFolderChoice, AValidFolderWithoutSatelliteListIsChosenWithAWarning)
{
    QTemporaryDir lists;
    SettingsProgram program;
    TForm1& form = program.form();
    // One bouquet is enough to make the folder valid. Without satellites.xml the choice still
    // succeeds, but text 93 is shown as a warning.
    const QString folder = makeFolder(lists, "living room", {"userbouquet.1.tv", "notes.txt"});

    chooseFolder(program, folder + "/userbouquet.1.tv");

    // Stops the test if no dialog was offered, since first() may not be called on an empty list.
    ASSERT_EQ(program.people.offered.size(), 1);
    const FileChoice& offered = program.people.offered.first();
    EXPECT_EQ(offered.title, form.GetStr(111));
    EXPECT_EQ(offered.filter, "Dreambox Bouquets & Settings (*.xml *.tv *.radio *.epl)");
    EXPECT_EQ(offered.initialFolder, QDir::homePath()) << "the first time: the user's home folder";

    ASSERT_EQ(program.people.asked.size(), 1);
    EXPECT_EQ(program.people.asked[0].message, form.GetStr(93));
    EXPECT_EQ(program.people.asked[0].kind, Question::Warning);
    EXPECT_EQ(program.people.asked[0].beep, 64u);

    // The folder is held both without and with a final slash; to the second form a file name can
    // be added directly.
    EXPECT_EQ(form.SettingsFolder, folder);
    EXPECT_EQ(form.SettingsDir, folder + "/");
    EXPECT_EQ(form.LastSettingsDir, folder + "/");
    EXPECT_EQ(form.PageControl1->currentIndex(), 2);
    EXPECT_TRUE(form.SB_inviaSettings->isEnabled());
    EXPECT_EQ(form.LB_cartellaSettings->text(), settings::shortFolderDisplay(folder));
    EXPECT_EQ(form.LB_cartellaSettings->toolTip(), folder);
    expectShownWhole(form.LB_cartellaSettings);

    // The next choice opens where this one was made.
    chooseFolder(program, QString());
    // The empty answer cancels this second dialog, so only the folder it was opened with is
    // checked.
    EXPECT_EQ(program.people.offered.last().initialFolder, folder + "/");
}

TEST(SettingsFolderChoice, ALongFolderShowsItsEndWithTheMiddleLeftOut)
{
    QTemporaryDir lists;
    SettingsProgram program;
    const QString name = "channel lists of the receiver in the living room, kept since the first one";
    const QString folder = makeFolder(lists, name, {"userbouquet.1.tv", "satellites.xml"});
    chooseFolder(program, folder + "/satellites.xml");

    const QLabel* label = program.form().LB_cartellaSettings;
    expectShownWhole(label);
    EXPECT_TRUE(label->text().endsWith("the first one")) << label->text().toStdString();
    // U+2026 is the single ellipsis character, unlike the three full stops that shortFolderDisplay
    // puts in.
    EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
    // The tooltip holds the full path, so the part left out of the label can still be read.
    EXPECT_EQ(label->toolTip(), folder);
}

TEST(SettingsFolderChoice, AFolderWithOnlyACapitalisedBouquetIsRefused)
{
    QTemporaryDir lists;
    SettingsProgram program;
    TForm1& form = program.form();
    const QString good = makeFolder(lists, "good", {"services", "satellites.xml"});
    // A valid choice comes first, so that the refusal below has something to drop. With both a
    // channel list and satellites.xml present, nothing is asked.
    chooseFolder(program, good + "/satellites.xml");
    ASSERT_EQ(form.SettingsFolder, good);
    EXPECT_TRUE(program.people.asked.isEmpty());

    // The satellite list is there, so the refusal can only come from "Bouquet.tv", whose capital
    // letter keeps it from counting as a channel list.
    const QString capital = makeFolder(lists, "capital", {"Bouquet.tv", "satellites.xml"});
    chooseFolder(program, capital + "/Bouquet.tv");

    ASSERT_EQ(program.people.asked.size(), 1);
    EXPECT_EQ(program.people.asked[0].message, form.GetStr(91) + "\r" + form.GetStr(92));
    EXPECT_EQ(program.people.asked[0].kind, Question::Error);
    // A refused folder takes the earlier choice with it: the fields go back to the program's own
    // settings folder and sending is switched off, so "good" cannot be sent by mistake.
    EXPECT_TRUE(form.SettingsFolder.isEmpty());
    EXPECT_TRUE(form.DefaultSettingsDir);
    EXPECT_EQ(form.SettingsDir, program.programDir() + "/settings/");
    EXPECT_EQ(form.PageControl1->currentIndex(), 2);
    EXPECT_FALSE(form.SB_inviaSettings->isEnabled());
}

TEST(SettingsFolderChoice, CancellingDropsTheEarlierChoice)
{
    QTemporaryDir lists;
    SettingsProgram program;
    TForm1& form = program.form();
    const QString good = makeFolder(lists, "good", {"services", "satellites.xml"});
    chooseFolder(program, good + "/services");
    ASSERT_TRUE(form.SB_inviaSettings->isEnabled());

    chooseFolder(program, QString());
    EXPECT_TRUE(form.SettingsFolder.isEmpty());
    // The same fallback as after a refused folder, but without a message.
    EXPECT_EQ(form.SettingsDir, program.programDir() + "/settings/");
    EXPECT_FALSE(form.SB_inviaSettings->isEnabled());
    EXPECT_TRUE(program.people.asked.isEmpty()) << program.messages().join("|").toStdString();
}

TEST(SettingsFolderChoice, TheChoiceIsRestoredAfterARestartWhileTheFolderExists)
{
    QTemporaryDir lists;
    QTemporaryDir programFolder;
    const QString kept = makeFolder(lists, "kept", {"userbouquet.1.tv", "satellites.xml"});
    // Prepared once, outside the runs: doing it again would write the settings file anew and lose
    // the choice.
    SettingsProgram::prepare(programFolder.path());
    {
        // The block ends the first run. By the time its destructor is done, the choice must be
        // stored in the program folder, where the next run looks for it.
        SettingsProgram first(programFolder.path());
        chooseFolder(first, kept + "/satellites.xml");
        ASSERT_EQ(first.form().SettingsFolder, kept);
    }
    {
        SettingsProgram again(programFolder.path());
        TForm1& form = again.form();
        EXPECT_EQ(form.SettingsFolder, kept);
        EXPECT_EQ(form.SettingsDir, kept + "/");
        EXPECT_FALSE(form.DefaultSettingsDir);
        // The form's fields are restored by the start alone; the button and the label are checked
        // after the page has been opened.
        form.SB_configure->click();
        EXPECT_TRUE(form.SB_inviaSettings->isEnabled());
        EXPECT_EQ(form.LB_cartellaSettings->toolTip(), kept);
    }
    // Gone by the next start: nothing is chosen and the send button stays off.
    QDir(kept).removeRecursively();
    // The folder was removed after the second program had closed, so only the check made at a
    // start can notice that it is gone.
    SettingsProgram gone(programFolder.path());
    gone.form().SB_configure->click();
    EXPECT_TRUE(gone.form().SettingsFolder.isEmpty());
    EXPECT_FALSE(gone.form().SB_inviaSettings->isEnabled());
}

} // namespace
} // namespace tk::testing
