#include "flash/restore_checks.h"

#include "flash/flash_backup.h"

#include <QFileInfo>

namespace tk {

namespace {

QString whyDumpIsBad(const QString& folder, const QString& name, qint64 partitionSize)
{
    const QFileInfo dump(folder + '/' + name);
    if (!dump.isFile())
        return QStringLiteral("it holds no %1").arg(name);
    if (dump.size() == 0)
        return QStringLiteral("its %1 is empty").arg(name);
    if (dump.size() != partitionSize)
        return QStringLiteral("its %1 holds %2 bytes instead of %3").arg(name).arg(dump.size()).arg(partitionSize);
    return {};
}

} // namespace

QString whyDumpsCannotBeRestored(const UnpackOutcome& outcome, const QString& folder)
{
    if (!outcome.extracted)
        return QStringLiteral("it could not be read to its end");
    if (outcome.hadProblems)
        return QStringLiteral("it is damaged");
    for (const auto& [name, size] : {std::pair{QStringLiteral("jimg"), qint64(kJffsDumpSize)},
                                     std::pair{QStringLiteral("cimg"), qint64(kRootDumpSize)}}) {
        const QString why = whyDumpIsBad(folder, name, size);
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
