#pragma once
// The multiboot page: the scan behind the multiboot and refresh buttons, the two image
// lists with their marks and the buttons a selection enables, and the loader removal of
// the configuration page. Attached to the main window, whose controls it drives.
#include "multiboot/multiboot_state.h"
#include "multiboot/multiboot_view.h"
#include "multiboot/page_rules.h"

#include <QObject>

#include <functional>

class QListWidget;
class TForm1;

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

class MultibootPage : public QObject, private MultibootView {
    Q_OBJECT
public:
    MultibootPage(TForm1& form, BoxConnection& connection);

    MultibootState& state() { return m_state; }
    QListWidget* LastImageList = nullptr; // the image list clicked last

    void SB_MultibootClick();
    void MB_RefreshSBClick() { SB_MultibootClick(); }
    void SB_rimuoviTkBootClick();
    // Run when the selection of `list` changes to an entry.
    void LB_imgClick(QListWidget* list);
    // Run after a mouse press in `list`.
    void LB_imgMouseDown(QListWidget* list);

    // The image buttons: delete (after asking), rename, make the selection the default.
    void SBrimuoviClick();
    void MB_DeleteImage(int Index);
    void SBrinominaClick();
    void SBbootClick();

    // The image's size, its backup into an archive, and the restore of such a backup (the
    // drop panel hands image backups to it).
    void SB_imageSizeClick();
    void SBbackupClick();
    void Multiboot_Restore(const QString& FileName);
    // A file dropped on the page's panel or opened with its open button: an image is
    // installed, anything else refused. The drop point is not used.
    void DragDropPanel2FileDropped(QObject* Sender, int X, int Y, const QString& FileName);
    void SB_MBopenImageClick();
    void MBFlashTimerTimer();
    void TaroccoTimer1Timer();

    bool MultibootScanBusy = false;
    bool RemoveLoaderBusy = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep) override;
    QString GetStr(int index) const override;
    void resetPage() override;
    void hideWaitWindow() override;
    void setFlashEntry(const QString& text) override;
    void showDevice(Device device, Lamp lamp, const QString& label) override;
    void addImages(const QStringList& names) override;
    void setImageCount(Device device, const QString& text) override;
    void repaintLists() override;

    void applyButtons(const ImageButtonStates& states);
    // Runs `work` inside the box bracket (the window is disabled), then disconnects, runs
    // `closing` and enables the window; an error is shown last.
    void inBracket(const std::function<void()>& work, const std::function<void()>& closing = {});
    QString imageFolder(int index) const;

    TForm1& m_form;
    BoxConnection& m_connection;
    MultibootState m_state;
};

// Attaches the page to the form's box session (see shell/session/box_session.h).
MultibootPage* attachMultibootPage(TForm1& form);
// The page attached to `form`, or nullptr.
MultibootPage* multibootPageOf(TForm1& form);

} // namespace tk::multiboot
