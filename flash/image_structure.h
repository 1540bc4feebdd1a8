#pragma once
// Whether a firmware image is whole, read from its own structure before anything of it goes
// to the box: the cramfs superblock at byte 0 (big-endian, as the box reads it) with its size
// and, where it carries one, its checksum; and, when the file reaches that far, the squashfs
// superblock at byte 0x120000 with its size. Used by the flash page and the multiboot install.
#include <QByteArray>
#include <QString>

namespace tk {

inline constexpr qint64 kSquashfsOffset = 2304 * 512;  // 0x120000

// Empty when the image's structure holds; otherwise one English sentence saying what is
// wrong. A file that cannot be read is reported as such.
QString imageStructureProblem(const QString& path);

} // namespace tk
