/*
 * Rewrites the start hook as whole file contents, keeping the other lines in order, so the caller
 * has to write the result back.
 */
#include "multiboot/start_hook.h"

#include "multiboot/text_lines.h"

namespace tk::multiboot {

std::optional<QByteArray> withBootHook(const QStringList& lines)
{
    for (const QString& line : lines)
        if (line.contains(kBootHookLine))
            return std::nullopt;
    QStringList out;
    // A "#!" line works only as the very first line, so the hook goes below it.
    if (!lines.isEmpty() && lines.first().contains(QLatin1String("#!/bin/sh")))
        out << lines.first() << kBootHookLine;
    else if (!lines.isEmpty())
        out << kBootHookLine << lines.first();
    else
        out << kBootHookLine;
    out << lines.mid(1);
    return joinTextLines(out);
}

QByteArray withoutLoader(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines)
        out << (line.contains(QLatin1String("tkboot")) ? QString() : line);
    return joinTextLines(out);
}

} // namespace tk::multiboot
