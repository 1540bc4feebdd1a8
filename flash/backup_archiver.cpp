/*
 * Marks the archive writer's header as a flash backup, with a zeroed image name and size 0, before
 * packing the files.
 */
#include "flash/backup_archiver.h"

#include "archive/tzip.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace tk {

bool ZipForBackup::packFlashBackup(const QString& archive, const QStringList& files)
{
    // Copies as many bytes as the header field holds, so the constant must be at least that long.
    std::memcpy(m_zip.Signature.data(), kFlashBackupSignature, m_zip.Signature.size());
    std::fill(m_zip.ImageName.begin(), m_zip.ImageName.end(), 0);
    m_zip.ImageSize = 0;

    std::vector<std::string> list;
    for (const QString& file : files)
        list.push_back(QFile::encodeName(file).toStdString());
    return m_zip.Compress(QFile::encodeName(archive).toStdString(), list, std::string());
}

} // namespace tk
