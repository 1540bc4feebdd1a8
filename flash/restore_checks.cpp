/*
 * Judges an unpacked backup in two stages, first by what the reader reported and then by the dump
 * files on disk, and returns the first objection as a sentence fragment for the caller's message.
 * An empty string means that no objection was found.
 */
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
    // One byte too few or too many is refused alike.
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
    // jimg is looked at before cimg, so when both are bad only the reason for jimg is returned.
    for (const auto& [name, size] : {std::pair{QStringLiteral("jimg"), qint64(kJffsDumpSize)},
                                     std::pair{QStringLiteral("cimg"), qint64(kRootDumpSize)}}) {
        const QString why = whyDumpIsBad(folder, name, size);
        if (!why.isEmpty())
            return why;
    }
    return {};
}

} // namespace tk
