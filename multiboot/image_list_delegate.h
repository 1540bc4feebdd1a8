#pragma once
// Draws the entries of the two image lists: the running mark at the left, the default
// mark at the right, the name with "-" and "_" shown as blanks.
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

namespace tk::multiboot {

class ImageListDelegate : public QStyledItemDelegate {
public:
    // positions() gives the running and the default image's positions now.
    ImageListDelegate(bool flashList, QPixmap runningMark, QPixmap defaultMark,
                      std::function<std::pair<int, int>()> positions, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_flashList;
    QPixmap m_running;
    QPixmap m_default;
    std::function<std::pair<int, int>()> m_positions;
};

} // namespace tk::multiboot
