#pragma once
// What a key pressed on the terminal sends, as a VT100 keyboard sends it: characters
// (Return CR, Backspace BS, Tab, Escape, Ctrl+letter 1..26, Ctrl+@ [ \ ] ^ _, Latin-1 text)
// or a special key (cursor keys, Home, End, Insert, Delete, page keys, F1..F12) whose
// sequence depends on the screen's modes.
#include <QByteArray>
#include <QString>

#include <vterm_keycodes.h>

namespace tk {

struct TypedKey {
    QByteArray characters;          // sent as typed, and seen by the typed-line tracking
    VTermKey special = VTERM_KEY_NONE;
    VTermModifier modifiers = VTERM_MOD_NONE;

    bool isEmpty() const { return characters.isEmpty() && special == VTERM_KEY_NONE; }
};

// qtKey and modifiers as a key event gives them (Qt::Key, Qt::KeyboardModifiers).
TypedKey typedKeyOf(int qtKey, int qtModifiers, const QString& text);

} // namespace tk
