#pragma once
// Text from the box, or a name from the PC, as a message shows it.
#include <QString>

#include <string_view>

namespace tk {

// A box line without terminal escapes and control characters (line ends included) and
// without the blanks around it.
QString visibleLine(std::string_view line);

// A name with each control character (line break, NUL, DEL) shown as "?", the bytes of a
// box name that is not UTF-8 as Windows-1252 reads them.
QString visibleName(const QString& name);

} // namespace tk
