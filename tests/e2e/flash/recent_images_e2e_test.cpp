// The flash page's recent list: an entry dragged onto the drop panel runs the same flash as a
// file dropped from the desktop; its menu removes exactly the selected entry and opens the
// folder it came from.
#include "fakebox/fakebox.h"
#include "flash_files.h"
#include "program_under_test.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Starts the program without a box, as the list itself needs none. The one test that drags an
// entry brings up its own box and sets the address afterwards.
class RecentImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        folder = std::make_unique<ProgramFolder>(work.filePath(QStringLiteral("program")));
        program = std::make_unique<ProgramUnderTest>(*folder, "127.0.0.1", "root", "pw");
    }

    TForm1& form() { return program->form(); }

    // Right click at the middle of row `row` (the selection stays as it was).
    void rightClick(int row)
    {
        // The row's rectangle is in viewport coordinates, so the event goes to the viewport. A
        // negative row clicks at a fixed point, which an empty list needs because it has no item
        // to measure. sendEvent delivers at once, so the menu can be checked straight after.
        QWidget* viewport = form().LB_recent->viewport();
        const QPoint at = row >= 0 ? form().LB_recent->visualItemRect(form().LB_recent->item(row)).center()
                                   : QPoint(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
    }

    // Members are destroyed from the last to the first: the program closes and saves its settings
    // while its folder and the scripted answers still exist.
    QTemporaryDir work;
    tk::ScriptedPeople people;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ProgramUnderTest> program;
};

TEST_F(RecentImagesTest, MenuRemovesTheSelectedOfTwoSameNamesAndOpensItsFolder)
{
    // Both entries show the same name, so their rows alone tell them apart. The files are not
    // created, as the list works on paths.
    const QString first = work.filePath(QStringLiteral("a/same.img"));
    const QString second = work.filePath(QStringLiteral("b/same.img"));
    form().FirmRecenti(first, true);
    form().FirmRecenti(second, true);  // newest first: row 0 is b/, row 1 is a/
    ASSERT_EQ(form().LB_recent->count(), 2);
    form().show();

    // Selected row and clicked row differ on purpose: a menu that acted on the clicked row would
    // open b/ instead of a/.
    form().LB_recent->setCurrentRow(1);
    rightClick(0);
    EXPECT_TRUE(form().Popup_Recent->isVisible());
    EXPECT_EQ(form().LB_recent->currentRow(), 1) << "the right click changed the selection";
    EXPECT_EQ(form().Cancella1->text(), QStringLiteral("Rimuovi dalla lista"));
    EXPECT_EQ(form().Aprilacartelladiorigine1->text(), QStringLiteral("Apri la cartella di origine"));
    form().Popup_Recent->hide();

    form().Aprilacartelladiorigine1->trigger();
    ASSERT_EQ(people.opened.size(), 1);
    EXPECT_EQ(people.opened[0], QUrl::fromLocalFile(work.filePath(QStringLiteral("a"))));

    // Removing by shown name could take the wrong entry or both, so the path that stays is
    // compared.
    form().Cancella1->trigger();
    EXPECT_EQ(form().RecentFiles.newestFirst(), QStringList{second});
    ASSERT_EQ(form().LB_recent->count(), 1);
    EXPECT_EQ(form().LB_recent->item(0)->text(), QStringLiteral("same.img"));

    form().LB_recent->setCurrentRow(0);
    form().Cancella1->trigger();
    EXPECT_EQ(form().LB_recent->count(), 0);
    EXPECT_FALSE(form().LB_recent->isEnabled());
    rightClick(-1);
    EXPECT_FALSE(form().Popup_Recent->isVisible()) << "a menu on an empty list";
}

TEST_F(RecentImagesTest, DraggedEntryRunsTheFlashOfThatFile)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    program->setBoxAddress(box->address());
    const QString image = makeCramfsImage(work.path(), QStringLiteral("again.img"), 64);
    const QString other = makeCramfsImage(work.path(), QStringLiteral("other.img"), 64);
    form().FirmRecenti(image, true);
    form().FirmRecenti(other, true);

    // The confirmation already names the file, which proves the right entry was taken. Answering
    // no ends it before anything is sent.
    people.answers = {tk::Question::ResultNo};
    // Row 1 is the older entry, again.img, because other.img was entered after it.
    dragRecentEntry(form(), 1);
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_EQ(people.asked[0].message, form().GetStr(26) + QStringLiteral(" \"again.img\"?"));
    EXPECT_TRUE(box->webLog().empty());
    EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/er")));
    EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/img")));
    EXPECT_EQ(form().LB_recent->count(), 2) << "the list keeps a dragged entry";
}

} // namespace
