#include "core/password_vault.h"
#include "core/recent_images.h"
#include "core/settings_file.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tk;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PasswordVault vault{dir.filePath(QStringLiteral("config/tunerkeeper/password.key"))};

    SettingsValues defaults() const
    {
        SettingsValues d;
        d.user = QStringLiteral("root");
        d.password = QStringLiteral("quilpane");
        d.address = QStringLiteral("192.168.0.12");
        return d;
    }

    static QList<QByteArray> lines(const QByteArray& bytes)
    {
        QList<QByteArray> out = bytes.split('\n');
        out.removeLast(); // after the final line end
        return out;
    }
};

TEST_F(SettingsFileTest, WritesTheFileLineByLineAndReadsItBack)
{
    SettingsValues v = defaults();
    v.language = 2;
    v.password = QStringLiteral("s3cret");
    v.settingsFolder = QStringLiteral("/home/u/sets");
    v.lastImageDir = QStringLiteral("/home/u/img/");
    RecentImages recent;
    for (const char* p : {"/i/A.img", "/i/B.img", "/i/C.img"})
        recent.add(QLatin1String(p));
    ASSERT_EQ(recent.newestFirst(), (QStringList{"/i/C.img", "/i/B.img", "/i/A.img"}));
    v.recentOldestFirst = recent.oldestFirst();

    const QByteArray bytes = writeSettingsFile(v, vault.protect(v.password));
    const auto l = lines(bytes);
    ASSERT_EQ(l.size(), 18);
    for (const QByteArray& line : l)
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
    EXPECT_EQ(l[0], "# THIS FILE IS GENERATED AUTOMATICALLY\r");
    EXPECT_EQ(l[1], "# PLEASE DON'T EDIT IT!!!\r");
    EXPECT_EQ(l[2], "\r");
    EXPECT_EQ(l[3], "4.5b dishmend\r");
    EXPECT_EQ(l[4], "2\r");
    EXPECT_EQ(l[5], "root\r");
    EXPECT_FALSE(l[6].contains("s3cret"));
    EXPECT_TRUE(l[6].startsWith(PasswordVault::kPrefix));
    EXPECT_EQ(l[12], "3\r");
    EXPECT_EQ(l[13], "/i/A.img\r");
    EXPECT_EQ(l[14], "/i/B.img\r");
    EXPECT_EQ(l[15], "/i/C.img\r");
    EXPECT_EQ(l[16], "\r");
    EXPECT_EQ(l[17], "## EOF\r");

    const SettingsRead back = readSettingsFile(bytes, defaults(), vault);
    EXPECT_TRUE(back.current);
    EXPECT_EQ(back.values.language, 2);
    EXPECT_EQ(back.values.password, QStringLiteral("s3cret"));
    EXPECT_EQ(back.values.settingsFolder, QStringLiteral("/home/u/sets"));
    EXPECT_EQ(back.values.lastImageDir, QStringLiteral("/home/u/img/"));
    RecentImages reread;
    for (const QString& p : back.values.recentOldestFirst)
        reread.add(p);
    EXPECT_EQ(reread.newestFirst(), recent.newestFirst());
}

TEST_F(SettingsFileTest, PlainPasswordLineIsTakenAsThePassword)
{
    const QByteArray bytes = "#\r\n#\r\n\r\n4.5b dishmend\r\n0\r\nadmin\r\nplainpw\r\n10.0.0.2\r\n\r\n\r\n\r\n\r\n0\r\n\r\n## EOF\r\n";
    const SettingsRead r = readSettingsFile(bytes, defaults(), vault);
    EXPECT_EQ(r.values.password, QStringLiteral("plainpw"));
    EXPECT_EQ(r.values.user, QStringLiteral("admin"));
    EXPECT_EQ(r.values.address, QStringLiteral("10.0.0.2"));
}

TEST_F(SettingsFileTest, ProtectedLineThatDoesNotDecryptGivesAnEmptyPassword)
{
    const QString line = vault.protect(QStringLiteral("s3cret"));
    PasswordVault otherUser(dir.filePath(QStringLiteral("other.key")));
    otherUser.protect(QStringLiteral("x")); // makes a different key
    // One bit of the sealed bytes flipped (a changed base64 letter may touch only padding bits).
    const QString prefix = QString::fromLatin1(PasswordVault::kPrefix);
    ASSERT_TRUE(line.startsWith(prefix));
    QByteArray sealed = QByteArray::fromBase64(line.mid(prefix.size()).toLatin1());
    ASSERT_FALSE(sealed.isEmpty());
    sealed[sealed.size() / 2] = static_cast<char>(sealed[sealed.size() / 2] ^ 0x01);
    const QString tampered = prefix + QString::fromLatin1(sealed.toBase64());
    for (const auto& [v, l] : {std::pair{&otherUser, line}, std::pair{&vault, tampered},
                               std::pair{&vault, QString::fromLatin1(PasswordVault::kPrefix) + QStringLiteral("!!")}}) {
        const QByteArray bytes = "#\r\n#\r\n\r\n4.5b dishmend\r\n0\r\nroot\r\n" + l.toUtf8() + "\r\nbox\r\n";
        EXPECT_EQ(readSettingsFile(bytes, defaults(), *v).values.password, QString()) << l.toStdString();
    }
}

TEST_F(SettingsFileTest, KeyFileIsPrivateToTheUser)
{
    vault.protect(QStringLiteral("x"));
    const QFileInfo key(vault.keyFile());
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                   | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(SettingsFileTest, AnotherVersionLineKeepsEveryDefault)
{
    for (const char* version : {"4.5b dishmend ", "4.5a dishmend", ""}) {
        const QByteArray bytes = QByteArray("#\r\n#\r\n\r\n") + version + "\r\n3\r\nadmin\r\npw\r\nbox\r\n";
        const SettingsRead r = readSettingsFile(bytes, defaults(), vault);
        EXPECT_FALSE(r.current) << version;
        EXPECT_EQ(r.version, QLatin1String(version));
        EXPECT_EQ(r.values.user, QStringLiteral("root"));
        EXPECT_EQ(r.values.language, 0);
    }
}

TEST_F(SettingsFileTest, DamagedFileKeepsDefaultsForWhatCannotBeRead)
{
    struct Case {
        const char* name;
        QByteArray body;   // after the version line
        int language;
        QString user;
        QStringList recent;
    };
    const Case cases[] = {
        {"language not a number", "x\r\nadmin\r\npw\r\nbox\r\n\r\n\r\n\r\n\r\n1\r\n/a.img\r\n", 0, "admin", {"/a.img"}},
        {"count not a number", "1\r\nadmin\r\npw\r\nbox\r\n\r\n\r\n\r\n\r\nmany\r\n/a.img\r\n", 1, "admin", {}},
        {"shorter than its count", "1\r\nadmin\r\npw\r\nbox\r\n\r\n\r\n\r\n\r\n4\r\n/a.img\r\n/b.img\r\n\r\n## EOF\r\n", 1, "admin", {"/a.img", "/b.img"}},
        {"cut before its trailer", "1\r\nadmin\r\npw\r\nbox\r\n\r\n\r\n\r\n\r\n4\r\n/a.img\r\n/b.img", 1, "admin", {"/a.img", "/b.img"}},
        {"ends after the user", "1\r\nadmin", 1, "admin", {}},
        {"LF line ends only", "1\nadmin\npw\nbox\n\n\n\n\n1\n/a.img\n", 1, "admin", {"/a.img"}},
    };
    for (const Case& c : cases) {
        const SettingsRead r = readSettingsFile("#\r\n#\r\n\r\n4.5b dishmend\r\n" + c.body, defaults(), vault);
        EXPECT_TRUE(r.current) << c.name;
        EXPECT_EQ(r.values.language, c.language) << c.name;
        EXPECT_EQ(r.values.user, c.user) << c.name;
        EXPECT_EQ(r.values.recentOldestFirst, c.recent) << c.name;
    }
}

TEST(RecentImagesTest, KeepsFiveNewestWithoutDuplicatesInAnyCase)
{
    RecentImages r;
    for (int i = 1; i <= 5; ++i)
        r.add(QStringLiteral("/img/%1.img").arg(i));
    EXPECT_FALSE(r.add(QStringLiteral("/IMG/3.IMG")));
    EXPECT_EQ(r.newestFirst().at(2), QStringLiteral("/img/3.img"));
    EXPECT_TRUE(r.add(QStringLiteral("/img/6.img")));
    EXPECT_EQ(r.newestFirst(), (QStringList{"/img/6.img", "/img/5.img", "/img/4.img", "/img/3.img", "/img/2.img"}));
}

} // namespace
