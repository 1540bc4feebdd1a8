#include "flash/image_structure.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>

namespace tk {

namespace {

constexpr quint32 kCramfsMagic = 0x28cd3d45;
constexpr quint32 kCramfsFlagFsidVersion2 = 0x00000001;  // the superblock carries a checksum
constexpr int kCramfsSuperblockSize = 76;
constexpr int kCramfsCrcOffset = 32;

// Squashfs magics as the first four bytes read big-endian; the swapped values mean a
// little-endian file system. The second pair marks the LZMA variant, laid out alike.
constexpr quint32 kSquashfsMagics[] = {0x73717368, 0x71736873};
constexpr quint32 kSquashfsSwappedMagics[] = {0x68737173, 0x73687371};

quint64 readNumber(const QByteArray& bytes, int at, int width, bool bigEndian)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        const int index = bigEndian ? at + i : at + width - 1 - i;
        value = (value << 8) | static_cast<quint8>(bytes[index]);
    }
    return value;
}

bool oneOf(quint32 value, const quint32 (&values)[2]) { return value == values[0] || value == values[1]; }

QString number(qint64 n) { return QString::number(n); }

// The checksum of the cramfs part, its own field counted as zeros; false when it cannot be read.
bool cramfsChecksum(QFile& file, qint64 size, quint32& crc)
{
    if (!file.seek(0))
        return false;
    uLong sum = crc32(0L, Z_NULL, 0);
    qint64 done = 0;
    while (done < size) {
        QByteArray chunk = file.read(std::min<qint64>(size - done, 1 << 16));
        if (chunk.isEmpty())
            return false;
        for (qint64 i = kCramfsCrcOffset; i < kCramfsCrcOffset + 4; ++i)
            if (i >= done && i < done + chunk.size())
                chunk[i - done] = '\0';
        sum = crc32(sum, reinterpret_cast<const Bytef*>(chunk.constData()), static_cast<uInt>(chunk.size()));
        done += chunk.size();
    }
    crc = static_cast<quint32>(sum);
    return true;
}

// The size the cramfs superblock gives is left in cramfsSize.
QString cramfsProblem(QFile& file, qint64 fileSize, qint64& cramfsSize)
{
    const QByteArray head = file.read(kCramfsSuperblockSize);
    if (head.size() < 8)
        return QStringLiteral("Its cramfs part is cut: the file ends inside the superblock.");
    const quint32 magic = static_cast<quint32>(readNumber(head, 0, 4, true));
    if (magic != kCramfsMagic) {
        return readNumber(head, 0, 4, false) == kCramfsMagic
                   ? QStringLiteral("Its cramfs part is written for little-endian machines; the box reads only "
                                    "big-endian ones.")
                   : QStringLiteral("It has no cramfs superblock at its start.");
    }
    const qint64 size = static_cast<qint64>(readNumber(head, 4, 4, true));
    cramfsSize = size;
    if (size < kCramfsSuperblockSize)
        return QStringLiteral("Its cramfs superblock gives an impossible size of %1 bytes.").arg(size);
    if (size > fileSize)
        return QStringLiteral("Its cramfs part is cut: the superblock gives %1 bytes, the file holds only %2.")
            .arg(number(size), number(fileSize));
    const quint32 flags = static_cast<quint32>(readNumber(head, 8, 4, true));
    if (flags & kCramfsFlagFsidVersion2) {
        quint32 crc = 0;
        if (!cramfsChecksum(file, size, crc))
            return QStringLiteral("The file cannot be read.");
        if (crc != static_cast<quint32>(readNumber(head, kCramfsCrcOffset, 4, true)))
            return QStringLiteral("Its cramfs part is damaged: its checksum does not match its contents.");
    }
    return {};
}

QString squashfsProblem(QFile& file, qint64 fileSize)
{
    const QString at = number(kSquashfsOffset);
    const QString cut = QStringLiteral("Its squashfs part at byte %1 is cut: the file ends inside its superblock.")
                            .arg(at);
    if (!file.seek(kSquashfsOffset))
        return QStringLiteral("The file cannot be read.");
    const QByteArray head = file.read(96);
    if (head.size() < 4)
        return cut;
    const quint32 magic = static_cast<quint32>(readNumber(head, 0, 4, true));
    if (!oneOf(magic, kSquashfsMagics) && !oneOf(magic, kSquashfsSwappedMagics))
        return QStringLiteral("It has no squashfs superblock at byte %1.").arg(at);
    const bool bigEndian = oneOf(magic, kSquashfsMagics);
    if (head.size() < 30)
        return cut;
    // Where each version keeps the size of the file system.
    const quint64 major = readNumber(head, 28, 2, bigEndian);
    int sizeAt = 0, sizeWidth = 0;
    switch (major) {
    case 1:
    case 2: sizeAt = 8, sizeWidth = 4; break;
    case 3: sizeAt = 63, sizeWidth = 8; break;
    case 4: sizeAt = 40, sizeWidth = 8; break;
    default: return QStringLiteral("Its squashfs part at byte %1 has the unknown version %2.").arg(at).arg(major);
    }
    if (head.size() < sizeAt + sizeWidth)
        return cut;
    const quint64 used = readNumber(head, sizeAt, sizeWidth, bigEndian);
    if (used < static_cast<quint64>(sizeAt + sizeWidth))
        return QStringLiteral("Its squashfs superblock gives an impossible size of %1 bytes.").arg(used);
    const qint64 room = fileSize - kSquashfsOffset;
    if (used > static_cast<quint64>(room))
        return QStringLiteral("Its squashfs part is cut: the superblock gives %1 bytes from byte %2, the file holds "
                              "only %3 from there.")
            .arg(QString::number(used), at, number(room));
    return {};
}

} // namespace

QString imageStructureProblem(const QString& path, ImageUse use)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file cannot be read.");
    const qint64 size = file.size();
    qint64 cramfsSize = 0;
    if (QString problem = cramfsProblem(file, size, cramfsSize); !problem.isEmpty())
        return problem;
    if (use == ImageUse::Flash)
        return cramfsSize <= kSquashfsOffset && size > kSquashfsOffset ? squashfsProblem(file, size) : QString();
    if (cramfsSize > kSquashfsOffset)
        return QStringLiteral("Its cramfs part runs past byte %1, where its squashfs part must begin: it holds no "
                              "squashfs part to install.")
            .arg(number(kSquashfsOffset));
    if (size <= kSquashfsOffset)
        return QStringLiteral("It holds no squashfs part to install: the file ends before byte %1.")
            .arg(number(kSquashfsOffset));
    return squashfsProblem(file, size);
}

} // namespace tk
