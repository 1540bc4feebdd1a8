// The name dialog of a new or renamed image: Escape and the window's close box cancel it,
// and a cancelled rename leaves the image as it was.
#include "program_folder.h"

#include "multiboot/image_dialogs.h"
#include "multiboot/multiboot_page.h"
#include "shell/program_start.h"
#include "shell/testing/scripted_people.h"
#include "shell/wait_form.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

using NameDialogTest = StartedProgramTest;

// Ends the shown name dialog the way `how` says; OK when that left it open (so that a dialog
// that ignores the key still ends, with the name it offered).
void cancelWhenShown(TWAITform* w, const char* how)
{
    whenShown([w] { return w; }, [w, how](QWidget*) {
        if (QByteArray(how) == "escape")
            QTest::keyClick(w->ImageNameEdit, Qt::Key_Escape);
        else
            w->close();
        if (w->isVisible())
            w->ImageNameOkButton->click();
    });
}

TEST_F(NameDialogTest, EscapeAndTheCloseBoxCancelTheNewName)
{
    TWAITform* w = form->WAITform;
    for (const char* how : {"escape", "close box"}) {
        cancelWhenShown(w, how);
        const QString name = DialogNomeImmagine(*form, {QStringLiteral("other")}, QStringLiteral("stick"));
        EXPECT_TRUE(name.isEmpty()) << how << " gave " << name.toStdString();
        EXPECT_FALSE(w->ImageNameEdit->isVisibleTo(w)) << how;
        EXPECT_FALSE(w->ImageNameOkButton->isVisibleTo(w)) << how;
    }
    // The same window asks for the USB stick's layout: there Escape still does nothing.
    w->RGFormatusb->show();
    w->ImageNameOkButton->show();
    whenShown([w] { return w; }, [w](QWidget*) {
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        w->ImageNameOkButton->click();
    });
    EXPECT_EQ(w->ShowModal(), 1);
    w->RGFormatusb->hide();
    w->ImageNameOkButton->hide();
}

TEST_F(NameDialogTest, EscapeInTheRenameLeavesTheImageAsItWas)
{
    MultibootPage* page = attachMultibootPage(*form);
    form->ShowPage(1);
    form->show();
    MultibootState& s = page->state();
    s.images = {QStringLiteral("h1")};
    s.UsbImageCount = 0;
    s.BootIndex = 0;
    s.ActiveIndex = 0;
    form->LB_img->addItems(s.images);
    form->LB_img->setCurrentRow(0);
    page->LastImageList = form->LB_img;

    cancelWhenShown(form->WAITform, "escape");
    page->SBrinominaClick();
    EXPECT_EQ(s.images, QStringList{QStringLiteral("h1")});
    EXPECT_EQ(form->LB_img->item(0)->text(), QStringLiteral("h1"));
    EXPECT_TRUE(form->PageControl1->isEnabled());
    EXPECT_TRUE(people.told.isEmpty() && people.asked.isEmpty()) << "the box was not reached for";
}

} // namespace
} // namespace tk::multiboot
