#include "flash/restore_checks.h"

#include <QFileInfo>

namespace tk {

namespace {

QString whyDumpIsBad(const QString& folder, const QString& name)
{
    const QFileInfo dump(folder + '/' + name);
    if (!dump.isFile())
        return QStringLiteral("it holds no %1").arg(name);
    if (dump.size() == 0)
        return QStringLiteral("its %1 is empty").arg(name);
    return {};
}

} // namespace

QString whyDumpsCannotBeRestored(const UnpackOutcome& outcome, const QString& folder)
{
    if (!outcome.extracted)
        return QStringLiteral("it could not be read to its end");
    if (outcome.hadProblems)
        return QStringLiteral("it is damaged");
    for (const QString& name : {QStringLiteral("jimg"), QStringLiteral("cimg")}) {
        const QString why = whyDumpIsBad(folder, name);
        if (!why.isEmpty())
            return why;
    }
    return {};
}

std::optional<qint64> availableBytesInDf(const QStringList& answer)
{
    if (answer.size() < 2)
        return std::nullopt;
    // Filesystem 1K-blocks Used Available Use% Mounted-on
    const QStringList fields = answer.mid(1).join(' ').split(' ', Qt::SkipEmptyParts);
    if (fields.size() < 6 || !fields.at(fields.size() - 2).endsWith('%'))
        return std::nullopt;
    bool ok = false;
    const qint64 kbytes = fields.at(fields.size() - 3).toLongLong(&ok);
    if (!ok || kbytes < 0)
        return std::nullopt;
    return kbytes * 1024;
}

} // namespace tk
