/*
 * Tells a flash file's kind from its first 32 bytes. The second 16 are compared with the cramfs
 * signature, the first 16 with the two backup signatures.
 */
#include "flash/file_classification.h"

#include "flash/flash_backup.h"

#include <QFile>
#include <QFileInfo>

namespace tk {

namespace {

// All 16 bytes equal the signature; a zero byte or another letter case inside does not match.
bool holds(const QByteArray& group, const char* signature)
{
    return group.size() == 16 && group == QByteArray(signature, 16);
}

} // namespace

FlashFileKind classifyFlashFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return FlashFileKind::NotValid;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FlashFileKind::NotValid;
    // A file that ends early gives a shorter group, which matches no signature.
    const QByteArray head = file.read(16);
    const QByteArray cramfs = file.read(16);
    const qint64 size = file.size();
    file.close();

    // Tested first, so it wins over a backup signature in the head; a file of exactly the maximum
    // size still counts as an image.
    if (holds(cramfs, kCramfsSignature))
        return size > kMaxFlashImageSize ? FlashFileKind::ImageTooLarge : FlashFileKind::Image;
    if (holds(head, kFlashBackupSignature))
        return FlashFileKind::FlashBackup;
    if (holds(head, kImageBackupSignature))
        return FlashFileKind::ImageBackup;
    return FlashFileKind::NotValid;
}

} // namespace tk
