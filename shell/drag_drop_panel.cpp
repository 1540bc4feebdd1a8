/*
 * Sorts drags by content and passes accepted drops to the handlers later. takes() answers for
 * enter, move and drop alike: a drag with local files depends on active_, another one on
 * OnDragOver. dropEvent copies the names and the point, accepts, and leaves the handler calls to a
 * zero timer that ends in deliverFiles or OnDragDrop.
 */
#include "shell/drag_drop_panel.h"

#include "shell/tk_application.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TDragDropPanel::TDragDropPanel(QWidget* parent) : QFrame(parent), captionLabel_(new QLabel(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAutoFillBackground(true);
    captionLabel_->setTextFormat(Qt::PlainText);
    captionLabel_->setAlignment(Qt::AlignCenter);
    captionLabel_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(captionLabel_);
    // Files from outside need Active; drags of this program's own lists ask OnDragOver.
    setAcceptDrops(true);
}

void TDragDropPanel::setActive(bool on)
{
    active_ = on;
}

QStringList TDragDropPanel::droppedFiles(const QMimeData* data)
{
    QStringList names;
    if (!data || !data->hasUrls())
        return names;
    // Web addresses and empty paths are skipped: two files and one web link give two names.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            names << url.toLocalFile();
    return names;
}

bool TDragDropPanel::takes(QDropEvent* event) const
{
    // A drag with a local file is decided here alone, so an inactive panel refuses it without
    // asking OnDragOver.
    if (!droppedFiles(event->mimeData()).isEmpty())
        return active_;
    const QPoint at = event->position().toPoint();
    return OnDragOver && OnDragOver(const_cast<TDragDropPanel*>(this), event->source(),
                                    event->mimeData(), at.x(), at.y());
}

void TDragDropPanel::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void TDragDropPanel::dragMoveEvent(QDragMoveEvent* event)
{
    if (!takes(event)) {
        event->ignore();
        return;
    }
    // A copy: the list an entry comes from keeps it.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TDragDropPanel::dropEvent(QDropEvent* event)
{
    // Asked again, because Active or the answer of OnDragOver can have changed since the last
    // move.
    if (!takes(event)) {
        event->ignore();
        return;
    }
    // The event and its data may be gone when the timer fires, so the lambda gets copies of the
    // names and the point.
    const QStringList names = droppedFiles(event->mimeData());
    const QPoint at = event->position().toPoint();
    event->setDropAction(Qt::CopyAction);
    event->accept();

    // The handlers run box operations: never inside the drop event, whose source waits.
    QPointer<TDragDropPanel> self(this);
    QTimer::singleShot(0, this, [self, names, at] {
        if (!self)
            return;
        if (!names.isEmpty())
            self->deliverFiles(names, at);
        else if (self->OnDragDrop)
            tk::guarded([&] { self->OnDragDrop(self, at.x(), at.y()); });
    });
}

void TDragDropPanel::deliverFiles(const QStringList& names, QPoint at)
{
    if (!OnFileDropped)
        return;
    for (const QString& name : names) {
        // A handler that ends with an error drops the rest of this drop.
        if (!tk::guarded([&] { OnFileDropped(this, at.x(), at.y(), name); }))
            return;
    }
}
