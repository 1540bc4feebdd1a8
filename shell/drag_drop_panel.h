#pragma once
// The panel of a page onto which files are dropped from the desktop's file manager. Each
// dropped local file is reported as one OnFileDropped, in the order of the drop and with the
// same drop point; the handlers run one after the other once the drop itself has been
// accepted and its event has returned, so a handler may run a whole box operation. When a
// handler ends with an error, that error is shown and the remaining names of the drop are not
// delivered.
//
// Drags that carry no local file (an entry dragged from a list of this program) go to
// OnDragOver, which decides whether the panel takes them, and OnDragDrop, which runs after
// the drop as above.
#include <QFrame>
#include <QLabel>
#include <QStringList>
#include <functional>

class QMimeData;

class TDragDropPanel : public QFrame {
    Q_OBJECT
public:
    using TFileDroppedEvent =
        std::function<void(TDragDropPanel* Sender, int X, int Y, const QString& filename)>;
    // Whether the panel takes the dragged data; source is the dragging widget of this
    // program, or null.
    using TDragOverEvent =
        std::function<bool(TDragDropPanel* Sender, QObject* Source, const QMimeData* Data, int X, int Y)>;
    using TDragDropEvent = std::function<void(TDragDropPanel* Sender, int X, int Y)>;

    explicit TDragDropPanel(QWidget* parent = nullptr);

    bool Active() const { return active_; }
    void setActive(bool on);

    QString caption() const { return captionLabel_->text(); }
    void setCaption(const QString& text) { captionLabel_->setText(text); }

    TFileDroppedEvent OnFileDropped;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

    // The local files a drag carries, in its order, with their full paths.
    static QStringList droppedFiles(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool takes(QDropEvent* event) const;
    void deliverFiles(const QStringList& names, QPoint at);

    QLabel* captionLabel_;
    bool active_ = false;
};
