#pragma once
// The flash page's list of recent images. Dragging an entry carries a mark of its own that
// names this program, so the drop panel can tell a drag of this list from anything dragged
// in from outside.
#include <QListWidget>

class TRecentList : public QListWidget {
    Q_OBJECT
public:
    explicit TRecentList(QWidget* parent = nullptr);

    // Whether `data` is a drag of an entry of a recent list of this program.
    static bool isEntryDrag(const QMimeData* data);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};
