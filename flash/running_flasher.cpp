#include "flash/running_flasher.h"

#include "connection/box_connection.h"
#include "connection/line_watch.h"

#include <QRegularExpression>

namespace tk {

namespace {

const QStringList kFlashPrograms = {QStringLiteral("/tmp/er"), QStringLiteral("/tmp/re"), QStringLiteral("/tmp/bk")};

} // namespace

QString flashProgramInPs(const QStringList& psLines)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& line : psLines) {
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        bool isNumber = false;
        if (words.size() < 2 || (words[0].toLongLong(&isNumber), !isNumber))
            continue;
        for (qsizetype i = 1; i < words.size(); ++i)
            if (kFlashPrograms.contains(words[i]))
                return words[i];
    }
    return {};
}

QString runningFlashProgram(BoxConnection& connection)
{
    QStringList lines;
    {
        const LineWatch watch(connection.parser(),
                              [&lines](const std::string& line) { lines << QString::fromUtf8(line.c_str()); });
        connection.sendCommand(QStringLiteral("ps"));
    }
    return flashProgramInPs(lines);
}

QString flashProgramRunningText(const QString& program)
{
    if (program == QLatin1String("/tmp/bk"))
        return QStringLiteral("The flash backup program %1 of an earlier backup still runs on the box. Nothing has "
                              "been sent to the box; try again once it has ended (a restart of the box ends it).")
            .arg(program);
    return QStringLiteral("The box's flasher %1 of an earlier run still runs: it may still be writing the flash, and "
                          "it restarts the box by itself once it has finished. Nothing has been sent to the box; "
                          "leave it switched on, wait until it has restarted, then try again.")
        .arg(program);
}

} // namespace tk
