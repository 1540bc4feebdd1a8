#include "debug_log.h"

#include <QFile>

namespace tk {

void appendDebugLine(const QString& line)
{
    static const QString path = qEnvironmentVariable("TK_DEBUG_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // One write per line, so that programs sharing the file never interleave within a line.
    QString text = line;
    text.replace('\n', QStringLiteral("\\n"));
    file.write((text + '\n').toUtf8());
}

} // namespace tk
