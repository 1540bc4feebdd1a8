#include "terminal/terminal_view.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include <algorithm>

namespace tk {

TerminalView::TerminalView(TerminalScreen& screen, QWidget* parent) : QWidget(parent), m_screen(screen)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    m_font = QFont(QStringLiteral("DejaVu Sans Mono"));
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setFixedPitch(true);
    m_font.setPixelSize(12);
    m_font.setKerning(false);
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    m_ascent = QFontMetrics(m_font).ascent();
    connect(&m_screen, &TerminalScreen::damaged, this, &TerminalView::onDamaged);
}

QRect TerminalView::rowsRect(int firstRow, int lastRow) const
{
    return QRect(0, MarginTop + firstRow * CellHeight, width(), (lastRow - firstRow + 1) * CellHeight);
}

void TerminalView::onDamaged(int firstRow, int lastRow)
{
    if (m_scrolledBack > 0) {
        // New lines push the view's lines upwards as well.
        update();
        return;
    }
    update(rowsRect(std::max(firstRow, 0), std::min(lastRow, TerminalScreen::Rows - 1)));
}

void TerminalView::scrollBack(int lines)
{
    const int wanted = std::clamp(m_scrolledBack + lines, 0, m_screen.scrollBackCount());
    if (wanted == m_scrolledBack)
        return;
    m_scrolledBack = wanted;
    update();
}

void TerminalView::cellAt(const QPoint& point, int* line, int* column) const
{
    const int row = std::clamp((point.y() - MarginTop) / CellHeight, 0, TerminalScreen::Rows - 1);
    *column = std::clamp((point.x() - MarginLeft) / CellWidth, 0, TerminalScreen::Columns - 1);
    *line = row - m_scrolledBack;
}

QString TerminalView::selectedText() const
{
    return m_screen.selectedText(m_selection);
}

void TerminalView::clearSelection()
{
    if (m_selection.isEmpty())
        return;
    m_selection = {};
    update();
}

bool TerminalView::event(QEvent* event)
{
    // Tab belongs to the shell (completion), not to the focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TerminalView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ShiftModifier
        && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        scrollBack(event->key() == Qt::Key_PageUp ? TerminalScreen::Rows / 2 : -TerminalScreen::Rows / 2);
        return;
    }
    const TypedKey key = typedKeyOf(event->key(), static_cast<int>(event->modifiers()), event->text());
    if (key.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    scrollBack(-m_scrolledBack);
    emit keyTyped(key);
}

void TerminalView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, Qt::black);
    const int firstRow = std::max(0, (area.top() - MarginTop) / CellHeight);
    const int lastRow = std::min(TerminalScreen::Rows - 1, (area.bottom() - MarginTop) / CellHeight);
    const bool showCursor = m_scrolledBack == 0 && m_screen.cursorVisible();
    for (int row = firstRow; row <= lastRow; ++row) {
        const int line = row - m_scrolledBack;
        const int y = MarginTop + row * CellHeight;
        for (int column = 0; column < TerminalScreen::Columns; ++column) {
            const ScreenCell c = m_screen.cell(line, column);
            QColor foreground = c.foreground;
            QColor background = c.background;
            if (c.reverse)
                std::swap(foreground, background);
            const bool cursorHere = showCursor && row == m_screen.cursorRow() && column == m_screen.cursorColumn();
            const bool solidCursor = cursorHere && hasFocus();
            if (solidCursor != m_selection.contains(line, column))
                std::swap(foreground, background);
            const QRect cellRect(MarginLeft + column * CellWidth, y, CellWidth, CellHeight);
            if (background != Qt::black)
                p.fillRect(cellRect, background);
            if (cursorHere && !solidCursor) {
                // Without the focus the cursor is an outline.
                p.setPen(foreground);
                p.drawRect(cellRect.adjusted(0, 0, -1, -1));
            }
            if (c.character == U' ' && !c.underline)
                continue;
            p.setFont(c.bold ? m_boldFont : m_font);
            p.setPen(foreground);
            if (c.character != U' ')
                p.drawText(cellRect.left(), y + 1 + m_ascent, QString::fromUcs4(&c.character, 1));
            if (c.underline)
                p.drawLine(cellRect.left(), y + CellHeight - 2, cellRect.right(), y + CellHeight - 2);
        }
    }
}

void TerminalView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    int line = 0, column = 0;
    cellAt(event->position().toPoint(), &line, &column);
    m_selection = {line, column, line, column};
    m_selecting = true;
    update();
}

void TerminalView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting)
        return;
    int line = 0, column = 0;
    cellAt(event->position().toPoint(), &line, &column);
    if (line == m_selection.toLine && column == m_selection.toColumn)
        return;
    m_selection.toLine = line;
    m_selection.toColumn = column;
    update();
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
}

void TerminalView::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 40; // three lines per notch
    if (steps != 0)
        scrollBack(steps);
    event->accept();
}

void TerminalView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    onDamaged(m_screen.cursorRow(), m_screen.cursorRow());
}

void TerminalView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    onDamaged(m_screen.cursorRow(), m_screen.cursorRow());
}

} // namespace tk
