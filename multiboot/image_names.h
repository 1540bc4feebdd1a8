#pragma once
// Image folder names as the box lists them, and how they go into box commands.
#include "connection/shell_quote.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tk::multiboot {

// Longest image name (in bytes on the box) that the loader lists and names whole.
constexpr int kMaxImageNameLength = 31;

// The cleaned image name: trimmed of blanks and control characters at both ends, and every
// character that the box shell would act on, quoted or not (and every control character),
// turned into "-". Letters, digits, "-", ".", "=", "{", "}" and characters from 0x80 stay.
QString CheckString(const QString& name);
// Whether two image names count as the same as people see them (letter case aside).
bool namesClash(const QString& a, const QString& b);
// Position of an entry of `images` that clashes with `name`, apart from entry `except`;
// -1 when none does.
int clashingEntry(const QStringList& images, const QString& name, int except = -1);

// Why a new image name (cleaned) cannot be given, for the name dialog.
enum class NameRefusal {
    None,      // the name can be given
    Empty,     // empty, "." or ".."
    Hidden,    // begins with "." (the box's listings never show it)
    TooLong,   // longer than the loader names whole
};
NameRefusal refusalOf(const QString& name);

// The names of a listing as ls writes it: one name per LF, so a CR stays part of a name. Each
// name is held as its bytes (core/box_bytes.h), also one that is not UTF-8 (given by an older
// PC tool in its ANSI code page): commands and files name its folder under those bytes.
QStringList listingNames(const QByteArray& bytes);

// Whether a listed name can be acted on: not empty, not "." or "..", no "/", no control
// character, not the prompt "TK>" and no "?" (the listing's stand-in for a line end). Other
// names are left alone (never listed, never put into a command).
bool isActionableName(const QString& name);

} // namespace tk::multiboot
