// The small windows: device chooser, image-name edit, layout choice and their placement.
#include "program_folder.h"

#include "shell/device_form.h"
#include "shell/program_start.h"
#include "shell/qt_people.h"
#include "shell/simple_wait_form.h"
#include "shell/testing/scripted_people.h"
#include "shell/wait_form.h"
#include "shell/window_placement.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using SmallWindowsTest = StartedProgramTest;

TEST(MessageBoxTest, AShortMessageStillShowsTheWholeTitle)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), QStringLiteral("x."), QMessageBox::Ok);
    box.setWindowTitle(QStringLiteral("Tunerkeeper Ovix"));
    tk::widenForTitle(box);
    box.show();
    QApplication::processEvents();
    EXPECT_GE(box.width(), box.fontMetrics().horizontalAdvance(box.windowTitle()) + 100);
    box.close();
}

TEST_F(SmallWindowsTest, DeviceChooserForgetsEarlierChoicesAndCancelGivesTwo)
{
    TDeviceForm* d = form->DeviceForm;
    whenShown([d] { return d; }, [d](QWidget*) { d->SpeedButton2->click(); });
    EXPECT_EQ(d->ShowModal(), 1);
    EXPECT_EQ(d->DevicePath, QStringLiteral("/hdd"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Aaa-79"));
    whenShown([d] { return d; }, [d](QWidget*) { d->BitBtn1->click(); });
    EXPECT_EQ(d->ShowModal(), 2);
    EXPECT_EQ(d->DevicePath, QString());
    whenShown([d] { return d; }, [d](QWidget*) { d->SpeedButton1->click(); });
    EXPECT_EQ(d->ShowModal(), 1);
    EXPECT_EQ(d->DevicePath, QStringLiteral("/mnt/usb"));
}

TEST_F(SmallWindowsTest, ImageNameEditLimitsTypingButNotTheProgramsText)
{
    TTypingLimitEdit* edit = form->WAITform->ImageNameEdit;
    edit->show();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcdefghijklmnopqrstuv"));
    const QString suggestion = QStringLiteral("a-suggested-name-of-thirty-chars");
    edit->setText(suggestion);
    EXPECT_EQ(edit->text(), suggestion);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), suggestion);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), suggestion.chopped(1));
}

TEST_F(SmallWindowsTest, ImageNameDialogEndsOnlyWithOkAndLayoutChoiceIsKept)
{
    TWAITform* w = form->WAITform;
    w->RGFormatusb->show();
    w->ImageNameOkButton->show();
    whenShown([w] { return w; }, [w](QWidget*) {
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        w->RGFormatusb->buttons()[1]->click();
        w->ImageNameOkButton->click();
    });
    EXPECT_EQ(w->ShowModal(), 1);
    EXPECT_EQ(w->RGFormatusb->ItemIndex(), 1);
    whenShown([w] { return w; }, [w](QWidget*) { w->ImageNameOkButton->click(); });
    w->ShowModal();
    EXPECT_EQ(w->RGFormatusb->ItemIndex(), 1) << "the second question starts with the first answer";
}

TEST_F(SmallWindowsTest, WindowsAreCentredOnTheMainWindowEvenPartlyOffTheScreen)
{
    for (const QPoint mainAt : {QPoint(100, 80), QPoint(-400, -150)}) {
        form->move(mainAt);
        for (QDialog* w : {static_cast<QDialog*>(form->WAITform), static_cast<QDialog*>(form->SimpleWaitForm)}) {
            w->show();
            EXPECT_EQ(w->pos(), tk::centredOn(form->frameGeometry(), w->frameGeometry().size()))
                << w->objectName().toStdString();
            w->hide();
        }
    }
    form->SimpleWaitForm->show();
    EXPECT_EQ(form->SimpleWaitForm->windowTitle(), QStringLiteral("Aaa-123"));
    form->SimpleWaitForm->hide();
}

} // namespace
