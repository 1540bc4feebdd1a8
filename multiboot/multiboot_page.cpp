#include "multiboot/multiboot_page.h"

#include "multiboot/boot_logo.h"
#include "multiboot/image_list_delegate.h"
#include "multiboot/loader_install.h"
#include "multiboot/multiboot_scan.h"
#include "multiboot/usb_stick.h"
#include "connection/box_connection.h"
#include "shell/controls.h"
#include "shell/drag_drop_panel.h"
#include "shell/main_form.h"
#include "shell/session/box_session.h"
#include "shell/simple_wait_form.h"
#include "shell/tk_application.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace tk::multiboot {

namespace {
constexpr int kMultibootPage = 1;
}

MultibootPage::MultibootPage(TForm1& form, BoxConnection& connection)
    : QObject(&form), m_form(form), m_connection(connection)
{
    // multibootPageOf() finds the page by this name, so the two strings must stay equal.
    setObjectName(QStringLiteral("MultibootPage"));
    // Reads the state when it is called instead of keeping copies of the numbers, so a delegate
    // that asks again gets the positions of the latest scan or boot choice.
    auto positions = [this] { return std::pair{m_state.ActiveIndex, m_state.BootIndex}; };
    for (QListWidget* list : {form.LB_inflash, form.LB_img}) {
        list->setItemDelegate(new ImageListDelegate(list == form.LB_inflash, form.Image3->pixmap(),
                                                    form.Image4->pixmap(), positions, list));
        // Qt delivers the mouse events of an item view to its viewport, so a filter on the list
        // itself would miss the presses.
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
            // Clearing a selection raises this signal too. Without the test, the clearSelection()
            // in eventFilter() would set the buttons and LastImageList for the list just left.
            if (!list->selectedItems().isEmpty())
                LB_imgClick(list);
        });
    }
    connect(form.SB_Multiboot, &QAbstractButton::clicked, this, [this] { guarded([this] { SB_MultibootClick(); }); });
    connect(form.MB_RefreshSB, &QAbstractButton::clicked, this, [this] { guarded([this] { MB_RefreshSBClick(); }); });
    connect(form.SB_rimuoviTkBoot, &QAbstractButton::clicked, this,
            [this] { guarded([this] { SB_rimuoviTkBootClick(); }); });
    connect(form.SBrimuovi, &QAbstractButton::clicked, this, [this] { guarded([this] { SBrimuoviClick(); }); });
    connect(form.SBrinomina, &QAbstractButton::clicked, this, [this] { guarded([this] { SBrinominaClick(); }); });
    connect(form.SBboot, &QAbstractButton::clicked, this, [this] { guarded([this] { SBbootClick(); }); });
    connect(form.SB_imageSize, &QAbstractButton::clicked, this, [this] { guarded([this] { SB_imageSizeClick(); }); });
    connect(form.SBbackup, &QAbstractButton::clicked, this, [this] { guarded([this] { SBbackupClick(); }); });
    connect(form.SB_MBopenImage, &QAbstractButton::clicked, this, [this] { guarded([this] { SB_MBopenImageClick(); }); });
    connect(form.MBFlashTimer, &QTimer::timeout, this, &MultibootPage::MBFlashTimerTimer);
    connect(form.TaroccoTimer1, &QTimer::timeout, this, &MultibootPage::TaroccoTimer1Timer);
    form.DragDropPanel2->OnFileDropped = [this](TDragDropPanel* sender, int x, int y, const QString& name) {
        DragDropPanel2FileDropped(sender, x, y, name);
    };
}

void MultibootPage::SB_MultibootClick()
{
    // The processEvents() calls below can deliver another click while a scan is under way, and the
    // refresh button leads here as well. The flag turns such a second start away.
    if (MultibootScanBusy)
        return;
    MultibootScanBusy = true;
    for (QLabel* step : {m_form.MB_step0, m_form.MB_step1, m_form.MB_step2, m_form.MB_step3}) {
        QFont f = step->font();
        f.setBold(false);
        step->setFont(f);
    }
    m_form.PageControl2->setCurrentIndex(0);
    m_form.ShowPage(kMultibootPage);

    TSimpleWaitForm* wait = m_form.SimpleWaitForm;
    wait->LBL_simplewait->setText(GetStr(149));
    wait->show();
    // Lets the wait window paint itself before this same call goes on to open the connection.
    QCoreApplication::processEvents();
    std::exception_ptr error;
    try {
        if (m_connection.TempDirAndConnect(0)) {
            wait->hide();
            wait->LBL_simplewait->setText(GetStr(66));
            wait->show();
            QCoreApplication::processEvents();
            // MultibootView is a private base, so only code inside the class can hand the page out
            // as the scan's view, as is done here.
            MultibootScan(m_connection, m_state, *this).CHECK_DEVICES();
        }
    } catch (...) {
        // Kept instead of shown at once: the disconnect, the hidden wait window and the cleared
        // busy flag all come before the error dialog.
        error = std::current_exception();
    }
    // Runs also when the connection was not made or the scan failed, as both ways lead out of the
    // try block to this line.
    m_connection.TempDirAndConnect(1);
    wait->hide();
    MultibootScanBusy = false;
    if (error)
        showUnhandledError(error);
}

void MultibootPage::SB_rimuoviTkBootClick()
{
    if (RemoveLoaderBusy)
        return;
    RemoveLoaderBusy = true;
    try {
        if (m_connection.TempDirAndConnect(0)) {
            // remove() throws when it fails, which skips the message below. The message therefore
            // appears only after a checked removal, while the text of a failure goes to TkDebug().
            LoaderInstall(m_connection, m_state).remove();
            MyDlg(GetStr(104), kInformation, kButtonOk, 0, kBeepDefault);
        }
    } catch (const std::exception& e) {
        m_form.TkDebug(QStringLiteral("loader removal: ") + QString::fromUtf8(e.what()));
    }
    m_connection.TempDirAndConnect(1);
    RemoveLoaderBusy = false;
}

void MultibootPage::LB_imgClick(QListWidget* list)
{
    if (list == m_form.LB_inflash) {
        applyButtons(afterFlashClick(m_state.BootIndex, m_state.ActiveIndex));
    } else {
        applyButtons(afterImageClick(list->currentRow(), m_state.UsbImageCount, m_state.BootIndex));
    }
    // SBrinominaClick() reads this and does nothing unless LB_img was the list used last.
    LastImageList = list;
}

void MultibootPage::LB_imgMouseDown(QListWidget* list)
{
    // A press on the empty space of a list selects nothing, so the buttons fall back to their
    // default states. When an entry is selected, the buttons are left as LB_imgClick() set them.
    if (list->selectedItems().isEmpty())
        applyButtons({});
}

bool MultibootPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (QListWidget* list : {m_form.LB_inflash, m_form.LB_img}) {
            if (watched != list->viewport())
                continue;
            QListWidget* other = list == m_form.LB_inflash ? m_form.LB_img : m_form.LB_inflash;
            // Keeps the selection in one list at a time, so the buttons and the boot choice refer
            // to one entry.
            other->clearSelection();
            // The list takes the press first; the buttons follow what it selected.
            QTimer::singleShot(0, this, [this, list] { LB_imgMouseDown(list); });
        }
    }
    // The base class holds no event back, so the press goes on to the list, which then makes its
    // own selection.
    return QObject::eventFilter(watched, event);
}

void MultibootPage::applyButtons(const ImageButtonStates& s)
{
    m_form.SBboot->setEnabled(s.SBboot);
    m_form.TelnetHereSB->setEnabled(s.TelnetHereSB);
    m_form.SBrinomina->setEnabled(s.SBrinomina);
    m_form.SBrimuovi->setEnabled(s.SBrimuovi);
    m_form.SBbackup->setEnabled(s.SBbackup);
    m_form.SB_imageSize->setEnabled(s.SB_imageSize);
    m_form.SBlogo->setEnabled(s.SBlogo);
    m_form.USBhaveimage->setVisible(s.USBhaveimage);
    m_form.HDDhaveimage->setVisible(s.HDDhaveimage);
}

// ---- the operations' view of the page ----

int MultibootPage::MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep)
{
    return m_form.MyDlg(msg, kind, buttons, helpCtx, beep);
}

QString MultibootPage::GetStr(int index) const
{
    return m_form.GetStr(index);
}

void MultibootPage::resetPage()
{
    m_form.Refresh_Multiboot();
}

void MultibootPage::hideWaitWindow()
{
    m_form.SimpleWaitForm->hide();
}

void MultibootPage::setFlashEntry(const QString& text)
{
    // Appends and does not replace. A scan calls this once, after resetPage(), and SBbootClick()
    // reads the entry as item 0.
    m_form.LB_inflash->addItem(text);
}

void MultibootPage::showDevice(Device device, Lamp lamp, const QString& label)
{
    const bool usb = device == Device::Usb;
    QString text = label;
    // The label texts separate their lines with CR, while QLabel breaks plain text at LF.
    text.replace(u'\r', u'\n');
    (usb ? m_form.USBlabel : m_form.HDDlabel)->setText(text);
    const QColor colour = lamp == Lamp::Red ? QColor(Qt::red) : lamp == Lamp::Yellow ? QColor(Qt::yellow) : QColor(0, 255, 0);
    (usb ? m_form.USBled : m_form.HDDled)->setBrushColor(colour);
}

void MultibootPage::addImages(const QStringList& names)
{
    // Appends in the order of m_state.images, USB names before those of the hard disk. Other
    // methods use a row of LB_img directly as an index into that list, so the two must stay in
    // step.
    m_form.LB_img->addItems(names);
}

void MultibootPage::setImageCount(Device device, const QString& text)
{
    (device == Device::Usb ? m_form.ST_immaginiUSB : m_form.ST_immaginiHDD)->setText(text);
}

void MultibootPage::repaintLists()
{
    // A changed BootIndex or ActiveIndex alters no list item, so Qt would not redraw the marks by
    // itself.
    m_form.LB_img->viewport()->update();
    m_form.LB_inflash->viewport()->update();
}

MultibootPage* attachMultibootPage(TForm1& form)
{
    // The constructor makes the window the parent, so Qt deletes the page with it and callers must
    // not delete the result.
    auto* page = new MultibootPage(form, boxSessionOf(form).connection());
    attachBootLogoAndTerminal(form, *page);
    attachUsbStickTools(form, *page);
    return page;
}

MultibootPage* multibootPageOf(TForm1& form)
{
    return form.findChild<MultibootPage*>(QStringLiteral("MultibootPage"), Qt::FindDirectChildrenOnly);
}

} // namespace tk::multiboot
