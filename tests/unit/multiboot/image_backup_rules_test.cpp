#include "multiboot/image_backup_rules.h"

#include "core/box_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace tk::multiboot {
namespace {

TEST(ImageBackupRules, TarGoesToTheDeviceWithMoreRoomAndToTheDiskOnATie)
{
    // A device with 0 KB free still counts as present, so {0, -1} picks the stick, whereas -1 on
    // both gives an empty path. Equal values go to /hdd.
    struct Case {
        long usb, hdd;
        const char* device;
    };
    const Case cases[] = {
        {-1, -1, ""},      {100, -1, "/mnt/usb"}, {-1, 5, "/hdd"},       {100, 100, "/hdd"},
        {101, 100, "/mnt/usb"}, {0, -1, "/mnt/usb"}, {0, 0, "/hdd"}, {5, 6, "/hdd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TarDevice(c.usb, c.hdd), QLatin1String(c.device)) << c.usb << " " << c.hdd;
}

TEST(ImageBackupRules, TarPercentage)
{
    // With 1 of 3 lines seen the result is 34: the 2 outstanding lines make 200 / 3, cut to 66,
    // and 100 - 66 is 34. At kMax, multiplying by 100 would not fit 32 bits, so those rows need
    // wider arithmetic.
    struct Case {
        int32_t expected, seen;
        std::optional<int> percent;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {0, 5, std::nullopt},  // a folder of 150 listed lines or fewer: no bar
        {-3, 0, std::nullopt},
        {100, 0, 0},
        {100, 50, 50},
        {3, 1, 34},            // the division rounds toward zero
        {100, 100, 100},
        {100, 150, 100},       // more lines than expected
        {kMax, 0, 0},          // no overflow
        {kMax, kMax, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarPercent(c.expected, c.seen), c.percent) << c.expected << " " << c.seen;
}

// Lays out the 52 header bytes by hand: 16 for the signature, zero-filled or cut, 32 for the name
// and 4 for the size, lowest byte first. A size of 2048 becomes 00 08 00 00.
QByteArray headerOf(const QByteArray& signature, const std::array<std::uint8_t, 32>& name, std::int32_t size)
{
    QByteArray h = signature.leftJustified(16, '\0', true);
    h.append(reinterpret_cast<const char*>(name.data()), 32);
    // Shifting the unsigned form makes -1 come out as four ff bytes, without depending on how a
    // negative number is shifted.
    const auto u = static_cast<std::uint32_t>(size);
    for (int i = 0; i < 4; ++i)
        h.append(static_cast<char>(u >> (8 * i) & 0xff));
    return h;
}

TEST(ImageBackupRules, HeaderNameAndSizeFieldsRoundTrip)
{
    struct Case {
        QString name;
        qint64 reported;
        QString stored;
        std::int32_t size;
    };
    const QString thirtyOne(31, u'n');
    const Case cases[] = {
        {"alpha", 123456, "alpha", 123456},
        {thirtyOne, 0, thirtyOne, 0},
        {thirtyOne + "xyz", 1, thirtyOne, 1},                          // cut to 31 characters
        {QString(30, u'a') + QStringLiteral("\u00e9b"), 7, QString(30, u'a'), 7}, // never half a character
        {"no-size", -1, "no-size", -1},                                // the server reported none
        {"huge", qint64(1) << 31, "huge", -1},
        // A folder named in Windows-1252: its bytes are stored, cut after 31 of them.
        {fromBoxBytes(QByteArray(30, 'a') + "\xe9\xe9"), 7, QString(30, u'a') + QStringLiteral("\u00e9"), 7},
    };
    for (const Case& c : cases) {
        const auto field = imageNameField(c.name);
        EXPECT_EQ(field[31], 0) << c.name.toStdString();
        const auto header = parseImageBackupHeader(headerOf(kImageBackupSignature, field, imageSizeField(c.reported)));
        ASSERT_TRUE(header) << c.name.toStdString();
        EXPECT_EQ(header->name, c.stored);
        EXPECT_EQ(header->size, c.size);
    }
}

TEST(ImageBackupRules, HeaderParsing)
{
    std::array<std::uint8_t, 32> full{};
    full.fill('z'); // no zero byte: all 32 taken
    const auto whole = parseImageBackupHeader(headerOf(kImageBackupSignature, full, 2048).append("ZIP data"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->name, QString(32, u'z'));
    EXPECT_EQ(sizeKbOf(whole->size), 2);

    // Older tools stored names in Windows-1252.
    const std::pair<QByteArray, QString> older[] = {
        {"\xd6sterreich", QString::fromUtf8("\xc3\x96sterreich")},
        {"\x80uro", QString::fromUtf8("\xe2\x82\xacuro")},
        {"\xc3\x96sterreich", QString::fromUtf8("\xc3\x96sterreich")},
    };
    for (const auto& [stored, name] : older) {
        std::array<std::uint8_t, 32> field{};
        std::copy(stored.begin(), stored.end(), field.begin());
        const auto header = parseImageBackupHeader(headerOf(kImageBackupSignature, field, 5));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->name, name) << stored.toHex().constData();
    }

    const QByteArray good = headerOf(kImageBackupSignature, imageNameField("x"), 5);
    EXPECT_FALSE(parseImageBackupHeader(good.left(51)));
    EXPECT_FALSE(parseImageBackupHeader(headerOf("TUNERKEEPER FBKP", imageNameField("x"), 5)));
    EXPECT_FALSE(parseImageBackupHeader(QByteArray()));

    const std::pair<std::int32_t, int> kb[] = {{-1, 0}, {0, 0}, {1023, 0}, {1024, 1}, {2047, 1}, {1 << 30, 1 << 20}};
    for (auto [bytes, sizeKb] : kb)
        EXPECT_EQ(sizeKbOf(bytes), sizeKb) << bytes;
}

TEST(ImageBackupRules, SpaceDecisions)
{
    // False in the first argument gives -1 whatever the text says. With true, text that holds no
    // number counts as 0 KB free, which is a present but full device.
    EXPECT_EQ(freeKbOf(false, "123"), -1);
    EXPECT_EQ(freeKbOf(true, " 42 "), 42);
    EXPECT_EQ(freeKbOf(true, ""), 0);
    EXPECT_EQ(freeKbOf(true, "x"), 0);

    // An exact fit passes, and it is enough that one of the two devices has the room: 100 does not
    // fit into 50 but does into 100.
    EXPECT_TRUE(backupFits(100, 50, 100));
    EXPECT_FALSE(backupFits(101, 50, 100));
    EXPECT_TRUE(backupFits(0, -1, 0));

    struct Case {
        const char* device;
        int sizeKb;
        long usb, hdd;
        RestoreRoom room;
    };
    // The chosen device has to hold the image even if the other has plenty of space: 100 KB for a
    // stick with 50 free fails despite 200 on the disk. Likewise 130 KB does not fit a disk with
    // 120, although the stick has 150.
    const Case cases[] = {
        {"/mnt/usb", 100, 100, -1, RestoreRoom::Fits},       // image and tar on one stick: compared once
        {"/mnt/usb", 101, 100, -1, RestoreRoom::ChosenDeviceFull},
        {"/mnt/usb", 100, 50, 200, RestoreRoom::ChosenDeviceFull},
        {"/hdd", 100, 50, 200, RestoreRoom::Fits},
        {"/hdd", 130, 150, 120, RestoreRoom::ChosenDeviceFull},
        {"/hdd", 0, 0, 0, RestoreRoom::Fits},                // no size known: every check passes
    };
    for (const Case& c : cases)
        EXPECT_EQ(restoreRoom(c.device, c.sizeKb, c.usb, c.hdd), c.room) << c.device << " " << c.sizeKb;
}

} // namespace
} // namespace tk::multiboot
