#include "multiboot/text_lines.h"

#include "core/box_bytes.h"

namespace tk::multiboot {

QStringList splitTextLines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool lastWithoutLf = end < 0;
        if (lastWithoutLf)
            end = bytes.size();
        qsizetype stop = end;
        if (!lastWithoutLf && stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines << fromBoxBytes(bytes.mid(start, stop - start));
        start = end + 1;
    }
    return lines;
}

QByteArray joinTextLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += toBoxBytes(line);
        bytes += '\n';
    }
    return bytes;
}

} // namespace tk::multiboot
