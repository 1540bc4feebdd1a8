#pragma once
// The firmware's start hook file /var/etc/init and the one line in it that starts the
// multiboot loader at every box start.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tk::multiboot {

// The loader decides; when it ends with a status other than 0 the image switch script it
// wrote runs.
inline const QString kBootHookLine = QStringLiteral("/var/etc/tkboot || /tmp/tkp");

// The hook file with the loader's line added: right after a first line holding "#!/bin/sh",
// else before the first line. Nothing (nullopt) when some line already holds the hook line.
std::optional<QByteArray> withBootHook(const QStringList& lines);
// The hook file with every line that names the loader ("tkboot") left empty.
QByteArray withoutLoader(const QStringList& lines);

} // namespace tk::multiboot
