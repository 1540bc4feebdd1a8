#pragma once
// The USB stick of the box: its two device names, and what the reply file about the file
// system mounted at /mnt/usb says (device, free Kbytes and used share, one a line).
#include <QByteArray>
#include <QString>

namespace tk::multiboot {

inline constexpr char kStickDisc[] = "/dev/scsi/host0/bus0/target0/lun0/disc";
inline constexpr char kStickPart1[] = "/dev/scsi/host0/bus0/target0/lun0/part1";

struct StickReport {
    QString kind; // "disc", "part1", or empty: nothing of the stick is mounted
    QString free; // available Kbytes, as df printed them
    QString used; // used share with its "%"
};

// Reply files of this many bytes or fewer name no mounted device (they hold line ends only).
constexpr qint64 kNoStickBytes = 4;

// The stick's kind from the device that df shows mounted: "disc" when its name holds "disc",
// else "part1" when it holds "part1", else empty.
QString stickKindOf(const QString& device);
// Reads the three lines of the reply file; free and used are taken even when the kind is empty.
StickReport parseStickReport(const QByteArray& reply);

} // namespace tk::multiboot
