#pragma once
// Our widget that paints the terminal screen: 8 x 15 pixel cells of a fixed-pitch font
// with margins 6 (left, right) and 4 (top, bottom), a block cursor, the mouse selection
// shown inverted, and the scroll-back reached with the wheel or Shift+Page Up/Down.
// Only what changed is repainted, onto an opaque widget: no flicker.
#include "terminal/terminal_screen.h"
#include "terminal/vt100_keys.h"

#include <QFont>
#include <QWidget>

namespace tk {

class TerminalView : public QWidget {
    Q_OBJECT
public:
    static constexpr int CellWidth = 8;
    static constexpr int CellHeight = 15;
    static constexpr int MarginLeft = 6;
    static constexpr int MarginTop = 4;

    explicit TerminalView(TerminalScreen& screen, QWidget* parent = nullptr);

    // The selected text, lines joined by CR LF; empty when nothing is selected.
    QString selectedText() const;
    void clearSelection();
    // Scrolls the view `lines` further back (negative: towards the live screen).
    void scrollBack(int lines);

signals:
    // A key pressed while the view has the focus.
    void keyTyped(const TypedKey& key);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onDamaged(int firstRow, int lastRow);
    QRect rowsRect(int firstRow, int lastRow) const;
    // The screen line and column under a point of the widget.
    void cellAt(const QPoint& point, int* line, int* column) const;

    TerminalScreen& m_screen;
    QFont m_font;
    QFont m_boldFont;
    int m_ascent = 0;
    int m_scrolledBack = 0;
    ScreenSelection m_selection;
    bool m_selecting = false;
};

} // namespace tk
