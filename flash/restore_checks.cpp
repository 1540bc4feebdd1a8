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

// An entry as the message names it: the dumps with the partition they belong to.
QString entryText(const std::string& entry)
{
    const QString name = QString::fromStdString(entry);
    if (name == QLatin1String("jimg"))
        return name + QStringLiteral(" (the jffs2 partition's dump)");
    if (name == QLatin1String("cimg"))
        return name + QStringLiteral(" (the root partition's dump)");
    return name;
}

QString whyDamaged(const archive::ReadProblem& problem)
{
    using Kind = archive::ReadProblem::Kind;
    switch (problem.kind) {
    case Kind::Cut:
        return problem.entry.empty()
                   ? QStringLiteral("it ends inside the header of an entry: the file is incomplete")
                   : QStringLiteral("it ends inside its entry %1: the file is incomplete").arg(entryText(problem.entry));
    case Kind::EntryDamaged:
        return QStringLiteral("its entry %1 does not match its checksum: the file is damaged")
            .arg(entryText(problem.entry));
    case Kind::HeaderDamaged:
        return QStringLiteral("an entry's header is missing or broken: the file is damaged");
    case Kind::None:
    case Kind::Other: break;
    }
    return QStringLiteral("it is damaged");
}

} // namespace

QString whyDumpsCannotBeRestored(const UnpackOutcome& outcome, const QString& folder)
{
    if (!outcome.extracted)
        return QStringLiteral("it could not be read to its end");
    if (outcome.hadProblems)
        return whyDamaged(outcome.problem);
    for (const QString& name : {QStringLiteral("jimg"), QStringLiteral("cimg")}) {
        const QString why = whyDumpIsBad(folder, name);
        if (!why.isEmpty())
            return why;
    }
    return {};
}

} // namespace tk
