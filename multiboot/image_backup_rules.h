#pragma once
// Image backups: the header of the archive that holds an image folder's tar, the device that
// takes the tar while it is made or unpacked, the room the image needs, and the percentage
// shown while the box's tar runs.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tk::multiboot {

inline constexpr char kImageBackupSignature[] = "TUNERKEEPER MBKP";
// The archive's only entry, and the tar's name in the temporary folder.
inline const QString kImageTarEntry = QStringLiteral("imgbkp");
// The header's size in bytes: signature, image name, image size.
constexpr int kArchiveHeaderSize = 52;

// Free Kbytes of a device as the last scan found it: -1 when it is not mounted, 0 when
// its report held no number.
long freeKbOf(bool mounted, const QString& reported);

// The mounted device with more free Kbytes (-1: not mounted), the hard disk on a tie;
// empty when neither is mounted.
QString TarDevice(long usbFreeKb, long hddFreeKb);

// The bar's value while tar lists what it packs or unpacks: 100 - (expected - seen) * 100
// div expected, held to 0..100; nothing while no line count is expected.
std::optional<int> tarPercent(int32_t expected, int32_t seen);

// The header's image name field: the first 31 bytes of the name as the box holds it (of a
// UTF-8 name never a character cut in two) and zeros.
std::array<std::uint8_t, 32> imageNameField(const QString& name);
// The header's image size: the tar's size as the FTP server reported it, -1 when it
// reported none or the size does not fit.
std::int32_t imageSizeField(qint64 reportedBytes);

struct ImageBackupHeader {
    QString name;          // up to the first zero byte, at most 32 bytes; Windows-1252 where not UTF-8
    std::int32_t size = 0; // bytes of the image tar, -1 unknown
};
// The header of an image backup from the file's first bytes; nothing when they are too
// few or another signature stands there.
std::optional<ImageBackupHeader> parseImageBackupHeader(const QByteArray& first);
// Kbytes of an image size, rounded toward zero (-1 gives 0).
int sizeKbOf(std::int32_t bytes);

// A backup needs the image's size free on one of the devices.
bool backupFits(int sizeKb, long usbFreeKb, long hddFreeKb);

// Whether a restore onto `device` fits: the image on the chosen device, its tar on the
// tar device; each is compared with the image's size once, also when both are one device.
enum class RestoreRoom { Fits, ChosenDeviceFull, NoRoomForTar };
RestoreRoom restoreRoom(const QString& device, int sizeKb, long usbFreeKb, long hddFreeKb);

} // namespace tk::multiboot
