// A flash backup is measured against the box it goes to before anything is uploaded: dumps
// that do not fit the box's partitions, and dump entries that are no plain files, are refused
// with the flash untouched; the room in the box's /tmp is what the restore really needs at
// once, and a /tmp whose df tells no size does not stop it.
#include "flash_page_e2e.h"

#include "archive/zip_format.h"

#include <QFile>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using namespace tk::archive;

struct Entry {
    const char* name;
    QByteArray bytes;
    bool symbolicLink = false;  // written as Info-ZIP writes a link: Unix mode 0120777
};

template <std::size_t N>
void append(QByteArray& out, const std::array<std::uint8_t, N>& record)
{
    out.append(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(N));
}

// A flash backup of stored entries with consistent sizes and CRCs.
void writeFlashBackup(const QString& path, const std::vector<Entry>& entries)
{
    ArcHeader header;
    std::memcpy(header.Signature.data(), kFlashBackupSignature, header.Signature.size());
    QByteArray out, directory;
    append(out, header.encode());
    const DosDateTime now = toDosDateTime(std::time(nullptr));
    for (const Entry& e : entries) {
        EntryFields fields;
        fields.time = now.time;
        fields.date = now.date;
        fields.crc32 = crc32Update(0, reinterpret_cast<const std::uint8_t*>(e.bytes.constData()),
                                   static_cast<std::size_t>(e.bytes.size()));
        fields.compressedSize = fields.uncompressedSize = static_cast<std::uint32_t>(e.bytes.size());
        fields.nameLength = static_cast<std::uint16_t>(std::strlen(e.name));
        CentralRecord record;
        record.fields = fields;
        record.localHeaderOffset = static_cast<std::uint32_t>(out.size());
        if (e.symbolicLink) {
            record.versionMadeBy = static_cast<std::uint16_t>(0x0300 | kZipVersion);
            record.externalAttributes = 0120777u << 16;
        }
        append(out, LocalHeader{fields}.encode());
        out.append(e.name).append(e.bytes);
        append(directory, record.encode());
        directory.append(e.name);
    }
    EndRecord end;
    end.entries = static_cast<std::uint16_t>(entries.size());
    end.directorySize = static_cast<std::uint32_t>(directory.size());
    end.directoryOffset = static_cast<std::uint32_t>(out.size());
    out.append(directory);
    append(out, end.encode());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
        throw std::runtime_error("cannot write the backup");
}

// Dump bytes unlike anything the box holds.
QByteArray dump(qsizetype size, char seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 4096);
    return bytes;
}

constexpr qsizetype kJffs = 0x1C0000;
constexpr qsizetype kRoot = 0x600000;

class RestoreFitE2E : public FlashPageE2E {
protected:
    void SetUp() override
    {
        FlashPageE2E::SetUp();
        if (!ready())
            return;
        crafted = work.filePath(QStringLiteral("crafted.tkz"));
        jffs = dump(kJffs, 'j');
        root = dump(kRoot, 'c');
    }

    // Nothing of the restore went into the box's /tmp since `since`.
    void expectNothingUploadedSince(std::size_t since)
    {
        const std::vector<tk::TmpSnapshot> history = box->tmpHistory();
        for (auto snapshot = history.begin() + static_cast<std::ptrdiff_t>(since); snapshot != history.end(); ++snapshot)
            for (const char* uploaded : {"re", "rb", "jimg", "cimg", "goc"})
                EXPECT_EQ(std::count(snapshot->names.begin(), snapshot->names.end(), uploaded), 0) << uploaded;
    }

    void expectFinished()
    {
        ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
        ASSERT_EQ(people.asked.size(), 2);
        EXPECT_EQ(people.asked[1].message, restoredMessage());
        EXPECT_TRUE(partition(1) == jffs);
        EXPECT_TRUE(partition(0) == root);
        EXPECT_TRUE(form().PageControl1->isEnabled());
    }

    // Fills the box's /tmp until `bytes` are left free in it.
    void leaveInTmp(qint64 bytes)
    {
        const QStringList lines = QString::fromStdString(box->run("df /tmp").output).trimmed().split('\n');
        const QStringList fields = lines.last().split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(fields.size(), 6) << lines.join('\n').toStdString();
        const qint64 fillKb = fields.at(fields.size() - 3).toLongLong() - bytes / 1024;
        ASSERT_GT(fillKb, 0);
        ASSERT_EQ(box->run("dd if=/dev/zero of=/tmp/filler bs=1024 count=" + std::to_string(fillKb) + " 2>/dev/null")
                      .status,
                  0);
    }

    QString crafted;
    QByteArray jffs, root;
};

TEST_F(RestoreFitE2E, DumpsThatDoNotFitTheBoxArePassedOverBeforeAnythingIsUploaded)
{
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        QString why;
    } cases[] = {
        {"jimg one byte short", {{"jimg", jffs.left(kJffs - 1)}, {"cimg", root}},
         QStringLiteral("its jimg holds 1835007 bytes, not a whole number of the box's erase blocks of 131072 bytes")},
        {"jimg a symbolic link", {{"jimg", "/home/someone/backups/jffs2-dump.bin", true}, {"cimg", root}},
         QStringLiteral("its jimg is a symbolic link, not a plain file")},
        {"cimg one byte too long", {{"jimg", jffs}, {"cimg", root + 'x'}},
         QStringLiteral("its cimg holds 6291457 bytes, more than the box's root partition of 6291456 bytes")},
    };
    const QByteArray jffsBefore = partition(1), rootBefore = partition(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFlashBackup(crafted, c.entries);
        const std::size_t since = box->tmpHistory().size();
        dropAndConfirm(crafted);
        ASSERT_EQ(people.told.size(), 1);
        EXPECT_EQ(people.told[0].text, QStringLiteral("The backup file \"crafted.tkz\" cannot be restored: ") + c.why
                                           + QStringLiteral(".\rNothing has been written to the box."));
        EXPECT_EQ(people.asked.size(), 1);
        EXPECT_TRUE(partition(1) == jffsBefore);
        EXPECT_TRUE(partition(0) == rootBefore);
        expectNothingUploadedSince(since);
        EXPECT_TRUE(form().PageControl1->isEnabled());
    }
}

// Without a partition table the restore goes on as before, re judging the sizes, and says so.
TEST_F(RestoreFitE2E, ABoxWithoutAPartitionTableIsRestoredAndTheUserIsToldSo)
{
    ASSERT_EQ(box->run("echo none > /etc/tksim/proc_mtd").status, 0);
    writeFlashBackup(crafted, {{"jimg", jffs}, {"cimg", root}});
    dropAndConfirm(crafted);
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_EQ(people.asked[1].message,
              restoredMessage()
                  + QStringLiteral("\rThe box's partition table (/proc/mtd) could not be read, so only the restorer "
                                   "compared the dumps with the partitions."));
    EXPECT_TRUE(partition(1) == jffs);
    EXPECT_TRUE(partition(0) == root);
}

// The box never holds both dumps: room for the larger one with re, rb and the go-on signal
// (a copy of re) is enough; dumps an earlier restore left behind are removed first and their
// room counts; a /tmp whose df tells no size (a ramfs) is not checked.
TEST_F(RestoreFitE2E, RoomInTmpIsWhatTheRestoreNeedsAtOnce)
{
    writeFlashBackup(crafted, {{"jimg", jffs}, {"cimg", root}});
    const qint64 re = QFile(QStringLiteral(":/box/RE")).size(), rb = QFile(QStringLiteral(":/box/RB")).size();
    ASSERT_GT(re, 0);
    const qint64 atOnce = kRoot + re + rb + re, both = kJffs + kRoot + re + rb;
    ASSERT_LT(atOnce, both);
    struct Case {
        const char* name;
        std::string leftover;  // made before /tmp is filled
        qint64 leave;          // bytes left free in /tmp
        std::string dfSwitch;
    } cases[] = {
        {"room for the larger dump, not for both", "", (atOnce + both) / 2, ""},
        {"dumps left by an earlier restore",
         "dd if=/dev/zero of=/tmp/jimg bs=65536 count=28 2>/dev/null && dd if=/dev/zero of=/tmp/cimg bs=65536 "
         "count=96 2>/dev/null",
         atOnce / 2, ""},
        {"df gives no line for /tmp", "", -1, "none"},
        {"df gives zeros for /tmp", "", -1, "zeros"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(box->run("dd if=/dev/zero of=/dev/mtd/1 bs=65536 count=8 conv=notrunc 2>/dev/null").status, 0);
        if (!c.leftover.empty()) {
            ASSERT_EQ(box->run(c.leftover).status, 0);
        }
        if (c.leave >= 0)
            leaveInTmp(c.leave);
        if (!c.dfSwitch.empty()) {
            ASSERT_EQ(box->run("echo " + c.dfSwitch + " > /etc/tksim/tmp_df").status, 0);
        }
        dropAndConfirm(crafted);
        expectFinished();
        ASSERT_EQ(box->run("rm -f /tmp/filler /etc/tksim/tmp_df").status, 0);
    }
}

} // namespace
