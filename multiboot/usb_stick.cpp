#include "multiboot/usb_stick.h"

#include "multiboot/box_steps.h"
#include "multiboot/multiboot_page.h"
#include "multiboot/multiboot_view.h"
#include "multiboot/usb_stick_rules.h"
#include "connection/box_connection.h"
#include "connection/connection_errors.h"
#include "shell/main_form.h"
#include "shell/session/box_session.h"
#include "shell/simple_wait_form.h"
#include "shell/tk_application.h"
#include "shell/wait_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tk::multiboot {

namespace {

const QString kDisc = QLatin1String(kStickDisc);
const QString kPart1 = QLatin1String(kStickPart1);

// Sets a run-state field for the life of a wait and leaves it idle on every way out.
class RunStateField {
public:
    explicit RunStateField(int32_t& field) : m_field(field) { m_field = 1; }
    ~RunStateField() { m_field = 0; }
    // A copy would set the shared field to idle when it died, in the middle of the wait.
    RunStateField(const RunStateField&) = delete;
    RunStateField& operator=(const RunStateField&) = delete;

private:
    int32_t& m_field;
};

QString mountedText(TForm1& form, int head, const QString& kind, const QString& free)
{
    return form.GetStr(head) + QStringLiteral(" (") + kind + QStringLiteral(").\r") + form.GetStr(153) + u' '
           + free + QStringLiteral(" Kbytes");
}

// The layout question on the progress window; true for one partition.
bool askOnePartition(TForm1& form)
{
    TWAITform* w = form.WAITform;
    const bool barShown = !w->GA->isHidden(), barLabelShown = !w->GALabel->isHidden();
    // The window carries the title of the operation it served last: the question has its own.
    const QString title = w->windowTitle();
    w->setWindowTitle(form.GetStr(99));
    w->LBL1->setText(form.GetStr(99) + u':');
    w->GA->hide();
    w->GALabel->hide();
    w->RGFormatusb->show();
    w->ImageNameOkButton->show();
    w->ShowModal();
    w->RGFormatusb->hide();
    w->ImageNameOkButton->hide();
    w->GA->setVisible(barShown);
    w->GALabel->setVisible(barLabelShown);
    w->setWindowTitle(title);
    return w->RGFormatusb->ItemIndex() == 1;
}

// Starts a questioning tool and waits, while the line parser answers it, for the prompt.
void runAnswered(BoxConnection& box, int32_t& field, const QString& command)
{
    // Set before the command goes out, so that the field is active when the tool's first question
    // arrives.
    RunStateField active(field);
    box.TelnetString(command, true);
    // The wait ends when the field drops to 0 or below; if it throws, the destructor still resets
    // the field.
    box.waitUntil([&field] { return field <= 0; });
}

} // namespace

// When nothing is mounted or the reply can't be fetched, UsbFree and UsbUsed keep their earlier
// values, so callers go by the returned kind.
QString MOUNT_USB_STICK(BoxConnection& box, MultibootState& state)
{
    // The whole stick is tried only when mounting the first partition fails.
    box.sendCommand(QStringLiteral("mount ") + kPart1 + QStringLiteral(" /mnt/usb || mount ") + kDisc
                    + QStringLiteral(" /mnt/usb"));
    // The shell splits the df line into words: 1 is the device, 4 the available Kbytes, 5 the used
    // share. Without a matching line all are empty and echo writes three line feeds, 3 bytes,
    // which the size test below takes as no stick.
    box.sendCommand(QStringLiteral("set -- $(df | grep -i /mnt/usb); echo \"$1\n$4\n$5\" > /tmp/rc"));
    const qint64 size = box.IdFTP1().size(QStringLiteral("/tmp/rc"));
    if (size <= kNoStickBytes)
        return {};
    QString kind;
    try {
        const StickReport report = parseStickReport(fetchBoxFile(box, QStringLiteral("/tmp/rc"), QStringLiteral("rc")));
        state.UsbFree = report.free;
        state.UsbUsed = report.used;
        kind = report.kind;
    } catch (const ConnectionLost&) {
        // A lost connection must reach the click handler; other errors here only mean that no
        // stick can be reported.
        throw;
    } catch (const std::exception&) {
        box.sendCommand(QStringLiteral("rm -rf /tmp/rc"));
        return {};
    }
    return kind;
}

bool SMONTA_USB_STICK(BoxConnection& box)
{
    // Either device may be the mounted one, so the second is tried when the first fails.
    box.sendCommand(QStringLiteral("umount ") + kPart1 + QStringLiteral(" || umount ") + kDisc);
    // Mounted at /mnt/usb or anywhere else, the stick is in use.
    box.sendCommand(QStringLiteral("set -- $(df | grep -i -e /mnt/usb -e /dev/scsi/host0/bus0/target0/lun0/); "
                                   "echo $1 > /tmp/rc"));
    qint64 size = -1;
    try {
        size = box.IdFTP1().size(QStringLiteral("/tmp/rc"));
    } catch (const ConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        // If the size can't be learned the stick counts as in use, which keeps the format from
        // starting.
        return false;
    }
    ignoringErrors([&] { box.IdFTP1().remove(QStringLiteral("/tmp/rc")); });
    // A reply file that is not there tells nothing: the stick counts as in use.
    return size >= 0 && size < kNoStickBytes;
}

void MountUsbStickClick(TForm1& form, MultibootPage& page)
{
    BoxConnection& box = boxSessionOf(form).connection();
    std::exception_ptr error;
    try {
        if (box.TempDirAndConnect(0)) {
            const QString kind = MOUNT_USB_STICK(box, page.state());
            if (kind.isEmpty())
                form.MyDlg(form.GetStr(143), kError, kButtonOk, 0, kBeepError);
            else
                form.MyDlg(mountedText(form, 142, kind, page.state().UsbFree), kInformation, kButtonOk, 0,
                           kBeepDefault);
        }
    } catch (...) {
        // Held back so that the connection is closed before the error is shown.
        error = std::current_exception();
    }
    box.TempDirAndConnect(1);
    if (error)
        showUnhandledError(error);
}

void FormatUsbStickClick(TForm1& form, MultibootPage& page)
{
    if (form.MyDlg(form.GetStr(148), kConfirmation, kButtonsYesNo, 0, kBeepInfo) != kAnswerYes)
        return;
    // Asked before connecting, so no connection is held open while the person decides.
    const bool onePartition = askOnePartition(form);

    BoxConnection& box = boxSessionOf(form).connection();
    TSimpleWaitForm* wait = form.SimpleWaitForm;
    auto status = [&](const char* step) {
        wait->LBL_simplewait->setText(QStringLiteral("Format Usb Stick: ") + QLatin1String(step));
        // The steps run on this thread, so the label is painted only if events are handled here.
        QCoreApplication::processEvents();
    };
    wait->LBL_simplewait->setText(form.GetStr(149));
    wait->show();
    QCoreApplication::processEvents();
    std::exception_ptr error;
    bool busy = false;
    try {
        if (box.TempDirAndConnect(0)) {
            status("umount");
            busy = !SMONTA_USB_STICK(box);
            if (!busy) {
                // dd's default block is 512 bytes, so count=512 clears 512 * 512 = 262144 bytes,
                // the partition table among them.
                status("erasing");
                // An absent stick has no device: dd would make a file in its place.
                box.sendCommand(QStringLiteral("[ -b ") + kDisc + QStringLiteral(" ] && dd if=/dev/zero of=") + kDisc
                                + QStringLiteral(" count=512"));
                if (onePartition) {
                    status("partitioning");
                    runAnswered(box, box.state().SfdiskStep, QStringLiteral("sfdisk --force ") + kDisc);
                }
                status("formatting");
                // The target has to match the layout: part1 exists only after the partitioning
                // above, otherwise the file system takes the whole stick.
                runAnswered(box, box.state().MkfsConfirm,
                            QStringLiteral("mkfs.ext3 -q ") + (onePartition ? kPart1 : kDisc));
                status("mounting");
                const QString kind = MOUNT_USB_STICK(box, page.state());
                if (kind.isEmpty())
                    form.MyDlg(form.GetStr(151), kError, kButtonOk, 0, kBeepError);
                else
                    form.MyDlg(mountedText(form, 150, kind, page.state().UsbFree), kInformation, kButtonOk, 0,
                               kBeepDefault);
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    wait->hide();
    box.TempDirAndConnect(1);
    // Told after the wait window is gone and the connection closed; in this case nothing was
    // erased.
    if (busy)
        form.MyDlg(form.GetStr(144) + u'\r' + form.GetStr(145) + u'\r' + form.GetStr(146) + u'\r' + form.GetStr(147),
                   kError, kButtonOk, 0, kBeepError);
    if (error)
        showUnhandledError(error);
}

void attachUsbStickTools(TForm1& form, MultibootPage& page)
{
    // With the page as context object Qt drops the connection when the page is destroyed, so the
    // captured reference isn't used after that.
    QObject::connect(form.MountUsbStick, &QPushButton::clicked, &page,
                     [&form, &page] { guarded([&] { MountUsbStickClick(form, page); }); });
    QObject::connect(form.FormatUsbStick, &QPushButton::clicked, &page,
                     [&form, &page] { guarded([&] { FormatUsbStickClick(form, page); }); });
}

} // namespace tk::multiboot
