// A flash backup on a box whose FTP server closes control connections that were idle for two
// seconds, with a flash slow enough that the session made before bk started is gone when the
// first dump is fetched: the program logs in to FTP again and the backup comes out whole.
#include "flash_page_e2e.h"

#include <QFile>
#include <QStackedWidget>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class IdleFtpBackupE2E : public FlashPageE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options o = slowBox(300);
        o.ftpIdleSeconds = 2;
        return o;
    }
};

TEST_F(IdleFtpBackupE2E, TheBackupLogsInToFtpAgainAndComesOutWhole)
{
    const QString backup = work.filePath(QStringLiteral("idle.tkz"));
    people.choices = QStringList{backup};
    program->pressBackup();
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_EQ(people.asked[0].message, text(188));
    EXPECT_TRUE(unzipEntry(backup, QStringLiteral("jimg"))
                == fileBytes(QString::fromStdString(box->path("/dev/mtd/1").string())));
    EXPECT_TRUE(unzipEntry(backup, QStringLiteral("cimg"))
                == fileBytes(QString::fromStdString(box->path("/dev/mtd/0").string())));
    for (const char* name : {"/tmp/jimg", "/tmp/cimg", "/tmp/goc", "/tmp/bk"})
        EXPECT_FALSE(std::filesystem::exists(box->path(name))) << name;
    EXPECT_TRUE(form().PageControl1->isEnabled());
}

} // namespace
