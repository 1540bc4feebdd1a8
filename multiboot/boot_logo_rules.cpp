/*
 * Compares a file's first four bytes with the start code; a shorter file yields too few to match.
 */
#include "multiboot/boot_logo_rules.h"

#include <QFile>

namespace tk::multiboot {

bool hasBootLogoSignature(const QByteArray& head)
{
    return head.startsWith(QByteArray::fromHex("000001b3"));
}

bool isBootLogoFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && hasBootLogoSignature(file.read(4));
}

} // namespace tk::multiboot
