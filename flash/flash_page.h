#pragma once
// The flash page's operations, attached to the main window's controls: the drop panel with
// its classification of the dropped file, the open button, the recent list, the backup
// button, and the page's two timers.
#include <QObject>
#include <memory>

class TForm1;
class TDragDropPanel;
class QMimeData;

namespace tk {

class BoxConnection;
namespace archive {
class TZip;
class TUnZip;
}

class FlashPage : public QObject {
    Q_OBJECT
public:
    // The page's archive components Zip1 and UnZip1 show their progress through the
    // connection's progress routine; Zip1 replaces existing files.
    FlashPage(TForm1& form, BoxConnection& connection);
    ~FlashPage() override;

    // The backup button (SB_flashBackup).
    void SB_flashBackupClick();
    // A file dropped onto the page, opened with its open button or dragged from its recent
    // list: classified by its content, then flashed, restored or refused. The drop point is
    // not used.
    void DragDropPanel1FileDropped(QObject* Sender, int X, int Y, const QString& filename);
    void Flash_Restore(const QString& filename);
    void SB_FlashOpenImageClick();

    // The recent list: an entry dragged onto the drop panel is flashed again; its popup menu
    // removes the selected entry or opens the folder it came from.
    bool DragDropPanel1DragOver(TDragDropPanel* Sender, QObject* Source, const QMimeData* Data, int X, int Y);
    void DragDropPanel1DragDrop(TDragDropPanel* Sender, int X, int Y);
    void Cancella1Click();
    void Aprilacartelladiorigine1Click();

    void Timer1Timer() { ++ElapsedSeconds; }
    void flashtimerTimer();

    int ElapsedSeconds = 0;  // seconds of the running image flash

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resetPage();
    // The texts and marks a finished operation left on the page.
    void clearResults();
    QString selectedRecentFile() const;

    TForm1& m_form;
    BoxConnection& m_connection;
    std::unique_ptr<archive::TZip> Zip1;
    std::unique_ptr<archive::TUnZip> UnZip1;
    bool m_dropRunning = false; // the page's own operation shows its steps itself
};

// Creates the flash page's operations as a child of the form and connects them to its
// controls; the form owns the result.
FlashPage* attachFlashPage(TForm1& form, BoxConnection& connection);
// The same on the form's box session (attached first when the form has none yet).
FlashPage* attachFlashPage(TForm1& form);

} // namespace tk
