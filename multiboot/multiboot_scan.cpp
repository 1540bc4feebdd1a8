#include "multiboot/multiboot_scan.h"

#include "multiboot/box_steps.h"
#include "multiboot/image_names.h"
#include "multiboot/image_positions.h"
#include "multiboot/loader_install.h"
#include "multiboot/page_rules.h"
#include "multiboot/space_report.h"
#include "multiboot/text_lines.h"
#include "connection/box_connection.h"

namespace tk::multiboot {

namespace {

// What differs between the two devices, so that checkDevice() can run the same steps for both.
struct DevicePlace {
    QString mountPoint;
    QString mountCommand;
    QString reportCommand;
    QString reportFile;
    QString name; // in the image count text
};

DevicePlace placeOf(Device device)
{
    // The mount command tries the first partition and, if that fails, the whole disc. In the
    // report command the && lets df2 run only when df lists the mount point, so a device that is
    // not mounted leaves no report file.
    if (device == Device::Usb)
        return {QStringLiteral("/mnt/usb"),
                QStringLiteral("mount /dev/scsi/host0/bus0/target0/lun0/part1 /mnt/usb || "
                               "mount /dev/scsi/host0/bus0/target0/lun0/disc /mnt/usb"),
                QStringLiteral("df | grep /mnt/usb && /tmp/df2 /mnt/usb > /tmp/rc1"), QStringLiteral("rc1"),
                QStringLiteral("USB")};
    return {QStringLiteral("/hdd"),
            QStringLiteral("mount /dev/ide/host0/bus0/target0/lun0/part1 /hdd || "
                           "mount /dev/ide/host0/bus0/target0/lun0/disc /hdd"),
            QStringLiteral("df | grep /hdd && /tmp/df2 /hdd > /tmp/rc2"), QStringLiteral("rc2"),
            QStringLiteral("HDD")};
}

} // namespace

void MultibootScan::CHECK_DEVICES()
{
    m_view.resetPage();
    m_state.UsbMounted = false;
    m_state.HddMounted = false;
    m_state.UsbImageCount = 0;
    m_state.BootIndex = -1;
    m_state.ActiveIndex = -1;
    m_state.images.clear();
    // This name and the configured default must be known before the devices are listed, because
    // CHECK_IMAGES() passes both on to find the positions of the running and the default image.
    m_state.ActiveImage = GetActiveImageName();
    LoaderFiles(m_box, m_state).Load_TkBootCfg();

    // Without a usable loader no device is mounted or listed and the configuration is not written;
    // just the cleanup and the repaint below still run.
    if (ensureLoader()) {
        m_view.setFlashEntry(QStringLiteral("FlashImage (") + CHECK_KERNEL() + u')');
        m_box.uploadResource(QStringLiteral("DF"), QStringLiteral("df"), QStringLiteral("/tmp/df2"));
        // checkDevice() takes the presence of a report for a mounted device, so one left by an
        // earlier scan would make a stick that has been pulled out look present.
        m_box.sendCommand(QStringLiteral("rm -f /tmp/rc*"));
        m_box.sendCommand(QStringLiteral("chmod 755 /tmp/df2"));
        checkDevice(Device::Usb);
        checkDevice(Device::Hdd);
        LoaderFiles(m_box, m_state).Save_TkBootCfg();
    }
    m_box.sendCommand(QStringLiteral("rm -f /tmp/rc* /tmp/df2"));
    m_view.repaintLists();
}

bool MultibootScan::ensureLoader()
{
    if (m_state.LoaderInstalled && !m_state.LoaderCfgBad)
        return true;
    m_view.hideWaitWindow();
    // A bad configuration leads to a new installation after a mere notice. A missing loader is
    // installed only when the user agrees, and a refusal ends with false.
    if (m_state.LoaderCfgBad) {
        m_view.MyDlg(m_view.GetStr(224) + u'\r' + m_view.GetStr(225), kInformation, kButtonOk, 0, kBeepInfo);
    } else if (m_view.MyDlg(m_view.GetStr(74) + u'\r' + m_view.GetStr(75), kConfirmation, kButtonsYesNo, 0,
                            kBeepInfo) != kAnswerYes) {
        m_view.MyDlg(m_view.GetStr(77) + u'\r' + m_view.GetStr(78), kError, kButtonOk, 0, kBeepError);
        return false;
    }
    // Throws when the installation fails, so the success message and the true result are reached
    // only with the loader in place.
    LoaderInstall(m_box, m_state).install();
    m_view.MyDlg(m_view.GetStr(76), kInformation, kButtonOk, 0, kBeepDefault);
    return true;
}

void MultibootScan::checkDevice(Device device)
{
    const DevicePlace place = placeOf(device);
    m_view.showDevice(device, Lamp::Yellow, m_view.GetStr(67));
    m_box.sendCommand(place.mountCommand);
    m_box.sendCommand(place.reportCommand);
    const QString reportFile = QStringLiteral("/tmp/") + place.reportFile;
    // A missing or too small report means the device is not mounted. The lamp turns red, and the
    // free space, image list and image count of the device are not set.
    if (m_box.IdFTP1().size(reportFile) <= kNoReportBytes) {
        m_view.showDevice(device, Lamp::Red, m_view.GetStr(68));
        return;
    }
    // An error in this block leaves the lamp yellow, since green is set in its last step. When the
    // report cannot be fetched, the mounted flag stays false too.
    ignoringErrors([&] {
        const SpaceReport report =
            parseSpaceReport(splitTextLines(fetchBoxFile(m_box, reportFile, place.reportFile)));
        if (device == Device::Usb) {
            m_state.UsbFree = report.free;
            m_state.UsbUsed = report.used;
            m_state.UsbMounted = true;
        } else {
            m_state.HddFree = report.free;
            m_state.HddUsed = report.used;
            m_state.HddMounted = true;
        }
        m_view.showDevice(device, Lamp::Yellow, deviceSpaceText(report));
        CHECK_IMAGES(place.mountPoint);
        // Taken while the list holds nothing but USB names, before the hard disk adds its own.
        if (device == Device::Usb)
            m_state.UsbImageCount = int(m_state.images.size());
        m_view.showDevice(device, Lamp::Green, deviceSpaceText(report));
    });
}

int MultibootScan::CHECK_IMAGES(const QString& device)
{
    int count = 0;
    m_box.sendCommand(QStringLiteral("ls -1 ") + device + QStringLiteral("/tkboot > /tmp/ls"));
    // The shell creates /tmp/ls even when the folder does not exist, and the file is then empty.
    // The shortest real listing, a name of one character and its LF, has 2 bytes.
    if (m_box.IdFTP1().size(QStringLiteral("/tmp/ls")) > 1) {
        ignoringErrors([&] {
            const QStringList names = listingNames(fetchBoxFile(m_box, QStringLiteral("/tmp/ls"), QStringLiteral("ls")));
            // Starts from the positions known so far, so what the USB pass found is handed on to
            // the hard disk pass.
            ImagePositions positions{m_state.BootIndex, m_state.ActiveIndex};
            const qsizetype before = m_state.images.size();
            count = addListedImages(m_state.images, names, m_state.cfg.DefaultImage, m_state.ActiveImage, positions);
            m_state.BootIndex = positions.BootIndex;
            m_state.ActiveIndex = positions.ActiveIndex;
            // Passes on just the names added by this call: with 3 USB images already listed,
            // mid(3) holds only those of the disk, and no entry is shown twice.
            m_view.addImages(m_state.images.mid(before));
        });
    }
    const bool usb = device == QLatin1String("/mnt/usb");
    // Stands outside ignoringErrors(), so the page gets a count, 0, also when the listing is empty
    // or cannot be fetched.
    m_view.setImageCount(usb ? Device::Usb : Device::Hdd,
                         imageCountText(count, usb ? QStringLiteral("USB") : QStringLiteral("HDD"),
                                        [this](int n) { return m_view.GetStr(n); }));
    m_box.sendCommand(QStringLiteral("rm -f /tmp/ls"));
    return count;
}

QString MultibootScan::CHECK_KERNEL()
{
    QString release;
    ignoringErrors([&] {
        m_box.sendCommand(QStringLiteral("uname -r > /tmp/rc"));
        const QStringList lines = splitTextLines(fetchBoxFile(m_box, QStringLiteral("/tmp/rc"), QStringLiteral("rc")));
        // value(0) gives an empty string when there is no line, where an index access would be out
        // of range. The file /tmp/rc falls under the rm of /tmp/rc* that CHECK_DEVICES() sends
        // afterwards.
        release = lines.value(0);
    });
    return release;
}

QString MultibootScan::GetActiveImageName()
{
    // Remains the result when /imagename cannot be fetched, which is how a box running its flash
    // firmware is recognised.
    QString name = kFlashImage;
    ignoringErrors([&] {
        const QStringList lines = splitTextLines(fetchBoxFile(m_box, QStringLiteral("/imagename"), QStringLiteral("actimg")));
        name = lines.value(0);
    });
    return name;
}

} // namespace tk::multiboot
