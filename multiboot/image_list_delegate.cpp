/*
 * Paints a row by hand in the order background, marks, name, and fixes the row height. The image
 * positions are asked for through a callback at each paint, so a repaint is enough to move the
 * marks.
 */
#include "multiboot/image_list_delegate.h"

#include "multiboot/page_rules.h"

#include <QPainter>

namespace tk::multiboot {

ImageListDelegate::ImageListDelegate(bool flashList, QPixmap runningMark, QPixmap defaultMark,
                                     std::function<std::pair<int, int>()> positions, QObject* parent)
    : QStyledItemDelegate(parent), m_flashList(flashList), m_running(std::move(runningMark)),
      m_default(std::move(defaultMark)), m_positions(std::move(positions))
{
}

void ImageListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
    const auto [active, boot] = m_positions();
    const EntryMarks marks = marksFor(m_flashList, index.row(), active, boot);
    if (marks.running)
        painter->drawPixmap(r.left(), r.top() + 2, m_running);
    if (marks.isDefault)
        painter->drawPixmap(r.right() + 1 - 13, r.top() + 2, m_default);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The name is kept clear of both marks. In a row from 0 with width 100 it covers columns 15 to
    // 85, while the right mark starts at 87.
    const QRect textRect(r.left() + 15, r.top(), r.width() - 15 - 14, r.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, drawnImageText(index.data().toString()));
    painter->restore();
}

QSize ImageListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class supplies just the width; the height is 16 whatever the font.
    return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
}

} // namespace tk::multiboot
