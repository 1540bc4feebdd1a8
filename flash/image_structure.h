#pragma once
// Whether a firmware image is whole, read from its own structure before anything of it goes
// to the box: the cramfs superblock at byte 0 (big-endian, as the box reads it) with its size
// and, where it carries one, its checksum; and the squashfs superblock at byte 0x120000 with its
// size. Used by the flash page and the multiboot install.
#include <QByteArray>
#include <QString>

namespace tk {

inline constexpr qint64 kSquashfsOffset = 2304 * 512;  // 0x120000

// What the image is checked for. The flash writes the file as it is: a cramfs alone is a whole
// image, and the squashfs is looked at only when the file reaches byte 0x120000 and the cramfs
// ends before it. The multiboot install unpacks the squashfs part: it must be there.
enum class ImageUse { Flash, MultibootInstall };

// Empty when the image's structure holds; otherwise one English sentence saying what is
// wrong. A file that cannot be read is reported as such.
QString imageStructureProblem(const QString& path, ImageUse use);

} // namespace tk
