/*
 * Turns the reply about the mounted stick into its kind, free space and used share by line
 * position.
 */
#include "multiboot/usb_stick_rules.h"

#include "multiboot/text_lines.h"

#include <QStringList>

namespace tk::multiboot {

QString stickKindOf(const QString& device)
{
    if (device.contains(QLatin1String("disc")))
        return QStringLiteral("disc");
    if (device.contains(QLatin1String("part1")))
        return QStringLiteral("part1");
    return {};
}

StickReport parseStickReport(const QByteArray& reply)
{
    // Three bare line feeds make 3 bytes, so such a reply gives an empty report.
    if (reply.size() <= kNoStickBytes)
        return {};
    const QStringList lines = splitTextLines(reply);
    auto line = [&](int i) { return i < lines.size() ? lines[i] : QString(); };
    return {stickKindOf(line(0)), line(1), line(2)};
}

} // namespace tk::multiboot
