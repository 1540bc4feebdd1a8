#include "multiboot/image_dialogs.h"

#include "multiboot/image_names.h"
#include "core/box_bytes.h"
#include "multiboot/multiboot_state.h"
#include "multiboot/multiboot_view.h"
#include "shell/device_form.h"
#include "shell/main_form.h"
#include "shell/wait_form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tk::multiboot {

QString tooLongNameText()
{
    return QStringLiteral("An image name may have at most %1 bytes; a letter beyond A to Z takes two or three.")
        .arg(kMaxImageNameLength);
}

QString askImageName(TForm1& form, int caption, const QString& initial,
                     const std::function<bool(const QString&)>& accept)
{
    TWAITform* w = form.WAITform;
    w->setWindowTitle(form.GetStr(caption));
    w->LBL1->setText(form.GetStr(120));
    w->GA->hide();
    w->GALabel->hide();
    // Shown as people read it; taken as offered, the name keeps the bytes the box holds.
    const QString offered = shownBoxText(CheckString(initial));
    w->ImageNameEdit->setText(offered);
    w->ImageNameEdit->show();
    w->ImageNameOkButton->show();
    // Escape cancels, as the close box does; the USB stick's layout question keeps its OK only.
    w->escapeCloses = true;
    QString name;
    do {
        if (w->ShowModal() != 1) {
            name.clear();
            break;
        }
        name = CheckString(w->ImageNameEdit->text());
        if (name == offered)
            name = CheckString(initial);
    } while (!accept(name));
    w->escapeCloses = false;
    w->ImageNameEdit->hide();
    w->ImageNameOkButton->hide();
    return name;
}

QString DialogNomeImmagine(TForm1& form, const QStringList& images, const QString& suggestion)
{
    return askImageName(form, 118, suggestion, [&](const QString& name) {
        if (clashingEntry(images, name) >= 0) {
            form.MyDlg(form.GetStr(121), kWarning, kButtonOk, 0, kBeepDefault);
            return false;
        }
        return givableName(form, name);
    });
}

bool givableName(TForm1& form, const QString& name)
{
    switch (refusalOf(name)) {
    case NameRefusal::None: return true;
    case NameRefusal::Empty: return false;
    case NameRefusal::Hidden: form.MyDlg(kHiddenNameText, kWarning, kButtonOk, 0, kBeepDefault); return false;
    case NameRefusal::TooLong: form.MyDlg(tooLongNameText(), kWarning, kButtonOk, 0, kBeepDefault); return false;
    }
    return false;
}

QString ScegliIlDevice(TForm1& form, const MultibootState& state)
{
    if (!state.UsbMounted && !state.HddMounted) {
        form.MyDlg(form.GetStr(80), kError, kButtonOk, 0, kBeepError);
        return {};
    }
    if (state.UsbMounted && state.HddMounted) {
        // Cleared first, so that the form does not start with the path of an earlier choice.
        form.DeviceForm->DevicePath.clear();
        if (form.DeviceForm->ShowModal() != 1)
            return {};
        return form.DeviceForm->DevicePath;
    }
    return state.HddMounted ? QStringLiteral("/hdd") : QStringLiteral("/mnt/usb");
}

} // namespace tk::multiboot
