#pragma once
// What the image install decides before and around its box work: what a dropped file is,
// whether a device has room, the unpack script's command line and the shown percentage.
#include <QString>
#include <QStringList>

namespace tk::multiboot {

// Less free space than this (Kbytes) takes no image.
inline constexpr qint64 kInstallMinFreeKb = 20000;
// The image name offered for a dropped file: the first characters of its name.
inline constexpr int kSuggestionLength = 22;

enum class InstallFileKind {
    Image,        // "Compressed ROMFS" at byte 16: a firmware image
    ImageBackup,  // "TUNERKEEPER MBKP" at byte 0
    FlashBackup,  // "TUNERKEEPER FBKP" at byte 0
    Other,        // anything else, also a file shorter than 32 bytes or one that cannot be read
};

// Reads at most the first 32 bytes; opens nothing but a regular file, so a pipe or a device
// cannot hold the program.
InstallFileKind classifyInstallFile(const QString& path);

// Whether a device with `freeKb` free Kbytes (as the space reporter printed them; anything
// but a number counts as none) takes an install whose uploads are `uploadBytes` long: at
// least kInstallMinFreeKb, and room for the uploads themselves.
bool roomForInstall(const QString& freeKb, qint64 uploadBytes);

// The unpack script started on `device` for the new image folder tkboot/`name`, the folder
// as one quoted word.
QString unCommand(const QString& device, const QString& name);

// The percentage shown while the script runs: the progress, at most 100.
int shownInstallPercent(int progress);

// Position in the image list of the image `name` counted from 1 (letter case aside), 0 when
// it is not listed: the default image's position after an install.
int bootIndexOf(const QStringList& images, const QString& name);

} // namespace tk::multiboot
