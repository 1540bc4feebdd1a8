/*
 * Checks how a boot logo is recognised and how the report about a USB stick is read. The logo rule
 * is tested on bytes in memory and again on a file with the same bytes, and both must agree. The
 * stick report is parsed from raw replies of three lines: mounted device, free space and
 * percentage used.
 */
#include "multiboot/boot_logo_rules.h"
#include "multiboot/usb_stick_rules.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

TEST(BootLogo, OnlyTheStillPictureStartCodeMakesALogo)
{
    struct Case {
        QByteArray head;
        bool logo;
    };
    // The first four bytes must be 00 00 01 b3 in this order, and what follows them is ignored.
    const Case cases[] = {
        {QByteArray::fromHex("000001b3"), true},
        {QByteArray::fromHex("000001b31402d00c"), true},
        {QByteArray::fromHex("000001b2ffff"), false}, // a user data start code
        {QByteArray::fromHex("000001"), false},       // fewer than four bytes
        {QByteArray::fromHex("b3010000"), false},
        {QByteArray(), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(hasBootLogoSignature(c.head), c.logo) << c.head.toHex().constData();
        // Named after its own bytes, so each row gets a separate file; the empty row becomes
        // ".pic".
        const QString path = dir.filePath(QString::fromLatin1(c.head.toHex()) + QStringLiteral(".pic"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.head);
        f.close();
        EXPECT_EQ(isBootLogoFile(path), c.logo) << c.head.toHex().constData();
    }
    EXPECT_FALSE(isBootLogoFile(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(isBootLogoFile(dir.path())); // a folder cannot be read as a file
}

TEST(UsbStickReport, KindComesFromTheMountedDeviceAndSpaceFromDf)
{
    struct Case {
        QByteArray reply;
        const char* kind;
        const char* free;
        const char* used;
    };
    // The kind comes from the device name alone, while free and used are taken from the next lines
    // regardless of it: /dev/sda1 has no kind but still reports 500 and 1%. Empty lines and a
    // reply of only four bytes leave all three values empty.
    const Case cases[] = {
        {"/dev/scsi/host0/bus0/target0/lun0/disc\n61233\n3%\n", "disc", "61233", "3%"},
        {"/dev/scsi/host0/bus0/target0/lun0/part1\n1200\n97%\n", "part1", "1200", "97%"},
        {"/dev/sda1\n500\n1%\n", "", "500", "1%"}, // mounted, but neither name
        {"\n\n\n", "", "", ""},                     // nothing mounted: line ends only
        {"/dev/scsi/host0/bus0/target0/lun0/part1\r\n9\r\n1%\r\n", "part1", "9", "1%"},
        {"abcd", "", "", ""},                       // four bytes are no report
    };
    for (const Case& c : cases) {
        const StickReport r = parseStickReport(c.reply);
        EXPECT_EQ(r.kind, QLatin1String(c.kind)) << c.reply.constData();
        EXPECT_EQ(r.free, QLatin1String(c.free)) << c.reply.constData();
        EXPECT_EQ(r.used, QLatin1String(c.used)) << c.reply.constData();
    }
    // "disc" wins over "part1" when a name holds both.
    EXPECT_EQ(stickKindOf(QStringLiteral("/dev/part1/disc")), QStringLiteral("disc"));
}

} // namespace
} // namespace tk::multiboot
