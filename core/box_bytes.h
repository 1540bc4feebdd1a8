#pragma once
// Text the box gives as bytes (listed names, lines of its files), held in a QString so that
// it goes back to the box as the same bytes. Bytes that are UTF-8 are read as UTF-8; a text
// that is not (a folder named by an older PC tool in its ANSI code page) is held byte by
// byte, each byte from 0x80 as the code U+DC00 + byte, a lone surrogate that no text read
// from UTF-8 holds. Such a text is shown to people read as Windows-1252.
#include <QByteArray>
#include <QString>

namespace tk {

// The bytes as a text that toBoxBytes turns back into the same bytes.
QString fromBoxBytes(const QByteArray& bytes);
// The bytes for the box: every held byte as itself, everything else as UTF-8.
QByteArray toBoxBytes(const QString& text);
// Whether the text holds bytes that are not UTF-8.
bool holdsBoxBytes(const QString& text);
// The text for the eye: each held byte read as Windows-1252.
QString shownBoxText(const QString& text);

} // namespace tk
