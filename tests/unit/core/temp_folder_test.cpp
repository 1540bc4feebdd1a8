#include "core/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tk;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(TempFolderTest, LivesInTheSystemFolderUnderTheUsersOwnName)
{
    const QString path = privateTempDir(QStringLiteral("/tmp/"));
    EXPECT_TRUE(path.startsWith(QStringLiteral("/tmp/tktmp-"))) << path.toStdString();
    EXPECT_GT(path.size(), int(QStringLiteral("/tmp/tktmp-").size()));
}

TEST(TempFolderTest, IsCreatedForTheUserAlone)
{
    QTemporaryDir sys;
    const QString path = privateTempDir(sys.path());
    QString why;
    ASSERT_TRUE(makeTempFolder(path, &why)) << why.toStdString();
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(makeTempFolder(path, &why)) << "an existing private folder is used again";
}

TEST(TempFolderTest, WipeDeletesFilesAndKeepsSubfoldersSilently)
{
    QTemporaryDir sys;
    const QString path = privateTempDir(sys.path());
    ASSERT_TRUE(makeTempFolder(path, nullptr));
    touch(path + QStringLiteral("/jimg"));
    touch(path + QStringLiteral("/.hidden"));
    ASSERT_TRUE(QDir(path).mkdir(QStringLiteral("sub")));
    touch(path + QStringLiteral("/sub/inner"));
    wipeTempFolder(path);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("/jimg")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("/.hidden")));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/sub/inner")));
    EXPECT_TRUE(QFileInfo(path).isDir());

    QDir(path + QStringLiteral("/sub")).removeRecursively();
    wipeTempFolder(path);
    EXPECT_FALSE(QFileInfo::exists(path)) << "an emptied folder goes too";
    wipeTempFolder(path); // missing: nothing happens
}

TEST(TempFolderTest, NeverFollowsALink)
{
    QTemporaryDir sys;
    QTemporaryDir outside;
    touch(outside.filePath(QStringLiteral("precious")));
    const QString path = privateTempDir(sys.path());

    // The folder itself is a link somebody planted: it is neither used nor wiped.
    ASSERT_TRUE(QFile::link(outside.path(), path));
    QString why;
    EXPECT_FALSE(makeTempFolder(path, &why));
    wipeTempFolder(path);
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("precious"))));
    ASSERT_TRUE(QFile::remove(path));

    // A link inside the folder is removed as a link; what it points to stays.
    ASSERT_TRUE(makeTempFolder(path, nullptr));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("precious")), path + QStringLiteral("/file-link")));
    ASSERT_TRUE(QFile::link(outside.path(), path + QStringLiteral("/folder-link")));
    wipeTempFolder(path);
    EXPECT_FALSE(QFileInfo(path + QStringLiteral("/file-link")).isSymLink());
    EXPECT_FALSE(QFileInfo(path + QStringLiteral("/folder-link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("precious"))));
}

} // namespace
