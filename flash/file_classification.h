#pragma once
// What a file dropped onto the flash page is, told by its content alone: a firmware image
// carries "Compressed ROMFS" at byte 16, a backup archive its kind in bytes 0..15.
#include <QString>

namespace tk {

inline constexpr qint64 kMaxFlashImageSize = 0x600000;  // the root partition
inline constexpr const char* kCramfsSignature = "Compressed ROMFS";
inline constexpr const char* kImageBackupSignature = "TUNERKEEPER MBKP";

enum class FlashFileKind {
    Image,          // a firmware image that fits the root partition
    ImageTooLarge,  // a firmware image larger than the root partition
    FlashBackup,
    ImageBackup,
    NotValid,       // unreadable, not a regular file, too short, or no known signature
};

// Reads at most the first 32 bytes; never opens anything but a regular file, so a pipe or a
// device cannot hold the program.
FlashFileKind classifyFlashFile(const QString& path);

} // namespace tk
