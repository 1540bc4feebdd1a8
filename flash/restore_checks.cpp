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

} // namespace tk
