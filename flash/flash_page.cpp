#include "flash/flash_page.h"

#include "archive/tunzip.h"
#include "archive/tzip.h"
#include "flash/backup_archiver.h"
#include "flash/backup_connection.h"
#include "flash/backup_people.h"
#include "flash/backup_window.h"
#include "flash/file_classification.h"
#include "flash/flash_backup.h"
#include "flash/flash_restore.h"
#include "shell/step_rows.h"
#include "flash/image_flash.h"
#include "flash/image_structure.h"
#include "connection/box_connection.h"
#include "shell/drag_drop_panel.h"
#include "shell/image_dialog.h"
#include "shell/main_form.h"
#include "core/people.h"
#include "shell/recent_list.h"
#include "shell/session/box_session.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace tk {

namespace {

enum Text {
    kTextNotValid = 27,
    kTextTooLarge = 28,
    kTextImageLimit = 29,
    kTextIsImageBackup = 191,
    kTextUseMultibootPage = 192,
};

const QString kDQ = QStringLiteral("\"");

} // namespace

FlashPage::FlashPage(TForm1& form, BoxConnection& connection)
    : QObject(&form), m_form(form), m_connection(connection),
      Zip1(std::make_unique<archive::TZip>()), UnZip1(std::make_unique<archive::TUnZip>())
{
    Zip1->SetOverwrite(true);
    const auto progress = [this](archive::TZipBase&, std::int16_t percent) {
        m_connection.progress().Zip1Progress(percent);
    };
    Zip1->OnProgress = progress;
    UnZip1->OnProgress = progress;
    // The reader's own texts are for the debug log; the restore tells the user in its words.
    UnZip1->OnError = [this](archive::TZipBase&, const std::string& message) {
        m_form.TkDebug(QStringLiteral("archive: ") + QString::fromStdString(message));
    };
    // Whatever operation starts, the page no longer tells what the last one did.
    connect(&m_connection, &BoxConnection::operationStarting, this, [this] {
        if (!m_dropRunning)
            clearResults();
    });
}

// Defaulted here and not in the header, where TZip and TUnZip are only declared: unique_ptr needs
// the complete types to delete them.
FlashPage::~FlashPage() = default;

void FlashPage::SB_flashBackupClick()
{
    // The adapters are locals that the backup holds by reference, so they must outlive run(),
    // which returns only when the backup is over.
    ConnectionForBackup box(m_connection);
    WaitFormBackupWindow window(*m_form.WAITform);
    ZipForBackup archiver(*Zip1);
    FormBackupPeople people(m_form);
    // The parts are filled by position, in the order FlashBackupParts declares them. LastBackupDir
    // goes in by reference, so the folder chosen in the save dialog is still there for the next
    // backup.
    FlashBackup backup({box, window, archiver, people,
                        [this](int n) { return m_form.GetStr(n); }, m_form.LastBackupDir});
    backup.run();
}

void FlashPage::resetPage()
{
    m_connection.SetPercento(0);
    clearResults();
    m_connection.state().VerifyErrors = 0;
    m_form.Refresh_Multiboot();
}

void FlashPage::clearResults()
{
    m_form.LB_flash->clear();
    m_form.LBL_step_0B->clear();
    m_form.LBL_step_2B->clear();
    // Nothing of the previous operation's rows stays: its ticks, its marks, its bold step.
    StepRows(m_form).clear({{m_form.IM_step0, m_form.LBL_step_0},
                            {m_form.IM_step2, m_form.LBL_step_2},
                            {m_form.IM_step3, m_form.LBL_step_3},
                            {m_form.IM_step4, m_form.LBL_step_4},
                            {m_form.IM_step5, m_form.LBL_step_5},
                            {m_form.IM_step6, m_form.LBL_step_6}});
}

void FlashPage::DragDropPanel1FileDropped(QObject*, int, int, const QString& filename)
{
    const QScopedValueRollback<bool> running(m_dropRunning, true);
    resetPage();
    const QString name = QFileInfo(filename).fileName();
    try {
        switch (classifyFlashFile(filename)) {
        case FlashFileKind::Image:
            if (const QString problem = imageStructureProblem(filename, ImageUse::Flash); !problem.isEmpty())
                m_form.MyDlg(kDQ + name + kDQ + ' ' + m_form.GetStr(kTextNotValid) + '\r' + problem, Question::Error,
                             Question::Ok, 0, 16);
            else
                ImageFlash(m_form, m_connection, ElapsedSeconds).run(filename);
            break;
        case FlashFileKind::ImageTooLarge:
            m_form.MyDlg(kDQ + name + kDQ + ' ' + m_form.GetStr(kTextTooLarge) + '\r' + m_form.GetStr(kTextImageLimit),
                         Question::Error, Question::Ok, 0, 16);
            break;
        case FlashFileKind::FlashBackup:
            Flash_Restore(filename);
            break;
        case FlashFileKind::ImageBackup:
            m_form.MyDlg(kDQ + name + kDQ + '\r' + m_form.GetStr(kTextIsImageBackup) + '\r'
                             + m_form.GetStr(kTextUseMultibootPage),
                         Question::Error, Question::Ok, 0, 16);
            break;
        case FlashFileKind::NotValid:
            m_form.MyDlg(kDQ + name + kDQ + ' ' + m_form.GetStr(kTextNotValid), Question::Error, Question::Ok, 0, 16);
            break;
        }
    } catch (...) {
        m_connection.TempDirAndConnect(1);
        throw;
    }
    m_connection.TempDirAndConnect(1);
}

void FlashPage::Flash_Restore(const QString& filename)
{
    FlashRestore(m_form, m_connection, *UnZip1).run(filename);
}

void FlashPage::SB_FlashOpenImageClick()
{
    const QString chosen = chooseImageFile(m_form);
    if (!chosen.isEmpty())
        DragDropPanel1FileDropped(&m_form, 0, 0, chosen);
}

// Each tick flips the visibility, which makes LB_flash blink; after an odd number of ticks it is
// left the opposite of how it began.
void FlashPage::flashtimerTimer()
{
    m_form.LB_flash->setVisible(!m_form.LB_flash->isVisible());
}

// ---- recent list ----

QString FlashPage::selectedRecentFile() const
{
    // The row is used as an index into newestFirst(), so the list widget must show its entries in
    // that same order: row 0 is the newest file. With nothing selected the row is -1 and the
    // result is empty.
    const int row = m_form.LB_recent->currentRow();
    const QStringList& files = m_form.RecentFiles.newestFirst();
    return row >= 0 && row < files.size() ? files[row] : QString();
}

bool FlashPage::DragDropPanel1DragOver(TDragDropPanel*, QObject* Source, const QMimeData* Data, int, int)
{
    return Source == m_form.LB_recent || TRecentList::isEntryDrag(Data);
}

// The file comes from the list's selected row, not from the drag itself, so the dragged entry must
// be the selected one.
void FlashPage::DragDropPanel1DragDrop(TDragDropPanel*, int, int)
{
    const QString file = selectedRecentFile();
    if (!file.isEmpty())
        DragDropPanel1FileDropped(&m_form, 0, 0, file);
}

// Passes the entry's displayed text, while the other recent-list actions take the path from
// RecentFiles by row.
void FlashPage::Cancella1Click()
{
    const QListWidgetItem* item = m_form.LB_recent->currentItem();
    if (item)
        m_form.FirmRecenti(item->text(), false);
}

void FlashPage::Aprilacartelladiorigine1Click()
{
    const QString file = selectedRecentFile();
    if (!file.isEmpty())
        openOrTellWhere(QUrl::fromLocalFile(QFileInfo(file).path()));  // the desktop opens it: no shell
}

bool FlashPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form.LB_recent->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            // The menu acts on the entry selected before the click.
            if (m_form.LB_recent->count() > 0 && m_form.LB_recent->currentRow() >= 0)
                m_form.Popup_Recent->popup(m_form.LB_recent->viewport()->mapToGlobal(press->position().toPoint()));
            // Swallows the right press even when no menu opens; passed on, it would let the list
            // move its selection to the entry under the pointer.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- attaching ----

FlashPage* attachFlashPage(TForm1& form, BoxConnection& connection)
{
    // The constructor makes the form the parent, so nobody else deletes the page. Attach once per
    // form: a second page would double the signal connections, and two flips per tick would cancel
    // the blinking.
    auto* page = new FlashPage(form, connection);
    QObject::connect(form.SB_flashBackup, &QPushButton::clicked, page, &FlashPage::SB_flashBackupClick);
    QObject::connect(form.SB_FlashOpenImage, &QToolButton::clicked, page, &FlashPage::SB_FlashOpenImageClick);
    QObject::connect(form.Timer1, &QTimer::timeout, page, &FlashPage::Timer1Timer);
    QObject::connect(form.flashtimer, &QTimer::timeout, page, &FlashPage::flashtimerTimer);
    QObject::connect(form.Cancella1, &QAction::triggered, page, &FlashPage::Cancella1Click);
    QObject::connect(form.Aprilacartelladiorigine1, &QAction::triggered, page,
                     &FlashPage::Aprilacartelladiorigine1Click);
    // Unlike the connections above, these callbacks hold a bare pointer that Qt does not clear, so
    // the panel must not call them after the page is gone.
    form.DragDropPanel1->OnFileDropped = [page](TDragDropPanel* sender, int x, int y, const QString& name) {
        page->DragDropPanel1FileDropped(sender, x, y, name);
    };
    form.DragDropPanel1->OnDragOver = [page](TDragDropPanel* sender, QObject* source, const QMimeData* data, int x,
                                             int y) { return page->DragDropPanel1DragOver(sender, source, data, x, y); };
    form.DragDropPanel1->OnDragDrop = [page](TDragDropPanel* sender, int x, int y) {
        page->DragDropPanel1DragDrop(sender, x, y);
    };
    // Mouse presses in a list widget arrive at its viewport, so a filter on the list itself would
    // miss them.
    form.LB_recent->viewport()->installEventFilter(page);
    return page;
}

FlashPage* attachFlashPage(TForm1& form)
{
    return attachFlashPage(form, boxSessionOf(form).connection());
}

} // namespace tk
