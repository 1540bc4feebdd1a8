/*
 * Covers the decisions around an install: the kind of a chosen file, whether a device has room,
 * the shell command to run, the percentage to show and the default position. The file test writes
 * real files into a temporary folder because classifyInstallFile takes a path; the other functions
 * are checked on plain values.
 */
#include "multiboot/install_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tk::multiboot {
namespace {

TEST(InstallRules, FilesAreToldByTheirFirst32Bytes)
{
    QTemporaryDir dir;
    // Sixteen leading bytes and the sixteen of the signature make exactly the 32 that are needed,
    // so left(31) below loses the last letter and is Other.
    const QByteArray cramfs = QByteArray(16, '\x45') + "Compressed ROMFS";
    struct Case {
        const char* label;
        QByteArray bytes;
        InstallFileKind kind;
    };
    // The backup signatures fill the first 16 bytes and all of them count: with a zero byte in
    // place of the final P the file is Other. The cramfs signature in bytes 16 to 31 takes
    // precedence over them.
    const Case cases[] = {
        {"image", cramfs + QByteArray(100, 'x'), InstallFileKind::Image},
        {"image of exactly 32 bytes", cramfs, InstallFileKind::Image},
        // A backup header with a cramfs signature behind it is still an image.
        {"both", QByteArray("TUNERKEEPER MBKP") + "Compressed ROMFS", InstallFileKind::Image},
        {"image backup", QByteArray("TUNERKEEPER MBKP") + QByteArray(36, '\0'), InstallFileKind::ImageBackup},
        {"flash backup", QByteArray("TUNERKEEPER FBKP") + QByteArray(36, '\0'), InstallFileKind::FlashBackup},
        {"signature up to a zero byte", QByteArray("TUNERKEEPER FBK") + '\0' + QByteArray(36, '\0'),
         InstallFileKind::Other},
        {"other letter case", QByteArray(16, '\0') + "compressed romfs", InstallFileKind::Other},
        {"shorter than 32 bytes", cramfs.left(31), InstallFileKind::Other},
        {"empty", QByteArray(), InstallFileKind::Other},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.label));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(classifyInstallFile(path), c.kind) << c.label;
    }
    EXPECT_EQ(classifyInstallFile(dir.filePath("missing")), InstallFileKind::Other);
    EXPECT_EQ(classifyInstallFile(dir.path()), InstallFileKind::Other);
    // Opening a pipe for reading normally blocks until something opens it for writing, so a plain
    // open in classifyInstallFile would hang this test instead of failing it.
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(classifyInstallFile(fifo), InstallFileKind::Other);  // returns, does not wait for a writer
}

TEST(InstallRules, RoomNeedsTheThresholdAndTheUploads)
{
    struct Case {
        QString freeKb;
        qint64 uploadBytes;
        bool room;
    };
    // Two conditions must hold: at least 20000 KB free, and free KB times 1024 not below the
    // upload size. 20000 KB are 20480000 bytes, which just fit, and one byte more does not.
    // 3000000 KB are 3072000000 bytes, more than a signed 32-bit number holds, so the product
    // needs 64 bits. Text that is no number means no room.
    const Case cases[] = {
        {"20000", 1000, true},
        {"19999", 1000, false},
        {"20000", 20000LL * 1024, true},
        {"20000", 20000LL * 1024 + 1, false},
        {"3000000", 300LL * 1024 * 1024, true},
        {" 25000\r", 1000, true},
        {"", 0, false},
        {"full", 0, false},
        {"-5", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roomForInstall(c.freeKb, c.uploadBytes), c.room) << c.freeKb.toStdString() << " " << c.uploadBytes;
}

TEST(InstallRules, CommandPercentAndDefaultPosition)
{
    EXPECT_EQ(unCommand("/hdd", "My-Image"), QStringLiteral("/hdd/un 'tkboot/My-Image' /hdd"));
    // The folder tkboot/ lies inside the quotes with the name, so the quote in the name splits one
    // word and does not end it.
    EXPECT_EQ(unCommand("/mnt/usb", "a'b"), QStringLiteral("/mnt/usb/un 'tkboot/a'\\''b' /mnt/usb"));
    EXPECT_EQ(shownInstallPercent(0), 0);
    EXPECT_EQ(shownInstallPercent(100), 100);
    EXPECT_EQ(shownInstallPercent(117), 100);
    const QStringList images = {"stick", "Alpha", "beta"};
    // Letter case is ignored and positions count from 1: "alpha" matches the entry at index 1 and
    // gives 2.
    EXPECT_EQ(bootIndexOf(images, "alpha"), 2);
    EXPECT_EQ(bootIndexOf(images, "beta"), 3);
    // An unknown name gives 0, the flash position, whereas a scan through addListedImages reports
    // -1 for a default it cannot find.
    EXPECT_EQ(bootIndexOf(images, "gone"), 0);
}

} // namespace
} // namespace tk::multiboot
