/*
 * Works on the text of a name alone, without looking at the disk, and accepts both slash and
 * backslash as separators.
 */
#include "flash/backup_file_name.h"

namespace tk {

namespace {

qsizetype lastSeparator(const QString& name)
{
    return std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
}

QString filePart(const QString& name)
{
    // Without a separator the index is -1, so the whole name is returned.
    return name.mid(lastSeparator(name) + 1);
}

} // namespace

QString withBackupExtension(const QString& chosen, const QString& offeredName)
{
    const QString file = filePart(chosen);
    if (file.isEmpty())
        return chosen;
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A leading or trailing dot makes no suffix: "backup." becomes "backup..tkz".
    const bool hasSuffix = dot > 0 && dot + 1 < file.size();
    if (hasSuffix && file != filePart(offeredName))
        return chosen;
    return chosen + QLatin1String(kBackupExtension);
}

QString folderWithSeparator(const QString& fileName)
{
    return fileName.left(lastSeparator(fileName) + 1);
}

} // namespace tk
