// The two image lists of the multiboot page: one selection between them, and the image
// buttons that a press or a selection leaves usable.
#include "program_folder.h"

#include "multiboot/multiboot_page.h"
#include "shell/controls.h"
#include "shell/program_start.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

// Runs the real form with its multiboot page and puts the page into the state a scan would leave,
// without a box. Tests call fill first and then press, since the buttons are judged from the
// positions that fill stores.
class PageListsTest : public ::testing::Test {
protected:
    // The settings are written before the program starts so that it finds them, and the page is
    // attached before the form is shown. The mouse presses need laid out lists to aim at.
    void SetUp() override
    {
        folder.writeSettings(settingsFile({"0", "root", "pw", "box", "", "", "", "", "0"}));
        form = tk::startProgram(folder.options());
        page = attachMultibootPage(*form);
        form->ShowPage(1);
        form->show();
    }
    // As a scan leaves the page: stick images first.
    void fill(int flashEntries, int usbImages, int bootIndex, int activeIndex)
    {
        MultibootState& s = page->state();
        s.images = {"s1", "s2", "h1"};
        // Cuts stick names from the front: with 2 stick images all three names stay, with 1 "s2"
        // and "h1", with 0 only "h1". Values outside 0 to 2 do not fit the list.
        s.images = s.images.mid(2 - usbImages);
        s.UsbImageCount = usbImages;
        s.BootIndex = bootIndex;
        s.ActiveIndex = activeIndex;
        for (int i = 0; i < flashEntries; ++i)
            form->LB_inflash->addItem("FlashImage (2.4.21)");
        form->LB_img->addItems(s.images);
    }
    void press(QListWidget* list, int row)
    {
        // A negative row aims just above the lower edge of the list, below the entries of a short
        // list, so the press hits no entry.
        const QPoint at = row >= 0 ? list->visualItemRect(list->item(row)).center() : QPoint(5, list->viewport()->height() - 2);
        // Item views receive mouse events on their viewport, not on the list widget itself, and
        // visualItemRect is in viewport coordinates too.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    bool anyImageButton() const
    {
        for (QPushButton* b : {form->SBboot, form->TelnetHereSB, form->SBrinomina, form->SBrimuovi, form->SBbackup,
                               form->SB_imageSize, form->SBlogo})
            if (b->isEnabled())
                return true;
        return false;
    }

    // Declared before the form, so it is destroyed after it and the folder outlasts the running
    // program.
    ProgramFolder folder;
    std::unique_ptr<TForm1> form;
    MultibootPage* page = nullptr;
};

TEST_F(PageListsTest, APressInOneListClearsTheOtherAndTheButtonsFollow)
{
    // Two stick images and one on the disk; position 3, "h1", is the default and the flash runs.
    // Row 1 is "s2", a stick image that is not the default, so SBboot is offered.
    fill(1, 2, 3, 0);
    press(form->LB_img, 1);
    EXPECT_EQ(page->LastImageList, form->LB_img);
    EXPECT_TRUE(form->SBrimuovi->isEnabled());
    EXPECT_TRUE(form->SBboot->isEnabled());
    EXPECT_TRUE(form->USBhaveimage->isVisibleTo(form.get()));

    press(form->LB_inflash, 0);
    EXPECT_TRUE(form->LB_img->selectedItems().isEmpty());
    EXPECT_EQ(page->LastImageList, form->LB_inflash);
    EXPECT_TRUE(form->SBboot->isEnabled());       // an image of a device is the default
    EXPECT_TRUE(form->TelnetHereSB->isEnabled()); // the flash firmware runs
    EXPECT_FALSE(form->SBrimuovi->isEnabled());
    EXPECT_FALSE(form->USBhaveimage->isVisibleTo(form.get()));
    EXPECT_FALSE(form->HDDhaveimage->isVisibleTo(form.get()));
}

TEST_F(PageListsTest, APressInAnEmptyFlashListDisablesEveryImageButton)
{
    fill(0, 0, -1, -1);
    press(form->LB_img, 0);
    // Makes sure a button was usable before the second press, or the check after it would prove
    // nothing.
    ASSERT_TRUE(anyImageButton());
    press(form->LB_inflash, -1);
    EXPECT_FALSE(anyImageButton());
    EXPECT_TRUE(form->LB_img->selectedItems().isEmpty());
}

} // namespace
} // namespace tk::multiboot
