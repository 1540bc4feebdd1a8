// The VT100 screen: what keys send, what the box's output leaves on the screen, the
// screen's own answers, the scroll-back and the selected text.
#include "terminal/terminal_screen.h"
#include "terminal/vt100_keys.h"

#include <Qt>
#include <gtest/gtest.h>

using tk::TerminalScreen;

TEST(TerminalKeysTest, KeysSendWhatAVt100Sends)
{
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    struct Case {
        const char* name;
        int key;
        int modifiers;
        // Stands for the text of the key event. It is empty for most of the Ctrl cases, so their
        // byte has to come from the key itself: C is 0x43 and Ctrl+C is 0x03, [ is 0x5B and Ctrl+[
        // is 0x1B. Ctrl+V brings its control character as text and must still send it once. Ctrl+1
        // has no control character, and a character outside Latin-1 has no byte, so both send
        // nothing.
        QString text;
        QByteArray normal;       // cursor keys in normal mode
        QByteArray application;  // after the box switched the cursor keys to application mode
    } cases[] = {
        {"Return", Qt::Key_Return, none, QStringLiteral("\r"), "\r", "\r"},
        {"Enter", Qt::Key_Enter, none, QStringLiteral("\r"), "\r", "\r"},
        {"Backspace", Qt::Key_Backspace, none, QStringLiteral("\b"), "\b", "\b"},
        {"Tab", Qt::Key_Tab, none, QStringLiteral("\t"), "\t", "\t"},
        {"Escape", Qt::Key_Escape, none, QStringLiteral("\x1b"), "\x1b", "\x1b"},
        {"letter", Qt::Key_A, shift, QStringLiteral("A"), "A", "A"},
        {"Latin-1 letter", Qt::Key_Eacute, none, QString(QChar(0xE9)), "\xE9", "\xE9"},
        {"outside Latin-1", Qt::Key_unknown, none, QString(QChar(0x20AC)), "", ""},
        {"Ctrl+C", Qt::Key_C, ctrl, QString(), "\x03", "\x03"},
        {"Ctrl+V", Qt::Key_V, ctrl, QStringLiteral("\x16"), "\x16", "\x16"},
        {"Ctrl+D", Qt::Key_D, ctrl | shift, QString(), "\x04", "\x04"},
        {"Ctrl+Space", Qt::Key_Space, ctrl, QString(), QByteArray(1, '\0'), QByteArray(1, '\0')},
        {"Ctrl+[", Qt::Key_BracketLeft, ctrl, QString(), "\x1b", "\x1b"},
        {"Ctrl+\\", Qt::Key_Backslash, ctrl, QString(), "\x1c", "\x1c"},
        {"Ctrl+_", Qt::Key_Underscore, ctrl, QString(), "\x1f", "\x1f"},
        {"Ctrl+1", Qt::Key_1, ctrl, QString(), "", ""},
        {"Up", Qt::Key_Up, none, QString(), "\x1b[A", "\x1bOA"},
        {"Down", Qt::Key_Down, none, QString(), "\x1b[B", "\x1bOB"},
        {"Right", Qt::Key_Right, none, QString(), "\x1b[C", "\x1bOC"},
        {"Left", Qt::Key_Left, none, QString(), "\x1b[D", "\x1bOD"},
        {"Home", Qt::Key_Home, none, QString(), "\x1b[H", "\x1bOH"},
        {"Delete", Qt::Key_Delete, none, QString(), "\x1b[3~", "\x1b[3~"},
        {"F1", Qt::Key_F1, none, QString(), "\x1bOP", "\x1bOP"},
        {"F4", Qt::Key_F4, none, QString(), "\x1bOS", "\x1bOS"},
        {"Shift alone", Qt::Key_Shift, shift, QString(), "", ""},
    };
    // Two screens run side by side so that each key is tried in both modes. ESC [ ? 1 h switches
    // the second one to application mode, where the arrows and Home start with ESC O in place of
    // ESC [. Delete, F1 and F4 send the same in both.
    TerminalScreen normal, application;
    application.write("\x1b[?1h");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key comes out either as a character or as a special key. Those that send an ESC [ or
        // ESC O sequence must be special; a bare Escape and keys that send nothing must carry
        // VTERM_KEY_NONE.
        const tk::TypedKey key = tk::typedKeyOf(c.key, c.modifiers, c.text);
        // Compared as hex, so that a failure shows control bytes in readable form.
        EXPECT_EQ(normal.keyBytes(key).toHex(' '), c.normal.toHex(' '));
        EXPECT_EQ(application.keyBytes(key).toHex(' '), c.application.toHex(' '));
        // Only character keys pass the typed-line tracking.
        EXPECT_EQ(key.special == VTERM_KEY_NONE, !c.normal.startsWith("\x1b[") && !c.normal.startsWith("\x1bO"));
    }
}

TEST(TerminalScreenTest, ShowsTextColoursAndTheCursor)
{
    TerminalScreen screen;
    QList<QByteArray> answers;
    // Connected before the first write, so the later comparison with a single answer also proves
    // that ordinary output makes the screen send nothing.
    QObject::connect(&screen, &TerminalScreen::output, [&](const QByteArray& b) { answers << b; });
    // The colour sequences are bold blue (1;34), bold cyan (1;36) and reset (0). They take up no
    // columns.
    screen.write("drwxr-xr-x \x1b[1;34mbin\x1b[0m\r\nlrwxrwxrwx \x1b[1;36msh\x1b[0m -> busybox\r\ntkbox:~ > ");

    EXPECT_EQ(screen.lineText(0), QStringLiteral("drwxr-xr-x bin"));
    EXPECT_EQ(screen.lineText(1), QStringLiteral("lrwxrwxrwx sh -> busybox"));
    const tk::ScreenCell plain = screen.cell(0, 0);
    // Both mode strings are ten characters and a blank, so column 11 holds the first coloured
    // letter: the b of "bin" here, the s of "sh" a row below.
    const tk::ScreenCell folder = screen.cell(0, 11);
    const tk::ScreenCell link = screen.cell(1, 11);
    EXPECT_EQ(plain.foreground, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(plain.background, QColor(Qt::black));
    EXPECT_FALSE(plain.bold);
    EXPECT_TRUE(folder.bold);
    // Compares the parts of the colour with each other, so the palette's exact shade may change as
    // long as blue stays blue and cyan stays cyan.
    EXPECT_GT(folder.foreground.blue(), 2 * folder.foreground.red());
    EXPECT_GT(link.foreground.green(), 2 * link.foreground.red());
    EXPECT_GT(link.foreground.blue(), 2 * link.foreground.red());
    // Rows and columns count from 0 here. The prompt "tkbox:~ > " is ten characters long, which
    // leaves the cursor in column 10 of the third row; the answer below gives the same place
    // counted from 1, as 3;11.
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 10);

    // The box's line editing asks where the cursor is; the screen answers (rows from 1).
    screen.write("\x1b[6n");
    EXPECT_EQ(answers, (QList<QByteArray>{"\x1b[3;11R"}));

    // No automatic LF after CR, nor CR after LF.
    screen.write("\rX\nY");
    // The lone CR goes back to column 0 of the same row, where X replaces the t. The lone LF then
    // moves down but stays in column 1, so Y stands behind a blank. lineText leaves out the blanks
    // at the end of a row.
    EXPECT_EQ(screen.lineText(2), QStringLiteral("Xkbox:~ >"));
    EXPECT_EQ(screen.lineText(3), QStringLiteral(" Y"));
}

TEST(TerminalScreenTest, KeepsTheLastHundredLinesOfScrollBack)
{
    TerminalScreen screen;
    for (int i = 1; i <= 150; ++i)
        screen.write(QByteArray::number(i) + "\r\n");
    // Lines 1..121 have left the screen (it holds 122..150 and the empty last line).
    EXPECT_EQ(screen.scrollBackCount(), 100);
    EXPECT_EQ(screen.lineText(-1), QStringLiteral("121"));
    EXPECT_EQ(screen.lineText(-100), QStringLiteral("22"));
    EXPECT_EQ(screen.lineText(-101), QString());
    EXPECT_EQ(screen.lineText(0), QStringLiteral("122"));
}

TEST(TerminalScreenTest, SelectionGivesLinesJoinedByCrLf)
{
    TerminalScreen screen;
    screen.write("first line   \r\nsecond\r\nthird one");
    struct Case {
        // Row and column of the start, then of the end, with the end column included: columns 6 to
        // 9 of "first line" are "line". Still, equal start and end mean an empty selection, not
        // one character. Blanks at the end of a row are left out, so neither those after "first
        // line" nor the unused columns up to 79 reach the text.
        tk::ScreenSelection selection;
        const char* text;
    } cases[] = {
        {{0, 6, 0, 9}, "line"},
        {{0, 6, 2, 4}, "line\r\nsecond\r\nthird"},
        {{2, 4, 0, 6}, "line\r\nsecond\r\nthird"},  // dragged upwards
        {{1, 0, 1, 79}, "second"},
        {{1, 3, 1, 3}, ""},                          // a click selects nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(screen.selectedText(c.selection), QLatin1String(c.text));
    }
    // Also across the scroll-back.
    for (int i = 0; i < 30; ++i)
        screen.write("\r\n");
    // The text ended on row 2 of 30, so 27 of the line feeds only move the cursor to the last row
    // and the other three scroll. That puts "first line" at -3 and "second" at -2.
    EXPECT_EQ(screen.selectedText({-3, 0, -2, 5}), QStringLiteral("first line\r\nsecond"));
}

TEST(TerminalScreenTest, StatusLinesStandOnLinesOfTheirOwn)
{
    TerminalScreen screen;
    screen.writeStatus(QStringLiteral("Connecting to 127.0.0.1 ..."));
    screen.write("tkbox login: ");
    // The login prompt has left the cursor in the middle of a row, so the status has to begin a
    // new one first. The very first status stands on row 0, which shows that no empty line is put
    // in when the cursor is already at the start of a row.
    screen.writeStatus(QStringLiteral("Connection closed by the box."));
    EXPECT_EQ(screen.lineText(0), QStringLiteral("Connecting to 127.0.0.1 ..."));
    EXPECT_EQ(screen.lineText(1), QStringLiteral("tkbox login:"));
    EXPECT_EQ(screen.lineText(2), QStringLiteral("Connection closed by the box."));
}
