/*
 * Offers two device buttons and Cancel, and leaves the answer in DevicePath. Each device button
 * stores its path and accepts the dialog, Cancel rejects it without touching the path, and
 * showEvent empties the path beforehand, so a choice from an earlier showing does not survive.
 */
#include "shell/device_form.h"

#include "shell/form_builder.h"
#include "shell/main_form.h"
#include "shell/step_icons.h"

#include <QFrame>
#include <QPushButton>
#include <QToolButton>

using namespace tk::form;

namespace {

QToolButton* deviceButton(QWidget* parent, const char* name, int x, const QString& caption, tk::Picture picture)
{
    auto* b = pictureButton(parent, name, x, 37, 72, 82, tk::pictureIcon(picture, 48), 48);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setBold(b);
    return b;
}

} // namespace

TDeviceForm::TDeviceForm(TForm1* main) : SmallWindow(main, QSize(248, 186), tk::Placement::CentredOnMain, Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DeviceForm"));
    escapeCloses = true; // Escape presses Cancel
    // Created first, so the buttons made after it are stacked above this frame, which covers the
    // whole window.
    auto* bevel = place(new QFrame(this), "Bevel1", 0, 0, 248, 186);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SpeedButton1 = deviceButton(this, "SpeedButton1", 38, QStringLiteral("USB"), tk::Picture::Usb);
    SpeedButton2 = deviceButton(this, "SpeedButton2", 138, QStringLiteral("HDD"), tk::Picture::Hdd);
    BitBtn1 = button(this, "BitBtn1", 86, 138, 75, 25);
    BitBtn1->setText(QStringLiteral("Cancel"));
    BitBtn1->setIcon(tk::pictureIcon(tk::Picture::Cancel, 16));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TDeviceForm::showEvent(QShowEvent* e)
{
    DevicePath.clear();
    // Read at each showing, so the title is the text that GetStr returns then, not at
    // construction.
    setWindowTitle(main_->GetStr(79));
    SmallWindow::showEvent(e);
}

void TDeviceForm::SpeedButton1Click()
{
    // Set before accept(), so the path is ready when the dialog reports its result.
    DevicePath = QStringLiteral("/mnt/usb");
    accept();
}

void TDeviceForm::SpeedButton2Click()
{
    DevicePath = QStringLiteral("/hdd");
    accept();
}
