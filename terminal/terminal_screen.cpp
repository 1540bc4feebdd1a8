#include "terminal/terminal_screen.h"

#include <vterm.h>

#include <algorithm>

namespace tk {

namespace {

QColor qColorOf(const VTermScreen* screen, VTermColor color)
{
    vterm_screen_convert_color_to_rgb(screen, &color);
    return QColor(color.rgb.red, color.rgb.green, color.rgb.blue);
}

QString characterText(const ScreenCell& cell)
{
    return QString::fromUcs4(&cell.character, 1);
}

} // namespace

struct TerminalScreen::Callbacks {
    static ScreenCell convert(const TerminalScreen& t, const VTermScreenCell& c)
    {
        ScreenCell cell;
        cell.character = c.chars[0] ? c.chars[0] : U' ';
        cell.foreground = qColorOf(t.m_screen, c.fg);
        cell.background = qColorOf(t.m_screen, c.bg);
        cell.bold = c.attrs.bold;
        cell.underline = c.attrs.underline != VTERM_UNDERLINE_OFF;
        cell.reverse = c.attrs.reverse;
        return cell;
    }
    static int damage(VTermRect rect, void* user)
    {
        auto* t = static_cast<TerminalScreen*>(user);
        emit t->damaged(rect.start_row, rect.end_row - 1);
        return 1;
    }
    static int moveCursor(VTermPos pos, VTermPos old, int visible, void* user)
    {
        auto* t = static_cast<TerminalScreen*>(user);
        t->m_cursorRow = pos.row;
        t->m_cursorColumn = pos.col;
        t->m_cursorVisible = visible;
        emit t->damaged(std::min(pos.row, old.row), std::max(pos.row, old.row));
        return 1;
    }
    static int termProp(VTermProp prop, VTermValue* value, void* user)
    {
        auto* t = static_cast<TerminalScreen*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            t->m_cursorVisible = value->boolean;
            emit t->damaged(t->m_cursorRow, t->m_cursorRow);
        }
        return 1;
    }
    static int bell(void* user)
    {
        emit static_cast<TerminalScreen*>(user)->bell();
        return 1;
    }
    static int pushLine(int cols, const VTermScreenCell* cells, void* user)
    {
        auto* t = static_cast<TerminalScreen*>(user);
        QVector<ScreenCell> line;
        line.reserve(cols);
        for (int i = 0; i < cols; ++i)
            line << convert(*t, cells[i]);
        t->m_scrollBack.push_front(std::move(line));
        while (t->m_scrollBack.size() > ScrollBackRows)
            t->m_scrollBack.pop_back();
        return 1;
    }
    static void output(const char* bytes, size_t length, void* user)
    {
        auto* t = static_cast<TerminalScreen*>(user);
        const QByteArray data(bytes, static_cast<qsizetype>(length));
        if (t->m_capture)
            t->m_capture->append(data);
        else
            emit t->output(data);
    }
};


ScreenSelection ScreenSelection::ordered() const
{
    if (fromLine < toLine || (fromLine == toLine && fromColumn <= toColumn))
        return *this;
    return {toLine, toColumn, fromLine, fromColumn};
}

bool ScreenSelection::contains(int line, int column) const
{
    if (isEmpty())
        return false;
    const ScreenSelection s = ordered();
    if (line < s.fromLine || line > s.toLine)
        return false;
    if (line == s.fromLine && column < s.fromColumn)
        return false;
    if (line == s.toLine && column > s.toColumn)
        return false;
    return true;
}

TerminalScreen::TerminalScreen(QObject* parent)
    : QObject(parent), m_vterm(vterm_new(Rows, Columns)), m_screen(vterm_obtain_screen(m_vterm))
{
    vterm_set_utf8(m_vterm, 0);
    vterm_output_set_callback(m_vterm, &Callbacks::output, this);
    VTermState* state = vterm_obtain_state(m_vterm);
    VTermColor foreground, background;
    vterm_color_rgb(&foreground, 0xC0, 0xC0, 0xC0);
    vterm_color_rgb(&background, 0, 0, 0);
    vterm_state_set_default_colors(state, &foreground, &background);
    vterm_state_set_bold_highbright(state, 1); // bold colours are the bright ones, as on a VT100 console
    static const VTermScreenCallbacks callbacks = {
        &Callbacks::damage,
        nullptr, // moverect: repainted through damage
        &Callbacks::moveCursor,
        &Callbacks::termProp,
        &Callbacks::bell,
        nullptr, // resize: the size is fixed
        &Callbacks::pushLine,
        nullptr, // popline: the screen never grows
    };
    vterm_screen_set_callbacks(m_screen, &callbacks, this);
    vterm_screen_set_damage_merge(m_screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(m_screen, 1);
    vterm_screen_reset(m_screen, 1);
}

TerminalScreen::~TerminalScreen()
{
    vterm_free(m_vterm);
}

void TerminalScreen::write(const QByteArray& bytes)
{
    vterm_input_write(m_vterm, bytes.constData(), static_cast<size_t>(bytes.size()));
    vterm_screen_flush_damage(m_screen);
}

void TerminalScreen::writeStatus(const QString& text)
{
    QByteArray line = m_cursorColumn > 0 ? QByteArray("\r\n") : QByteArray();
    line += text.toLatin1() + "\r\n";
    write(line);
}

void TerminalScreen::reset()
{
    m_scrollBack.clear();
    vterm_screen_reset(m_screen, 1);
    emit damaged(0, Rows - 1);
}

QByteArray TerminalScreen::keyBytes(const TypedKey& key)
{
    if (key.special == VTERM_KEY_NONE)
        return key.characters;
    QByteArray bytes;
    m_capture = &bytes;
    vterm_keyboard_key(m_vterm, key.special, key.modifiers);
    m_capture = nullptr;
    return bytes;
}

ScreenCell TerminalScreen::cell(int line, int column) const
{
    if (line < 0) {
        const std::size_t index = static_cast<std::size_t>(-line - 1);
        if (index < m_scrollBack.size() && column >= 0 && column < m_scrollBack[index].size())
            return m_scrollBack[index][column];
    } else if (line < Rows && column >= 0 && column < Columns) {
        VTermScreenCell c;
        if (vterm_screen_get_cell(m_screen, VTermPos{line, column}, &c))
            return Callbacks::convert(*this, c);
    }
    ScreenCell blank;
    blank.foreground = QColor(0xC0, 0xC0, 0xC0);
    blank.background = Qt::black;
    return blank;
}

QString TerminalScreen::lineText(int line) const
{
    QString text;
    for (int column = 0; column < Columns; ++column)
        text += characterText(cell(line, column));
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QString TerminalScreen::selectedText(const ScreenSelection& selection) const
{
    if (selection.isEmpty())
        return {};
    const ScreenSelection s = selection.ordered();
    QStringList lines;
    for (int line = s.fromLine; line <= s.toLine; ++line) {
        const int first = line == s.fromLine ? s.fromColumn : 0;
        const int last = line == s.toLine ? s.toColumn : Columns - 1;
        QString text;
        for (int column = first; column <= last; ++column)
            text += characterText(cell(line, column));
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        lines << text;
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace tk
