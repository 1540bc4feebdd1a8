// The multiboot page's image buttons: delete, rename and the boot choice.
#include "multiboot/multiboot_page.h"

#include "multiboot/box_steps.h"
#include "core/box_bytes.h"
#include "multiboot/image_dialogs.h"
#include "multiboot/image_names.h"
#include "multiboot/image_positions.h"
#include "multiboot/loader_files.h"
#include "multiboot/multiboot_scan.h"
#include "connection/box_connection.h"
#include "core/error_text.h"
#include "shell/main_form.h"
#include "restart/box_restart.h"
#include "shell/simple_wait_form.h"
#include "shell/tk_application.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace tk::multiboot {

QString MultibootPage::imageFolder(int index) const
{
    // The list holds the USB images first and those of the hard disk after them, so the index and
    // UsbImageCount together give the device. With UsbImageCount 2, indexes 0 and 1 are on the
    // stick and index 2 is the first on the disk. The index must lie inside m_state.images.
    return GetDevice(index, m_state.UsbImageCount) + QStringLiteral("/tkboot/") + m_state.images[index];
}

// Expects that the caller has disabled the panels and that `work` opens the connection itself. An
// early return in `work` and an error both pass through the same closing steps.
void MultibootPage::inBracket(const std::function<void()>& work, const std::function<void()>& closing)
{
    std::exception_ptr error;
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
    m_connection.TempDirAndConnect(1);
    if (closing)
        closing();
    m_form.Enable_All_Panels(true);
    if (error)
        showUnhandledError(error);
}

void MultibootPage::SBrimuoviClick()
{
    const int i = m_form.LB_img->currentRow();
    // currentRow() is -1 when the list has no current entry.
    if (i < 0 || i >= m_state.images.size())
        return;
    if (MyDlg(GetStr(84) + QStringLiteral(" \"") + m_state.images[i] + QStringLiteral("\"?"), kConfirmation,
              kButtonsYesNo, 0, kBeepInfo) == kAnswerYes)
        MB_DeleteImage(i);
}

void MultibootPage::MB_DeleteImage(int Index)
{
    // Repeats the range check because this method is public and can be called without
    // SBrimuoviClick(). The name becomes part of an rm -rf path, so one that isActionableName()
    // refuses must stop here.
    if (Index < 0 || Index >= m_state.images.size() || !isActionableName(m_state.images[Index]))
        return;
    // Positions of images start at 1: when row 2 is the running image, ActiveIndex is 3. The
    // running image is not deleted.
    if (m_state.ActiveIndex == Index + 1) {
        MyDlg(GetStr(81) + u'\r' + GetStr(82) + QStringLiteral("\r\r") + GetStr(83), kError, kButtonOk, 0, kBeepError);
        return;
    }
    m_form.Enable_All_Panels(false);
    TSimpleWaitForm* wait = m_form.SimpleWaitForm;
    wait->LBL_simplewait->setText(GetStr(85));
    wait->show();
    QCoreApplication::processEvents();
    inBracket([&] {
        if (!m_connection.TempDirAndConnect(0))
            return;
        // Must come before removeAt(), since imageFolder() looks the name up in m_state.images.
        // The quoting keeps a name with spaces or shell characters one single argument.
        m_connection.sendCommand(QStringLiteral("rm -rf ") + shellQuote(imageFolder(Index)));
        m_state.images.removeAt(Index);
        // takeItem() hands the item over to the caller, who has to delete it.
        delete m_form.LB_img->takeItem(Index);
        // Keeps the border between the devices right: with UsbImageCount 3, deleting index 2
        // lowers it to 2, while index 3 is a disk image and leaves it alone.
        if (Index < m_state.UsbImageCount)
            --m_state.UsbImageCount;
        // After any deletion the firmware in flash is the default.
        m_state.BootIndex = 0;
        // Has to come before the scan, which resets BootIndex and loads the configuration from the
        // box again. Otherwise the scan would start from the default image saved earlier.
        LoaderFiles(m_connection, m_state).Save_TkBootCfg();
        MultibootScan(m_connection, m_state, *this).CHECK_DEVICES();
    }, [wait] { wait->hide(); });
}

void MultibootPage::SBrinominaClick()
{
    QListWidget* list = LastImageList;
    const int i = list ? list->currentRow() : -1;
    if (list != m_form.LB_img || i < 0 || i >= m_state.images.size() || !isActionableName(m_state.images[i]))
        return;
    if (m_state.ActiveIndex == i + 1) {
        MyDlg(GetStr(81), kError, kButtonOk, 0, kBeepError);
        return;
    }
    m_form.Enable_All_Panels(false);
    const QString oldName = m_state.images[i];
    // The entry keeps its own position: another entry with the same cleaned name clashes.
    const QString newName = askImageName(m_form, 119, oldName, [&](const QString& name) {
        if (clashingEntry(m_state.images, name, i) >= 0) {
            MyDlg(GetStr(121), kWarning, kButtonOk, 0, kBeepDefault);
            return false;
        }
        return givableName(m_form, name);
    });
    if (newName.isEmpty()) {
        m_form.Enable_All_Panels(true);
        return;
    }
    const QString device = GetDevice(i, m_state.UsbImageCount);
    m_state.images[i] = newName;
    m_form.LB_img->item(i)->setText(newName);
    inBracket([&] {
        if (!m_connection.TempDirAndConnect(0))
            return;
        const QString folder = device + QStringLiteral("/tkboot/");
        // A folder of that name made since the scan is not the image's to move into.
        if (const QString why = nameTakenOnDevice(m_connection, device, newName, oldName); !why.isEmpty()) {
            MultibootScan(m_connection, m_state, *this).CHECK_DEVICES();
            throw Error(why + QStringLiteral(": the image keeps its name"));
        }
        m_connection.sendCommand(QStringLiteral("mv ") + shellQuote(folder + oldName) + u' '
                                 + shellQuote(folder + newName));
        // Written on this side: the box's echo would take a name like "-n" for an option.
        const QString nameFile = folder + newName + QStringLiteral("/imagename");
        m_connection.sendCommand(QStringLiteral("rm -f ") + shellQuote(nameFile));
        putBoxFile(m_connection, toBoxBytes(newName) + '\n', QStringLiteral("imagename"), nameFile);
        if (i + 1 == m_state.BootIndex)
            LoaderFiles(m_connection, m_state).Save_TkBootCfg();
        MultibootScan(m_connection, m_state, *this).CHECK_DEVICES();
    });
}

void MultibootPage::SBbootClick()
{
    m_form.Enable_All_Panels(false);
    inBracket([&] {
        if (!m_connection.TempDirAndConnect(0))
            return;
        QString name;
        const int i = m_form.LB_img->currentRow();
        if (i >= 0 && i < m_state.images.size() && m_form.LB_img->item(i)->isSelected()) {
            m_state.BootIndex = i + 1;
            name = m_state.images[i];
        } else {
            const bool flashSelected = m_form.LB_inflash->count() > 0 && m_form.LB_inflash->item(0)->isSelected();
            m_state.BootIndex = flashSelected ? 0 : -1;
            name = m_form.LB_inflash->count() > 0 ? m_form.LB_inflash->item(0)->text() : QString();
        }
        // The chosen image is the default now: choosing it again means nothing.
        m_form.SBboot->setEnabled(false);
        repaintLists();
        QCoreApplication::processEvents();
        LoaderFiles(m_connection, m_state).Save_TkBootCfg();
        const int answer = MyDlg(u'"' + name + QStringLiteral("\" ") + GetStr(136) + u'\r' + GetStr(137)
                                     + QStringLiteral("\r\r") + GetStr(138),
                                 kConfirmation, kButtonsYesNo, 0, kBeepDefault);
        if (answer == kAnswerYes) {
            if (BoxRestart* restart = boxRestartOf(m_form))
                restart->RIAVVIASOFT(true);
        }
    });
}

} // namespace tk::multiboot
