#pragma once
// The space reporter's four lines about one device: total, used and available Kbytes, and
// the used share with its "%".
#include <QString>
#include <QStringList>

namespace tk::multiboot {

struct SpaceReport {
    QString free; // available Kbytes, as printed
    QString used; // used share, "79%"
};

// Lines 3 and 4 of the report; lines missing at the end read as empty.
SpaceReport parseSpaceReport(const QStringList& lines);
// A device's label: free and used share on two lines (CR between them).
QString deviceSpaceText(const SpaceReport& report);

// Reply files of this many bytes or fewer hold no report.
constexpr qint64 kNoReportBytes = 4;

} // namespace tk::multiboot
