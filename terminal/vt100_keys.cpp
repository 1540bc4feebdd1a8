#include "terminal/vt100_keys.h"

#include <Qt>

namespace tk {

namespace {

VTermKey specialKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up: return VTERM_KEY_UP;
    case Qt::Key_Down: return VTERM_KEY_DOWN;
    case Qt::Key_Left: return VTERM_KEY_LEFT;
    case Qt::Key_Right: return VTERM_KEY_RIGHT;
    case Qt::Key_Home: return VTERM_KEY_HOME;
    case Qt::Key_End: return VTERM_KEY_END;
    case Qt::Key_Insert: return VTERM_KEY_INS;
    case Qt::Key_Delete: return VTERM_KEY_DEL;
    case Qt::Key_PageUp: return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown: return VTERM_KEY_PAGEDOWN;
    default: break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<VTermKey>(VTERM_KEY_FUNCTION(1 + (qtKey - Qt::Key_F1)));
    return VTERM_KEY_NONE;
}

// The control character of Ctrl + key, or -1.
int controlCharacterOf(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey - Qt::Key_A + 1;
    switch (qtKey) {
    case Qt::Key_At:
    case Qt::Key_Space:
    case Qt::Key_2: return 0;
    case Qt::Key_BracketLeft: return 27;
    case Qt::Key_Backslash: return 28;
    case Qt::Key_BracketRight: return 29;
    case Qt::Key_AsciiCircum:
    case Qt::Key_6: return 30;
    case Qt::Key_Underscore:
    case Qt::Key_Minus: return 31;
    default: return -1;
    }
}

} // namespace

TypedKey typedKeyOf(int qtKey, int qtModifiers, const QString& text)
{
    TypedKey key;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key.characters = "\r"; return key;
    case Qt::Key_Backspace: key.characters = "\b"; return key;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: key.characters = "\t"; return key;
    case Qt::Key_Escape: key.characters = "\x1b"; return key;
    default: break;
    }
    if (const VTermKey special = specialKeyOf(qtKey); special != VTERM_KEY_NONE) {
        key.special = special;
        int mods = VTERM_MOD_NONE;
        if (qtModifiers & Qt::ShiftModifier)
            mods |= VTERM_MOD_SHIFT;
        if (qtModifiers & Qt::ControlModifier)
            mods |= VTERM_MOD_CTRL;
        key.modifiers = static_cast<VTermModifier>(mods);
        return key;
    }
    if (qtModifiers & Qt::ControlModifier) {
        if (const int control = controlCharacterOf(qtKey); control >= 0)
            key.characters = QByteArray(1, static_cast<char>(control));
        return key;
    }
    for (QChar c : text) {
        const char16_t code = c.unicode();
        if ((code >= 32 && code < 127) || (code >= 160 && code <= 255))
            key.characters += static_cast<char>(code);
    }
    return key;
}

} // namespace tk
