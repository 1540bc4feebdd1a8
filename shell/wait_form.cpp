#include "shell/wait_form.h"

#include "shell/controls.h"
#include "shell/form_builder.h"
#include "shell/paced_progress_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

using namespace tk::form;

TWAITform::TWAITform(TForm1* main)
    : SmallWindow(main, QSize(317, 77), tk::Placement::CentredOnMain, Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WAITform"));
    LBL1 = fixedLabel(this, "LBL1", 10, 12, 297, 13, Qt::AlignCenter);
    GA = place(new tk::PacedProgressBar(this), "GA", 10, 36, 297, 17);
    GA->setRange(0, 100);
    GA->setTextVisible(false);
    GA->hide();
    GALabel = autoLabel(this, "GALabel", 144, 58);
    GALabel->hide();
    ImageNameEdit = place(new TTypingLimitEdit(22, this), "ImageNameEdit", 22, 34, 183, 21);
    QFont editFont = ImageNameEdit->font();
    editFont.setPixelSize(13);
    ImageNameEdit->setFont(editFont);
    ImageNameEdit->hide();
    ImageNameOkButton = button(this, "ImageNameOkButton", 222, 34, 75, 25);
    ImageNameOkButton->setText(QStringLiteral("OK"));
    ImageNameOkButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ImageNameOkButton->setDefault(true);
    ImageNameOkButton->hide();
    RGFormatusb = place(new TRadioGroup({QStringLiteral("disc"), QStringLiteral("part1")}, 2, this), "RGFormatusb",
                        35, 28, 132, 33);
    RGFormatusb->hide();
    RGFormatusb->buttons()[0]->setToolTip(
        QStringLiteral("disc: the whole stick holds one file system, without a partition table"));
    RGFormatusb->buttons()[1]->setToolTip(
        QStringLiteral("part1: the stick gets a partition table with one partition over all of it, "
                       "which holds the file system"));
    setTabOrder(ImageNameEdit, ImageNameOkButton);
    setTabOrder(ImageNameOkButton, GA);
    setTabOrder(GA, RGFormatusb);
    connect(ImageNameOkButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TWAITform::showEvent(QShowEvent* e)
{
    SmallWindow::showEvent(e);
    // Showing a window need not make it the active one, so it asks for that itself.
    activateWindow();
}
