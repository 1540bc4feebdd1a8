/*
 * Picks the available Kbytes and used share out of the reporter's lines by position and joins them
 * into a label.
 */
#include "multiboot/space_report.h"

namespace tk::multiboot {

SpaceReport parseSpaceReport(const QStringList& lines)
{
    auto line = [&](int i) { return i < lines.size() ? lines[i] : QString(); };
    return {line(2), line(3)};
}

QString deviceSpaceText(const SpaceReport& report)
{
    return report.free + QStringLiteral(" free\r") + report.used + QStringLiteral(" used");
}

} // namespace tk::multiboot
