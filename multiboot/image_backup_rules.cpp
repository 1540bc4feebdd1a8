#include "multiboot/image_backup_rules.h"

#include "core/box_bytes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tk::multiboot {

namespace {
const QString kHdd = QStringLiteral("/hdd");
const QString kUsb = QStringLiteral("/mnt/usb");
} // namespace

long freeKbOf(bool mounted, const QString& reported)
{
    if (!mounted)
        return -1;
    bool ok = false;
    const long kb = reported.trimmed().toLong(&ok);
    // "2048" gives 2048; "n/a", "0" and "-5" all give 0.
    return ok && kb > 0 ? kb : 0;
}

QString TarDevice(long usbFreeKb, long hddFreeKb)
{
    if (usbFreeKb < 0 && hddFreeKb < 0)
        return {};
    // The -1 of an unmounted device loses against any real value: USB 0 and disk -1 choose USB.
    return hddFreeKb >= usbFreeKb ? kHdd : kUsb;
}

std::optional<int> tarPercent(int32_t expected, int32_t seen)
{
    if (expected <= 0)
        return std::nullopt;
    const int64_t e = expected;
    // With 1000 expected, 250 seen give 100 - 75 = 25, and 1200 seen give 120, held to 100. The
    // 64-bit type keeps the product with 100 from overflowing.
    const int64_t p = 100 - (e - seen) * 100 / e;
    return static_cast<int>(std::clamp<int64_t>(p, 0, 100));
}

std::array<std::uint8_t, 32> imageNameField(const QString& name)
{
    std::array<std::uint8_t, 32> field{};
    const QByteArray bytes = toBoxBytes(name);
    qsizetype n = std::min<qsizetype>(bytes.size(), 31);
    // A cut never leaves the first bytes of a UTF-8 character behind.
    if (n < bytes.size() && !holdsBoxBytes(name))
        while (n > 0 && (static_cast<std::uint8_t>(bytes[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(field.data(), bytes.constData(), static_cast<size_t>(n));
    return field;
}

std::int32_t imageSizeField(qint64 reportedBytes)
{
    if (reportedBytes < 0 || reportedBytes > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(reportedBytes);
}

std::optional<ImageBackupHeader> parseImageBackupHeader(const QByteArray& first)
{
    if (first.size() < kArchiveHeaderSize || !first.startsWith(kImageBackupSignature))
        return std::nullopt;
    ImageBackupHeader header;
    const QByteArray field = first.mid(16, 32);
    const qsizetype end = field.indexOf('\0');
    // Older tools stored the name in the PC's ANSI code page.
    header.name = shownBoxText(fromBoxBytes(end < 0 ? field : field.left(end)));
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = size << 8 | static_cast<std::uint8_t>(first[48 + i]);
    header.size = static_cast<std::int32_t>(size);
    return header;
}

int sizeKbOf(std::int32_t bytes)
{
    return bytes / 1024;
}

bool backupFits(int sizeKb, long usbFreeKb, long hddFreeKb)
{
    return sizeKb <= std::max(usbFreeKb, hddFreeKb);
}

RestoreRoom restoreRoom(const QString& device, int sizeKb, long usbFreeKb, long hddFreeKb)
{
    // Any device other than /hdd is measured by the USB value.
    if ((device == kHdd ? hddFreeKb : usbFreeKb) < sizeKb)
        return RestoreRoom::ChosenDeviceFull;
    if ((TarDevice(usbFreeKb, hddFreeKb) == kHdd ? hddFreeKb : usbFreeKb) < sizeKb)
        return RestoreRoom::NoRoomForTar;
    return RestoreRoom::Fits;
}

} // namespace tk::multiboot
