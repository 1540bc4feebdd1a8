// FtpClient on its own against the simulated receiver: many transfers on one
// session, and a local disk that fills up during a download.

#include "fakebox/fakebox.h"
#include "connection/ftp_client.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/mount.h>

namespace {

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 31 + seed);
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string boxFile(const tk::FakeBox& box, const std::string& boxPath)
{
    std::ifstream in(box.path(boxPath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void connect(tk::FtpClient& ftp, const tk::FakeBox& box)
{
    ftp.connectToHost(QString::fromStdString(box.address()),
                      QString::fromStdString(box.options().user),
                      QString::fromStdString(box.options().password));
}

// A small file system of its own for a folder, to fill it up.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const char* size) : m_folder(folder.toLocal8Bit())
    {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Uploads and downloads in a row, relative to the folder changed to at the
// start: every file arrives whole, and it is all one session.
TEST(FtpClientE2E, TransfersInARowStayOnOneSession)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    QTemporaryDir work;
    tk::FtpClient ftp;
    connect(ftp, *box);
    ftp.changeDir("/tmp");

    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const QByteArray content = pattern(1000 + i * 70000, i);
        const QString up = work.filePath(QStringLiteral("up%1").arg(i));
        const QString back = work.filePath(QStringLiteral("back%1").arg(i));
        QFile out(up);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        const QString name = QStringLiteral("f%1").arg(i);
        ftp.put(up, name);
        ASSERT_EQ(boxFile(*box, "/tmp/" + name.toStdString()), content.toStdString());
        ftp.get(name, back);
        ASSERT_EQ(readAll(back), content);
    }
    EXPECT_EQ(ftp.currentDir(), "/tmp");
    EXPECT_TRUE(ftp.isConnected());
}

TEST(FtpClientE2E, FullLocalDiskGivesTheSystemsReasonAndLeavesNoFile)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    ASSERT_EQ(box->run("dd if=/dev/mtd/0 of=/tmp/big bs=65536 count=16 2>/dev/null").status, 0);
    QTemporaryDir work;
    const QString small = work.filePath(QStringLiteral("small"));
    SmallDisk disk(small, "256k");
    ASSERT_TRUE(disk.mounted());

    tk::FtpClient ftp;
    connect(ftp, *box);
    const QString local = small + QStringLiteral("/big");
    try {
        ftp.get("/tmp/big", local);
        FAIL() << "a download of 1 MiB onto a disk of 256 KiB succeeded";
    } catch (const tk::FtpError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
        EXPECT_NE(text.find("'/tmp/big'"), std::string::npos) << text;
    }
    EXPECT_FALSE(QFile::exists(local));

    // The client goes on: on the same session, or after a new login when the
    // abort cost the session.
    if (!ftp.isConnected())
        connect(ftp, *box);
    const QString elsewhere = work.filePath(QStringLiteral("big"));
    ftp.get("/tmp/big", elsewhere);
    EXPECT_EQ(readAll(elsewhere).toStdString(), boxFile(*box, "/tmp/big"));
}

} // namespace
