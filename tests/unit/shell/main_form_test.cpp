// The main window's own services: MyDlg, TEMP_DIR, the multiboot page reset, hover help,
// the recent list and the guard around every handler.
#include "program_folder.h"

#include "shell/controls.h"
#include "core/error_text.h"
#include "shell/program_start.h"
#include "shell/testing/scripted_people.h"
#include "shell/window_placement.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.writeSettings(settingsFile({"0", "root", "pw", "box", "", "", "", "", "0"}));
        form = tk::startProgram(folder.options());
        ASSERT_FALSE(form->Terminated);
    }

    static void hover(QWidget* w)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }

    tk::ScriptedPeople people;
    ProgramFolder folder;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainFormTest, MyDlgShowsPlainTextOneThirdIntoTheWindowAndReturnsTheButton)
{
    struct Case {
        int buttons;
        QMessageBox::StandardButton press;
        int result;
    };
    const Case cases[] = {
        {tk::Question::YesNo, QMessageBox::Yes, 6},
        {tk::Question::YesNo, QMessageBox::No, 7},
        {tk::Question::Ok, QMessageBox::Ok, 1},
        {tk::Question::OkCancel, QMessageBox::Cancel, 2},
        {tk::Question::OkCancel, QMessageBox::Ok, 1},
    };
    form->move(40, 30);
    tk::installPeople(nullptr); // the real message boxes
    for (const Case& c : cases) {
        QPoint shownAt;
        Qt::TextFormat format = Qt::RichText;
        whenShown([] { return QApplication::activeModalWidget(); },
                  [&](QWidget* w) {
                      auto* box = qobject_cast<QMessageBox*>(w);
                      ASSERT_TRUE(box);
                      shownAt = box->pos();
                      format = box->textFormat();
                      box->button(c.press)->click();
                  });
        const int result = form->MyDlg(QStringLiteral("<b>Really?</b>\rSecond line"), tk::Question::Confirmation,
                                       c.buttons, 0, 64);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(shownAt, tk::oneThirdInto(form->frameGeometry()));
        EXPECT_EQ(format, Qt::PlainText);
    }
    tk::installPeople(&people);
}

TEST_F(MainFormTest, TempDirIsPrivateAndAPlantedLinkIsRefusedWithTheMessage)
{
    EXPECT_TRUE(form->TempDir.startsWith(folder.file(QStringLiteral("tmp/tktmp-"))));
    EXPECT_TRUE(form->TEMP_DIR(true));
    EXPECT_TRUE(QFileInfo(form->TempDir).isDir());
    EXPECT_TRUE(form->TEMP_DIR(false));
    EXPECT_FALSE(QFileInfo::exists(form->TempDir));
    EXPECT_TRUE(form->TEMP_DIR(false)) << "a missing folder is fine";

    ASSERT_TRUE(QFile::link(folder.path(), form->TempDir));
    EXPECT_FALSE(form->TEMP_DIR(true));
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_EQ(people.asked[0].message, QStringLiteral("Aaa-107\rAaa-108\rAaa-109"));
    EXPECT_EQ(people.asked[0].beep, 16u);
}

TEST_F(MainFormTest, RefreshMultibootEmptiesThePageEveryTime)
{
    for (int round = 0; round < 2; ++round) {
        form->LB_img->addItem(QStringLiteral("alpha"));
        form->LB_inflash->addItem(QStringLiteral("FlashImage (2.4.2)"));
        form->SBboot->setEnabled(true);
        form->SBlogo->setEnabled(true);
        form->USBled->setBrushColor(Qt::green);
        form->HDDhaveimage->show();
        form->USBlabel->setText(QStringLiteral("100 free"));
        form->Refresh_Multiboot();
        form->Refresh_Multiboot();
        EXPECT_EQ(form->LB_img->count(), 0);
        EXPECT_EQ(form->LB_inflash->count(), 0);
        for (QPushButton* b : {form->SBrimuovi, form->SBbackup, form->SB_imageSize, form->SBlogo, form->SBboot,
                               form->TelnetHereSB, form->SBrinomina})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(form->USBled->brushColor(), QColor(Qt::red));
        EXPECT_EQ(form->HDDled->brushColor(), QColor(Qt::red));
        EXPECT_TRUE(form->HDDhaveimage->isHidden());
        EXPECT_TRUE(form->USBhaveimage->isHidden());
        EXPECT_TRUE(form->USBlabel->text().isEmpty());
    }
}

TEST_F(MainFormTest, HoverHelpFollowsTheControlUnderTheMouse)
{
    hover(form->SB_Flash);
    EXPECT_EQ(form->HelpLabel->text(), QStringLiteral("Aaa-7"));
    hover(form->LB_inflash->viewport());
    EXPECT_EQ(form->HelpLabel->text(), QStringLiteral("Aaa-7")) << "an empty flash list keeps the line";
    hover(form->LB_img->viewport());
    EXPECT_EQ(form->HelpLabel->text(), QStringLiteral("Aaa-131"));
    form->LB_img->addItem(QStringLiteral("alpha"));
    form->LB_inflash->addItem(QStringLiteral("FlashImage"));
    hover(form->LB_img->viewport());
    EXPECT_EQ(form->HelpLabel->text(), QStringLiteral("Aaa-130"));
    hover(form->LB_inflash->viewport());
    EXPECT_EQ(form->HelpLabel->text(), QStringLiteral("Aaa-132"));
    hover(form->TabSheet2);
    EXPECT_EQ(form->HelpLabel->text(), QString());
    EXPECT_EQ(form->GetStr(237), QStringLiteral("Aaa-237"));
    EXPECT_EQ(form->GetStr(238), QString());
    EXPECT_EQ(form->GetStr(255), QString());
}

TEST_F(MainFormTest, RemovingTheSecondOfTwoEqualNamesRemovesThatEntry)
{
    form->FirmRecenti(QStringLiteral("/old/x.img"), true);
    form->FirmRecenti(QStringLiteral("/new/x.img"), true);
    EXPECT_TRUE(form->LB_recent->isEnabled());
    ASSERT_EQ(form->LB_recent->count(), 2);
    form->LB_recent->setCurrentRow(1);
    form->FirmRecenti(QStringLiteral("x.img"), false);
    EXPECT_EQ(form->RecentFiles.newestFirst(), QStringList{QStringLiteral("/new/x.img")});
    ASSERT_EQ(form->LB_recent->count(), 1);
    form->LB_recent->setCurrentRow(0);
    form->FirmRecenti(QStringLiteral("x.img"), false);
    EXPECT_FALSE(form->LB_recent->isEnabled());
}

TEST_F(MainFormTest, AnErrorNoHandlerTookIsShownAndTheLoopGoesOn)
{
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { throw tk::Error(QStringLiteral("Connection refused")); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(people.told.size(), 2);
    EXPECT_EQ(people.told[0].text, QStringLiteral("Connection refused."));
    EXPECT_TRUE(people.told[0].error);
}

// Labels show the box's texts and the PC's file names: a "<b>" in them is shown as it stands.
TEST_F(MainFormTest, EveryLabelWithTextShowsItAsPlainText)
{
    form->INIT_TEXT_LABELS();
    const QStringList boxAndFileTexts{"LBL1", "GALabel", "LBL_simplewait", "LB_cartellaSettings"};
    QStringList checked;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text().isEmpty() && !boxAndFileTexts.contains(label->objectName()))
                continue;
            EXPECT_EQ(label->textFormat(), Qt::PlainText)
                << label->objectName().toStdString() << " " << label->text().toStdString();
            checked << label->objectName();
        }
    }
    for (const QString& name : boxAndFileTexts)
        EXPECT_TRUE(checked.contains(name)) << name.toStdString();
}

// The language list on the configuration page changes every caption as the user picks.
TEST_F(MainFormTest, PickingAnotherLanguageInTheListChangesTheTexts)
{
    form->ShowPage(2);
    QComboBox* list = form->LinguaComboBox;
    ASSERT_EQ(list->currentIndex(), 0);
    ASSERT_EQ(form->GetStr(101), QStringLiteral("Aaa-101"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(form->GetStr(101), QStringLiteral("Bbb-101"));
    EXPECT_EQ(form->SBsoftReset->text(), QStringLiteral("Bbb-101"));
}

TEST_F(MainFormTest, PagesAndPanelsAreDisabledDuringAnOperation)
{
    form->Enable_All_Panels(false);
    EXPECT_FALSE(form->PageControl1->isEnabled());
    EXPECT_FALSE(form->ButtonPanel1->isEnabled());
    EXPECT_FALSE(form->AboutPanel->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(form->close()) << "the running operation ends first";
    EXPECT_TRUE(form->CloseRequested);
    EXPECT_TRUE(form->isVisible());
    form->Enable_All_Panels(true);
    EXPECT_TRUE(form->PageControl1->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::qWait(20);
    EXPECT_FALSE(form->isVisible()) << "and then the window closes";
}

} // namespace
