#pragma once
// The VT100 screen of the terminal window on libvterm: 80 columns by 30 rows with 100
// rows of scroll-back, 8-bit characters (Latin-1), grey on black with colours.
//
// write() feeds what the box sent; what the screen itself answers (the cursor position
// report, device attributes) and the bytes of special keys come out through output().
// Lines are numbered from the top of the screen: 0..29 on screen, -1..-100 the
// scroll-back, the oldest last.
#include "terminal/vt100_keys.h"

#include <QByteArray>
#include <QColor>
#include <deque>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVector>

struct VTerm;
struct VTermScreen;

namespace tk {

struct ScreenCell {
    char32_t character = U' ';
    QColor foreground;
    QColor background;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
};

// A span of the screen's text from one cell to another (inclusive), in reading order.
struct ScreenSelection {
    int fromLine = 0, fromColumn = 0;
    int toLine = 0, toColumn = 0;
    bool isEmpty() const { return fromLine == toLine && fromColumn == toColumn; }
    // From and to in reading order.
    ScreenSelection ordered() const;
    bool contains(int line, int column) const;
};

class TerminalScreen : public QObject {
    Q_OBJECT
public:
    static constexpr int Columns = 80;
    static constexpr int Rows = 30;
    static constexpr int ScrollBackRows = 100;

    explicit TerminalScreen(QObject* parent = nullptr);
    ~TerminalScreen() override;

    void write(const QByteArray& bytes);
    // A status line of the terminal itself (connecting, connection lost), on a line of its own.
    void writeStatus(const QString& text);
    // Clears screen and scroll-back.
    void reset();

    // The bytes a key sends with the screen's current modes.
    QByteArray keyBytes(const TypedKey& key);

    ScreenCell cell(int line, int column) const;
    // The text of one line, trailing blanks removed.
    QString lineText(int line) const;
    // The selected text, lines joined by CR LF, trailing blanks of each line removed.
    QString selectedText(const ScreenSelection& selection) const;
    int scrollBackCount() const { return static_cast<int>(m_scrollBack.size()); }

    int cursorRow() const { return m_cursorRow; }
    int cursorColumn() const { return m_cursorColumn; }
    bool cursorVisible() const { return m_cursorVisible; }

signals:
    void output(const QByteArray& bytes);
    // Lines (screen rows) that changed; a scroll reports the whole screen.
    void damaged(int firstRow, int lastRow);
    void bell();

private:
    struct Callbacks; // libvterm's callbacks, in the source file
    friend struct Callbacks;

    VTerm* m_vterm;
    VTermScreen* m_screen;
    std::deque<QVector<ScreenCell>> m_scrollBack; // newest first
    QByteArray* m_capture = nullptr;          // key bytes go here instead of output()
    int m_cursorRow = 0;
    int m_cursorColumn = 0;
    bool m_cursorVisible = true;
};

} // namespace tk
