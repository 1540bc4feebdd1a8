// What the flash page makes of a dropped file, the TV message's file name, the time taken,
// and the checks that keep a damaged backup out of the flash.
#include "flash/file_classification.h"
#include "flash/flash_backup.h"
#include "flash/image_flash.h"
#include "flash/restore_checks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tk {
namespace {

// Gives the 32-byte start of an image: 16 filler bytes, then 16 signature bytes at offset 16. The
// length is passed explicitly, so `signature` must hold at least 16 readable bytes.
QByteArray cramfsHead(const char* signature = kCramfsSignature)
{
    QByteArray head(16, '\x45');
    head += QByteArray(signature, 16);
    return head;
}

// Fills up with 0xff to exactly `size` bytes. `size` must not be below the length of `bytes`, as
// the fill count would turn negative.
QByteArray padded(QByteArray bytes, qint64 size)
{
    bytes.append(QByteArray(size - bytes.size(), '\xff'));
    return bytes;
}

// A failed ASSERT returns from this helper only, so the calling test goes on. The file is closed
// when `f` goes out of scope, so a check right after the call reads all the bytes.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(FlashFileKind, ToldByContentAlone)
{
    QTemporaryDir dir;
    const QByteArray lowerBackup = QByteArray("tunerkeeper fbkp") + QByteArray(36, '\0');
    // The first eleven bytes still match the signature. A comparison that treated it as a C string
    // would end at the NUL and could accept the file.
    QByteArray nulInside = QByteArray(kFlashBackupSignature, 16);
    nulInside[11] = '\0';
    struct Case {
        const char* name;
        QByteArray bytes;
        FlashFileKind kind;
    };
    // The names are only labels: `image.bin` is an image although it is no `.img`. The size limit
    // is inclusive, so `kMaxFlashImageSize` bytes pass and one more gives ImageTooLarge.
    // `short.img` has 31 bytes and so lacks the last byte of the signature.
    const Case cases[] = {
        {"image.bin", padded(cramfsHead(), 4096), FlashFileKind::Image},
        {"exact.img", padded(cramfsHead(), kMaxFlashImageSize), FlashFileKind::Image},
        {"one more.img", padded(cramfsHead(), kMaxFlashImageSize + 1), FlashFileKind::ImageTooLarge},
        {"lower.img", padded(cramfsHead("compressed romfs"), 4096), FlashFileKind::NotValid},
        {"plain.img", QByteArray(4096, 'x'), FlashFileKind::NotValid},
        {"flash.tkz", QByteArray(kFlashBackupSignature) + QByteArray(36, '\0'), FlashFileKind::FlashBackup},
        {"image.tkz", QByteArray(kImageBackupSignature) + QByteArray(36, '\0'), FlashFileKind::ImageBackup},
        {"lower.tkz", lowerBackup, FlashFileKind::NotValid},
        {"nul.tkz", nulInside + QByteArray(36, '\0'), FlashFileKind::NotValid},
        {"short.img", cramfsHead().left(31), FlashFileKind::NotValid},
        {"empty", QByteArray(), FlashFileKind::NotValid},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        write(path, c.bytes);
        EXPECT_EQ(classifyFlashFile(path), c.kind) << c.name;
    }

    EXPECT_EQ(classifyFlashFile(dir.filePath(QStringLiteral("missing.img"))), FlashFileKind::NotValid);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.img")));
    EXPECT_EQ(classifyFlashFile(dir.filePath(QStringLiteral("folder.img"))), FlashFileKind::NotValid);
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
    // does here. A classifier that simply opened the path would hang the test instead of failing
    // it.
    const QString fifo = dir.filePath(QStringLiteral("pipe.img"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(classifyFlashFile(fifo), FlashFileKind::NotValid) << "a pipe must not hold the program";
}

TEST(TvMessage, FileNameIsPercentEncodedOutsideTheUnreservedSet)
{
    EXPECT_EQ(percentEncodedName(QStringLiteral("My image_v1.2~b-3.img")), QStringLiteral("My%20image_v1.2~b-3.img"));
    // These characters have a meaning of their own in a URL or in quoted text, the percent sign
    // included, so each must be escaped once.
    EXPECT_EQ(percentEncodedName(QStringLiteral("a&b=c?d#e%f'g\"h.img")),
              QStringLiteral("a%26b%3Dc%3Fd%23e%25f%27g%22h.img"));
    // The name is encoded as UTF-8 first: é becomes the two bytes C3 A9, each with its own escape
    // in upper-case hex.
    EXPECT_EQ(percentEncodedName(QStringLiteral("é.img")), QStringLiteral("%C3%A9.img"));
}

TEST(TimeTaken, MinutesAndSeconds)
{
    // Returns the text number itself, so the expected strings show which language texts are used
    // and in what order.
    const auto text = [](int n) { return QStringLiteral("T%1").arg(n); };
    // 125 seconds are 2 * 60 + 5, hence 2 and 5. Zero minutes are still written out.
    EXPECT_EQ(timeTakenText(125, text), QStringLiteral("T37 2 T38 5 T39"));
    EXPECT_EQ(timeTakenText(0, text), QStringLiteral("T37 0 T38 0 T39"));
}

TEST(RestoreChecks, OnlyWholeDumpsOfAnUndamagedBackupMayBeRestored)
{
    QTemporaryDir dir;
    // Sets up the folder for one case. A negative size leaves the dump out, while 0 writes an
    // empty file, which has a reason of its own. The old dumps go first, or "no jimg" would find
    // the one from the case before.
    const auto dumps = [&](qint64 jimg, qint64 cimg) {
        QFile::remove(dir.filePath(QStringLiteral("jimg")));
        QFile::remove(dir.filePath(QStringLiteral("cimg")));
        if (jimg >= 0)
            write(dir.filePath(QStringLiteral("jimg")), QByteArray(jimg, 'j'));
        if (cimg >= 0)
            write(dir.filePath(QStringLiteral("cimg")), QByteArray(cimg, 'c'));
    };
    const UnpackOutcome clean{true, false, {}};
    struct Case {
        const char* name;
        UnpackOutcome outcome;
        qint64 jimg, cimg;
        const char* why;  // empty: may be restored
    };
    // When the backup was not read to its end and a problem was reported too, the unfinished read
    // is the reason given.
    const Case cases[] = {
        {"whole", clean, kJffsDumpSize, kRootDumpSize, ""},
        {"read error", {false, true, {}}, kJffsDumpSize, kRootDumpSize, "it could not be read to its end"},
        {"reader reported a problem", {true, true, {}}, kJffsDumpSize, kRootDumpSize, "it is damaged"},
        {"no jimg", clean, -1, kRootDumpSize, "it holds no jimg"},
        {"no cimg", clean, kJffsDumpSize, -1, "it holds no cimg"},
        {"empty cimg", clean, kJffsDumpSize, 0, "its cimg is empty"},
        {"empty jimg", clean, 0, kRootDumpSize, "its jimg is empty"},
        // Partitions of other sizes: whether a dump fits the box's own partition is checked elsewhere.
        {"smaller partitions", clean, 0x20000, kRootDumpSize - 0x10000, ""},
        {"larger partitions", clean, 0x200000, 0x7E0000, ""},
    };
    for (const Case& c : cases) {
        dumps(c.jimg, c.cimg);
        EXPECT_EQ(whyDumpsCannotBeRestored(c.outcome, dir.path()), QString::fromUtf8(c.why)) << c.name;
    }
}

} // namespace
} // namespace tk
