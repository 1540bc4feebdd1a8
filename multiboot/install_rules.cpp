/*
 * Pure decisions for the install: apart from classifyInstallFile, which reads the start of a file,
 * the functions work on their arguments alone.
 */
#include "multiboot/install_rules.h"

#include "multiboot/image_names.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tk::multiboot {

namespace {

// The 16 bytes at `at`, read as text up to the first zero byte, equal `signature`.
bool holds(const QByteArray& head, int at, const char* signature)
{
    // The signatures are 16 characters long, so all 16 bytes must match; a group cut short by the
    // end of the file or a zero byte fails.
    const QByteArray group = head.mid(at, 16);
    return QByteArray(group.constData(), static_cast<int>(qstrnlen(group.constData(), group.size()))) == signature;
}

} // namespace

InstallFileKind classifyInstallFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return InstallFileKind::Other;
    const QByteArray head = file.read(32);
    if (holds(head, 16, "Compressed ROMFS"))
        return InstallFileKind::Image;
    if (holds(head, 0, "TUNERKEEPER MBKP"))
        return InstallFileKind::ImageBackup;
    if (holds(head, 0, "TUNERKEEPER FBKP"))
        return InstallFileKind::FlashBackup;
    return InstallFileKind::Other;
}

bool roomForInstall(const QString& freeKb, qint64 uploadBytes)
{
    bool number = false;
    const qint64 kb = freeKb.trimmed().toLongLong(&number);
    // Exactly enough is accepted: "20000" free takes 20,480,000 bytes of uploads, but not one byte
    // more.
    return number && kb >= kInstallMinFreeKb && kb * 1024 >= uploadBytes;
}

QString unCommand(const QString& device, const QString& name)
{
    return device + QStringLiteral("/un ") + shellQuote(QStringLiteral("tkboot/") + name) + u' ' + device;
}

int shownInstallPercent(int progress)
{
    return std::min(progress, 100);
}

int bootIndexOf(const QStringList& images, const QString& name)
{
    // clashingEntry returns -1 for no match, so adding 1 gives 0 there and a position from 1
    // otherwise.
    return clashingEntry(images, name) + 1;
}

} // namespace tk::multiboot
