#include "flash/dump_fit.h"

#include "archive/central_directory.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tk {

std::optional<BoxFlash> boxFlashInProcMtd(const QStringList& lines)
{
    static const QRegularExpression row(QStringLiteral("^mtd([0-9]+): +([0-9a-fA-F]{1,8}) +([0-9a-fA-F]{1,8})( |$)"));
    std::optional<FlashPartition> root, jffs;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = row.match(line.trimmed());
        if (!match.hasMatch())
            continue;
        const FlashPartition partition{match.captured(2).toLongLong(nullptr, 16),
                                       match.captured(3).toLongLong(nullptr, 16)};
        if (partition.size <= 0 || partition.eraseSize <= 0)
            continue;
        if (match.captured(1) == QLatin1String("0"))
            root = partition;
        else if (match.captured(1) == QLatin1String("1"))
            jffs = partition;
    }
    if (!root || !jffs)
        return std::nullopt;
    return BoxFlash{*root, *jffs};
}

QString whyDumpDoesNotFit(const QString& name, qint64 bytes, const FlashPartition& partition,
                          const QString& partitionName)
{
    if (bytes > partition.size)
        return QStringLiteral("its %1 holds %2 bytes, more than the box's %3 partition of %4 bytes")
            .arg(name).arg(bytes).arg(partitionName).arg(partition.size);
    if (partition.eraseSize > 0 && bytes % partition.eraseSize != 0)
        return QStringLiteral("its %1 holds %2 bytes, not a whole number of the box's erase blocks of %3 bytes")
            .arg(name).arg(bytes).arg(partition.eraseSize);
    return {};
}

QString whyDumpEntriesAreNotPlainFiles(const QString& archivePath)
{
    std::optional<std::vector<archive::CentralEntry>> entries;
    archive::FileArchiveInput input;
    try {
        if (input.open(QFile::encodeName(archivePath).toStdString()) == 0)
            entries = archive::readCentralDirectory(input, QFileInfo(archivePath).size());
    } catch (const std::exception&) {
        entries.reset();
    }
    if (!entries)
        return QStringLiteral("the directory of its entries cannot be read");
    for (const archive::CentralEntry& entry : *entries) {
        if (entry.name != "jimg" && entry.name != "cimg")
            continue;
        const QString name = QString::fromStdString(entry.name);
        switch (archive::entryKind(entry)) {
        case archive::EntryKind::PlainFile: break;
        case archive::EntryKind::SymbolicLink: return QStringLiteral("its %1 is a symbolic link, not a plain file").arg(name);
        case archive::EntryKind::Folder: return QStringLiteral("its %1 is a folder, not a plain file").arg(name);
        case archive::EntryKind::Other: return QStringLiteral("its %1 is not a plain file").arg(name);
        }
    }
    return {};
}

} // namespace tk
