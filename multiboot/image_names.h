#pragma once
// Image folder names as the box lists them, and how they go into box commands.
#include <QString>

namespace tk::multiboot {

// Whether a listed name can be acted on: not empty, not "." or "..", no "/" and no control
// character. Other names are left alone (never listed, never put into a command).
bool isActionableName(const QString& name);
// One word of the box shell that stands for `text` exactly: in single quotes, each
// single quote written as '\''.
QString shellQuoted(const QString& text);

} // namespace tk::multiboot
