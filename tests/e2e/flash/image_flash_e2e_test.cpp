// Flashing a firmware image from the flash page against the simulated receiver: dropped from
// the desktop or opened with the open button, the image ends up in the box's root partition,
// the box is told on its TV screen and restarted, and every way er can fail ends the flash
// with its reason instead of a hang, leaving nothing of its own in the box's /tmp.
#include "flash_page_e2e.h"

#include "box/flash_image_fixture.h"
#include "flash/flash_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class ImageFlashE2E : public FlashPageE2E {
protected:
    void SetUp() override
    {
        FlashPageE2E::SetUp();
        if (ready())
            image = makeCramfsImage(work.path(), QStringLiteral("my image.img"), 900);
    }

    // The tests read the index as 0 while the step is under way, 1 once it is done and 2 when it
    // failed. toInt also gives 0 for a step that lacks the property.
    int icon(TImage* step) { return step->property("imageIndex").toInt(); }

    // A label shows all of its text, not just its first letters.
    static void expectWholeText(const QLabel* label)
    {
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
    }

    void expectRootHoldsImage()
    {
        // The partition may be longer than the image, so just its first bytes are compared. An
        // empty image would match any partition, hence the size check before the comparison.
        const QByteArray written = rootPartition();
        const QByteArray bytes = fileBytes(image);
        ASSERT_GT(bytes.size(), 0);
        EXPECT_TRUE(written.left(bytes.size()) == bytes) << "the root partition does not hold the image";
    }

    // Flashed and told so; `questionsBetween` more questions came between the confirmation
    // and the closing message.
    void expectFlashed(int questionsBetween = 0)
    {
        ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
        ASSERT_EQ(people.asked.size(), 2 + questionsBetween);
        EXPECT_EQ(people.asked[0].message, text(26) + QStringLiteral(" \"my image.img\"?"));
        EXPECT_EQ(people.asked[0].kind, tk::Question::Confirmation);
        const QString timeTaken = form().LB_flash->text();
        EXPECT_TRUE(timeTaken.startsWith(text(37) + ' ')) << timeTaken.toStdString();
        expectWholeText(form().LB_flash);
        EXPECT_TRUE(timeTaken.endsWith(' ' + text(39)));
        EXPECT_EQ(people.asked.last().message,
                  text(40) + QStringLiteral(" \"my image.img\" ") + text(41) + QStringLiteral("\r\r") + timeTaken);
        expectRootHoldsImage();
        for (TImage* step : {form().IM_step0, form().IM_step2, form().IM_step3, form().IM_step4, form().IM_step5,
                             form().IM_step6})
            EXPECT_EQ(icon(step), 1) << step->objectName().toStdString();
        EXPECT_EQ(form().LBL_step_0B->text(), text(36) + ' ' + QString::fromStdString(box->address()));
        EXPECT_EQ(form().RecentFiles.newestFirst(), QStringList{image});
        EXPECT_EQ(form().LB_recent->item(0)->text(), QStringLiteral("my image.img"));
        EXPECT_TRUE(restartAskedForAtMessage) << "the flash was told finished before rb had run";
        EXPECT_TRUE(box->waitForEvent("restart", std::chrono::seconds(5))) << "rb did not restart the box";
        expectClosedDown();
    }

    void expectClosedDown()
    {
        EXPECT_TRUE(form().PageControl1->isEnabled());
        EXPECT_FALSE(program->connection().inOperation());
        EXPECT_FALSE(program->connection().state().FlashRunning);
        EXPECT_FALSE(program->connection().state().ShowTransfer);
        EXPECT_FALSE(form().flashtimer->isActive());
        // The blinking hides and shows this label, so stopping at the wrong moment would leave its
        // text unseen. isHidden looks at the label's own state and not its parents', so it also
        // holds while the window is closed.
        EXPECT_FALSE(form().LB_flash->isHidden()) << "the blinking stopped with the label hidden";
    }

    // The flash failed with `reason` in its message, followed by what it `left` in the flash,
    // and the failed icon on `step`.
    void expectFailed(const QString& reason, TImage* step, const QString& left = {})
    {
        ASSERT_EQ(people.told.size(), 1);
        EXPECT_TRUE(people.told[0].text.startsWith(text(30) + '\r')) << people.told[0].text.toStdString();
        EXPECT_TRUE(people.told[0].text.contains(reason)) << people.told[0].text.toStdString();
        EXPECT_TRUE(people.told[0].text.endsWith(left)) << people.told[0].text.toStdString();
        EXPECT_EQ(people.asked.size(), 1) << "no closing message after a failed flash";
        EXPECT_EQ(icon(step), 2);
        EXPECT_TRUE(form().LB_flash->text().isEmpty());
        expectClosedDown();
    }

    QByteArray rootPartition() { return fileBytes(QString::fromStdString(box->path("/dev/mtd/0").string())); }

    // Flashes the image, closing the window the first time the bar moves to a value for which
    // `when` holds.
    void flashClosingWhen(std::function<bool(int)> when)
    {
        // The watch is set before the drop because the drop returns when the flash is over.
        // Checking `closed` afterwards keeps a test from passing when the bar never met the
        // condition and nothing was closed.
        actWhenBarMoves(form().PBar_percento, std::move(when), [this] { form().close(); }, closed);
        dropAndConfirm(image);
        ASSERT_TRUE(closed);
    }

    void expectTmpClear()
    {
        for (const char* name : {"/tmp/er", "/tmp/rb", "/tmp/img"})
            EXPECT_FALSE(std::filesystem::exists(box->path(name))) << name;
    }

    QString image;
    bool closed = false;
    const QString nothingChanged = QStringLiteral("Nothing in the box's flash was changed.");
    const QString halfWritten = QStringLiteral("The root partition may be half written and the box may not start: "
                                               "leave it switched on and flash the image again at once.");
    const QString waitForRestart = QStringLiteral(" minutes; only if it has not restarted by then, flash the image "
                                                  "again.");
};

TEST_F(ImageFlashE2E, DroppedImageIsFlashedWithTvMessageStandbyAndRestart)
{
    // The tick adds the standby request, which has to come before the TV message: two requests in
    // that order and no third.
    form().StandByCheckBox->setChecked(true);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {image});
    expectFlashed();

    const std::vector<tk::WebRequest> web = box->webLog();
    ASSERT_EQ(web.size(), 2u);
    EXPECT_EQ(web[0].path, "/cgi-bin/admin");
    EXPECT_EQ(web[0].query, "command=standby");
    EXPECT_EQ(web[1].path, "/cgi-bin/xmessage");
    // The raw query is compared so that the encoding is tested too: the space in "my image.img"
    // and the four spaces before text 46 must each arrive as %20.
    EXPECT_EQ(web[1].rawQuery, "timeout=360&caption=Tunerkeeper%20Ovix&body=T-45%20my%20image.img.%20%20%20%20T-46");
    EXPECT_EQ(web[1].user, box->options().user);
}

// The standby request and the TV message carry the password as typed: "%" and "~" reach the
// web interface, which takes the login exactly as sent.
class ImageFlashPercentPasswordE2E : public ImageFlashE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options o;
        o.password = "q%u~il%41+pane";
        return o;
    }
};

TEST_F(ImageFlashPercentPasswordE2E, TheWebRequestsReachTheWebInterface)
{
    form().StandByCheckBox->setChecked(true);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {image});
    expectFlashed();
    const std::vector<tk::WebRequest> web = box->webLog();
    ASSERT_EQ(web.size(), 2u);
    for (const tk::WebRequest& r : web) {
        EXPECT_FALSE(r.refused) << r.path;
        EXPECT_EQ(r.user, "root") << r.path;
    }
    EXPECT_EQ(web[0].path, "/cgi-bin/admin");
    EXPECT_EQ(web[1].path, "/cgi-bin/xmessage");
}

// A password a web address cannot carry ("@") keeps the standby request and the TV message
// back, told once with the reason; the flash itself (telnet and FTP) goes on.
class ImageFlashAtPasswordE2E : public ImageFlashE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options o;
        o.password = "quil@pane";
        return o;
    }
};

TEST_F(ImageFlashAtPasswordE2E, TheWebRequestsAreRefusedWithTheReasonAndTheFlashGoesOn)
{
    form().StandByCheckBox->setChecked(true);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {image});
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 3);
    EXPECT_EQ(people.asked[1].message, "The box's web interface was not called: the password holds '@', which a "
                                       "web address cannot carry as typed.\rTelnet and FTP work with this login.");
    EXPECT_EQ(people.asked[1].kind, tk::Question::Warning);
    EXPECT_TRUE(people.asked[2].message.startsWith(text(40))) << people.asked[2].message.toStdString();
    expectRootHoldsImage();
    EXPECT_TRUE(box->webLog().empty());
    EXPECT_TRUE(box->waitForEvent("restart", std::chrono::seconds(5))) << "rb did not restart the box";
    expectClosedDown();
}

// The receivers' old wget removes its output file when the web interface refuses: the
// standby request and the TV message never give it a device for that, so a wrong web
// password leaves the box's /dev/null in place.
class ImageFlashWrongWebPasswordE2E : public ImageFlashE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options o;
        o.webPassword = "not-the-login";
        return o;
    }
};

TEST_F(ImageFlashWrongWebPasswordE2E, RefusedWebRequestsLeaveTheBoxsDevNullInPlace)
{
    ASSERT_EQ(box->run("echo > /etc/tksim/old_wget").status, 0);
    form().StandByCheckBox->setChecked(true);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {image});
    expectFlashed();
    const std::vector<tk::WebRequest> web = box->webLog();
    ASSERT_EQ(web.size(), 2u);
    for (const tk::WebRequest& r : web)
        EXPECT_TRUE(r.refused) << r.path;
    EXPECT_TRUE(std::filesystem::is_character_file(box->path("/dev/null")));
    EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/tkweb")));
}

// rb cannot restart the box (no front panel): the closing message says the flash is written
// and the box must be switched off and on by hand.
TEST_F(ImageFlashE2E, ABoxThatRbCannotRestartIsToldToBeSwitchedOffAndOn)
{
    ASSERT_EQ(box->run("rm /dev/dbox/fp0").status, 0);
    dropAndConfirm(image);
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_TRUE(people.asked[1].message.startsWith(text(40) + QStringLiteral(" \"my image.img\" ") + text(41)));
    EXPECT_TRUE(people.asked[1].message.endsWith(
        QStringLiteral("\rThe box could not restart itself (rb: \"failed open ..\"). The flash is written: switch the "
                       "box off and on again by hand.")))
        << people.asked[1].message.toStdString();
    expectRootHoldsImage();
    const std::vector<std::string> events = box->eventLog();
    EXPECT_EQ(std::count(events.begin(), events.end(), std::string("restart")), 0);
    expectClosedDown();
}

TEST_F(ImageFlashE2E, RefusedFilesNeverReachTheBox)
{
    // One byte over 6 MiB: 0x600001 is 6291457. A real image forms its beginning, so the size is
    // what gets it refused.
    const QString tooLarge = work.filePath(QStringLiteral("large.img"));
    {
        QFile f(tooLarge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes = fileBytes(image);
        bytes.append(QByteArray(0x600001 - bytes.size(), '\0'));
        f.write(bytes);
    }
    const QString imageBackup = work.filePath(QStringLiteral("multi.tkz"));
    {
        QFile f(imageBackup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("TUNERKEEPER MBKP") + QByteArray(100, '\0'));
    }
    // One drop carries all three, the last being a folder. Each gets its own error, in the order
    // dropped, and no confirmation follows.
    dropOnFlashPage(form(), {tooLarge, imageBackup, work.path()});
    ASSERT_EQ(people.asked.size(), 3);
    EXPECT_EQ(people.asked[0].message, QStringLiteral("\"large.img\" ") + text(28) + '\r' + text(29));
    EXPECT_EQ(people.asked[1].message, QStringLiteral("\"multi.tkz\"\r") + text(191) + '\r' + text(192));
    EXPECT_EQ(people.asked[2].message, '"' + QFileInfo(work.path()).fileName() + QStringLiteral("\" ") + text(27));
    for (const tk::Question& q : people.asked)
        EXPECT_EQ(q.kind, tk::Question::Error);
    EXPECT_TRUE(box->webLog().empty());
    EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/er")));
    EXPECT_TRUE(form().RecentFiles.newestFirst().isEmpty());
}

// A damaged image is refused before the question, saying what is wrong, and nothing reaches
// the box; the whole image it was made from (cramfs, then squashfs) is flashed.
TEST_F(ImageFlashE2E, DamagedImagesAreRefusedBeforeAnythingIsSent)
{
    const std::string whole = work.filePath(QStringLiteral("whole.img")).toStdString();
    tkbox::makeFlashImage(work.path().toStdString(), {{"bin/tool", "tool\n"}},
                          {{"lib/big", tkbox::incompressibleBytes(0x160000, 3)}}, whole);
    const QByteArray rootBefore = rootPartition();
    for (const tkbox::DamagedImage& d : tkbox::damagedImages(fileBytes(QString::fromStdString(whole)).toStdString())) {
        SCOPED_TRACE(d.name);
        const QString path = work.filePath(QStringLiteral("damaged.img"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d.bytes.data(), static_cast<qint64>(d.bytes.size()));
        f.close();
        dropAndConfirm(path);
        ASSERT_EQ(people.asked.size(), 1);
        EXPECT_EQ(people.asked[0].kind, tk::Question::Error);
        EXPECT_TRUE(people.asked[0].message.startsWith(QStringLiteral("\"damaged.img\" ") + text(27) + '\r'))
            << people.asked[0].message.toStdString();
        EXPECT_TRUE(people.asked[0].message.contains(QString::fromStdString(d.problem)))
            << people.asked[0].message.toStdString();
        EXPECT_TRUE(people.told.isEmpty());
    }
    EXPECT_TRUE(box->webLog().empty());
    EXPECT_FALSE(box->tmpEverHeldAll({"er"}));
    EXPECT_FALSE(box->tmpEverHeldAll({"img"}));
    EXPECT_TRUE(rootPartition() == rootBefore);
    EXPECT_TRUE(form().RecentFiles.newestFirst().isEmpty());

    image = QString::fromStdString(whole);
    dropAndConfirm(image);
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_EQ(people.asked[1].kind, tk::Question::Information);
    expectRootHoldsImage();
}

TEST_F(ImageFlashE2E, ErFailingEndsWithItsOwnLine)
{
    struct Case {
        const char* name;
        std::string breakBox, mendBox;
        QString reason;
    } cases[] = {
        {"erase device missing", "mv /dev/mtd/3 /dev/mtd/3.away", "mv /dev/mtd/3.away /dev/mtd/3",
         QStringLiteral("*** MTD OPEN ERROR!")},
        {"root device missing after the erase", "mv /dev/mtd/0 /dev/mtd/0.away", "mv /dev/mtd/0.away /dev/mtd/0",
         QStringLiteral("*** MTD WRITE OPEN ERROR!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(box->run(c.breakBox).status, 0);
        dropAndConfirm(image);
        expectFailed(c.reason, form().IM_step4, nothingChanged);  // er checks everything before it erases
        expectTmpClear();
        ASSERT_EQ(box->run(c.mendBox).status, 0);
    }
    EXPECT_EQ(form().RecentFiles.newestFirst(), QStringList{image}) << "entered once the connection worked";
}

TEST_F(ImageFlashE2E, VerifyErrorsAreCountedAndOneThatNeverClearsEndsTheFlash)
{
    ASSERT_EQ(box->run("echo 3 > /etc/tksim/spoil_readback").status, 0);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {image});
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_TRUE(people.asked[1].message.contains(QStringLiteral("\r(1 ") + text(44) + QStringLiteral(")\r")));
    EXPECT_EQ(form().Lab_percento->text(), QStringLiteral("100% (1)"));
    expectRootHoldsImage();

    ASSERT_EQ(box->run("echo all > /etc/tksim/spoil_readback").status, 0);
    people.asked.clear();
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {image});
    expectFailed(QStringLiteral("*** MTD VERIFY GAVE UP!"), form().IM_step5, halfWritten);
    EXPECT_EQ(program->connection().state().VerifyErrors, 6) << "one chunk written 1 + 5 times";
    expectTmpClear();
}

TEST_F(ImageFlashE2E, UploadsThatDoNotFitLeaveNothingAndNeverStartEr)
{
    const QByteArray rootBefore = rootPartition();
    struct Case {
        const char* name;
        std::string fill, mend;
        QString doing, reason;
    } cases[] = {
        // What was full and how much room there was, besides what the FTP server said.
        {"/tmp full", "dd if=/dev/zero of=/tmp/filler bs=1M count=64 2>/dev/null; true", "rm /tmp/filler",
         QStringLiteral("Uploading the image flasher to the box failed: "),
         QStringLiteral("The box's /tmp is full: it had room for 0 KB, the flash needs ")},
        {"room for er and rb, not for the image", "dd if=/dev/zero of=/tmp/filler bs=1M count=30 2>/dev/null",
         "rm /tmp/filler", QStringLiteral("Uploading the image to the box failed: "),
         QStringLiteral("The box's /tmp is full: it had room for ")},
        {"the image stored one byte short", "echo img > /etc/tksim/short_upload", "rm /etc/tksim/short_upload", "",
         QStringLiteral("/tmp/img holds %1 bytes, not %2.").arg(fileBytes(image).size() - 1).arg(fileBytes(image).size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(box->run(c.fill).status, 0);
        dropAndConfirm(image);
        ASSERT_EQ(people.told.size(), 1);
        EXPECT_TRUE(people.told[0].text.startsWith(text(30) + '\r' + c.doing)) << people.told[0].text.toStdString();
        EXPECT_TRUE(people.told[0].text.contains(c.reason)) << people.told[0].text.toStdString();
        EXPECT_TRUE(people.told[0].text.endsWith(nothingChanged)) << people.told[0].text.toStdString();
        expectClosedDown();
        expectTmpClear();
        EXPECT_TRUE(rootPartition() == rootBefore);
        ASSERT_EQ(box->run(c.mend).status, 0);
    }
}

// The rows start blank for the next flash: no tick, mark or bold step of the one before.
TEST_F(ImageFlashE2E, TheNextFlashStartsWithBlankStepRows)
{
    ASSERT_EQ(box->run("mv /dev/mtd/3 /dev/mtd/3.away").status, 0);
    dropAndConfirm(image);
    expectFailed(QStringLiteral("*** MTD OPEN ERROR!"), form().IM_step4);
    ASSERT_EQ(icon(form().IM_step0), 1);

    people.asked.clear();
    people.answers = {tk::Question::ResultNo};
    dropOnFlashPage(form(), {image});
    ASSERT_EQ(people.asked.size(), 1);
    for (TImage* step : {form().IM_step0, form().IM_step2, form().IM_step3, form().IM_step4, form().IM_step5,
                         form().IM_step6})
        EXPECT_EQ(icon(step), -1) << step->objectName().toStdString();
    for (QLabel* label : {form().LBL_step_0, form().LBL_step_2, form().LBL_step_3, form().LBL_step_4,
                          form().LBL_step_5, form().LBL_step_6})
        EXPECT_FALSE(label->font().bold()) << label->objectName().toStdString();
    EXPECT_TRUE(form().LBL_step_0B->text().isEmpty());
}

// The time taken counts from the answer on: a person who takes six minutes to answer sees a
// flash of seconds told as 0 minutes. A later operation whose connect fails shows nothing of
// that flash any more.
TEST_F(ImageFlashE2E, ThePageTellsOnlyWhatTheOperationRunningNowDid)
{
    auto* page = form().findChild<tk::FlashPage*>();
    ASSERT_NE(page, nullptr);
    people.onAsk = [&](const tk::Question& q) {
        if (q.kind == tk::Question::Confirmation)
            for (int second = 0; second < 360; ++second)
                page->Timer1Timer(); // the seconds the question stood open
        noteRestartRequest(q);
    };
    dropAndConfirm(image);
    expectFlashed();
    EXPECT_TRUE(form().LB_flash->text().startsWith(text(37) + QStringLiteral(" 0 ") + text(38)))
        << form().LB_flash->text().toStdString();

    form().Password->setText(QStringLiteral("wrong"));
    people.asked.clear();
    people.choices = QStringList{work.filePath(QStringLiteral("box.tkz"))};
    program->pressBackup();
    ASSERT_EQ(people.asked.size(), 1) << "the refused login is told";
    EXPECT_TRUE(form().LBL_step_0B->text().isEmpty()) << form().LBL_step_0B->text().toStdString();
    EXPECT_TRUE(form().LB_flash->text().isEmpty()) << form().LB_flash->text().toStdString();
    for (TImage* step : {form().IM_step0, form().IM_step2, form().IM_step3, form().IM_step4, form().IM_step5,
                         form().IM_step6})
        EXPECT_EQ(icon(step), -1) << step->objectName().toStdString();
}

TEST_F(ImageFlashE2E, DecliningSendsNothing)
{
    people.answers = {tk::Question::ResultNo};
    dropOnFlashPage(form(), {image});
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_TRUE(people.told.isEmpty());
    EXPECT_TRUE(box->webLog().empty());
    EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/er")));
    EXPECT_TRUE(form().PageControl1->isEnabled());
}

// The box's lines arrive joined into few chunks: a fast flash whose phase ends come together.
class JoinedLinesImageFlashE2E : public ImageFlashE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options options;
        options.rechunk = tk::FakeBox::Rechunk::Join;
        return options;
    }
};

TEST_F(JoinedLinesImageFlashE2E, OpenButtonFlashesAndJoinedLinesDoNotHang)
{
    // The scripted choice and answer must be in place before the click, which runs the file dialog
    // and the whole flash before it returns.
    people.choices = QStringList{image};
    people.answers = {tk::Question::ResultYes};
    form().SB_FlashOpenImage->click();
    ASSERT_EQ(people.offered.size(), 1);
    EXPECT_EQ(people.offered[0].kind, tk::FileChoice::OpenFile);
    EXPECT_EQ(people.offered[0].title, text(112));
    EXPECT_EQ(people.offered[0].filter, QStringLiteral("Dreambox Images & backups (*.img *.tkz)"));
    expectFlashed();
    EXPECT_EQ(form().LastImageDir, work.path() + '/');
}

// Slow enough that the box is surely still writing when it dies.
class SlowBoxImageFlashE2E : public ImageFlashE2E {
protected:
    tk::FakeBox::Options boxOptions() override { return slowBox(40); }
};

TEST_F(SlowBoxImageFlashE2E, BoxDyingMidWriteEndsWithTheLostConnection)
{
    bool died = false;
    dieWhenBarMoves(form().PBar_percento, *box,
                    [this](int value) { return icon(form().IM_step5) == 0 && value > 0 && value < 90; }, died);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {image});
    ASSERT_TRUE(died);
    expectFailed(QStringLiteral("connection to the box lost"), form().IM_step5, waitForRestart);
    // The connection line no longer says, in green, that the box is connected.
    EXPECT_EQ(form().LBL_step_0B->text(), "Connection to " + QString::fromStdString(box->address()) + " lost");
    EXPECT_FALSE(form().LBL_step_0B->styleSheet().contains("green"));
}

TEST_F(SlowBoxImageFlashE2E, ErEndingWithoutItsFinishLineFailsTheFlash)
{
    bool killed = false;
    actWhenBarMoves(form().PBar_percento, [this](int value) { return icon(form().IM_step5) == 0 && value > 0; },
                    [this] { box->run("killall er"); }, killed);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {image});
    ASSERT_TRUE(killed);
    expectFailed(QStringLiteral("The image flasher ended before it had written the whole image."), form().IM_step5,
                 halfWritten);
    expectTmpClear();
}

// The box's web interface answers later than the program waits for it: the prompts owed by
// the standby request and the TV message must not be taken for er's end.
TEST_F(SlowBoxImageFlashE2E, LateWebAnswersDoNotCutTheFlashShort)
{
    ASSERT_EQ(box->run("echo 5 > /etc/tksim/web_delay_s").status, 0);
    form().StandByCheckBox->setChecked(true);
    dropAndConfirm(image);
    expectFlashed();
    EXPECT_EQ(box->webLog().size(), 2u);
}

// Closing the program while er writes asks first: the flash may be left half written. No:
// the flash goes on to its end, then the window closes. Yes: the program stops waiting and
// says what the flash may hold.
TEST_F(SlowBoxImageFlashE2E, ClosingTheProgramWhileErWritesAsksWhetherToLeaveTheFlash)
{
    people.answers = {tk::Question::ResultYes, tk::Question::ResultNo};
    actWhenBarMoves(form().PBar_percento, [this](int value) { return icon(form().IM_step5) == 0 && value > 0; },
                    [this] { form().close(); }, closed);
    dropOnFlashPage(form(), {image});
    ASSERT_TRUE(closed);
    expectFlashed(1);
    EXPECT_TRUE(people.asked[1].message.contains(QStringLiteral("flash may be left half written")))
        << people.asked[1].message.toStdString();
    EXPECT_EQ(people.asked[1].kind, tk::Question::Confirmation);
    EXPECT_TRUE(people.asked[1].noByDefault) << "Enter would close";
    QCoreApplication::processEvents();
    EXPECT_FALSE(form().isVisible());

    form().CloseRequested = false;
    form().show();
    people.asked.clear();
    people.answers = {tk::Question::ResultYes, tk::Question::ResultYes};
    actWhenBarMoves(form().PBar_percento, [this](int value) { return icon(form().IM_step5) == 0 && value > 0; },
                    [this] { form().close(); }, closed);
    dropOnFlashPage(form(), {image});
    ASSERT_TRUE(closed);
    ASSERT_EQ(people.asked.size(), 2);
    people.asked.removeLast(); // the question to close
    expectFailed(QStringLiteral("The program was closed while the box wrote its flash."), form().IM_step5,
                 waitForRestart);
    EXPECT_TRUE(std::filesystem::exists(box->path("/tmp/rb"))) << "er's files stay while er may run";
    QCoreApplication::processEvents();
    EXPECT_FALSE(form().isVisible());
}

// er stopped on the box (the connection stands, nothing more comes): after the silence limit
// the user is asked. Going on waiting lets er, once it runs again, finish the flash; not
// waiting ends the flash with what the flash may hold, and er's files stay.
TEST_F(SlowBoxImageFlashE2E, AStoppedErIsAskedAboutAfterTheSilenceLimit)
{
    program->connection().setSilenceLimits(1500, 1500);
    struct Case {
        const char* name;
        TImage* step;
        int answer;
    } cases[] = {
        {"stopped in the erase, waited for", form().IM_step4, tk::Question::ResultYes},
        {"stopped in the write, given up", form().IM_step5, tk::Question::ResultNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stopped = false;
        actWhenBarMoves(form().PBar_percento, [&](int value) { return icon(c.step) == 0 && value > 0; },
                        [this] { box->run("killall -STOP er"); }, stopped);
        people.onAsk = [&](const tk::Question& q) {
            noteRestartRequest(q);
            if (q.message.contains(QStringLiteral("stopped answering")))
                box->run("killall -CONT er");
        };
        people.asked.clear();
        people.told.clear();
        people.answers = {tk::Question::ResultYes, c.answer};
        dropOnFlashPage(form(), {image});
        people.onAsk = [this](const tk::Question& q) { noteRestartRequest(q); };
        QObject::disconnect(form().PBar_percento, &QProgressBar::valueChanged, nullptr, nullptr);
        ASSERT_TRUE(stopped);
        ASSERT_GE(people.asked.size(), 2) << (people.told.isEmpty() ? "" : people.told[0].text.toStdString());
        EXPECT_TRUE(people.asked[1].message.startsWith(QStringLiteral("The box has stopped answering")))
            << people.asked[1].message.toStdString();
        EXPECT_TRUE(people.asked[1].message.contains(QStringLiteral("may still be writing its flash")));
        if (c.answer == tk::Question::ResultYes) {
            expectFlashed(1);
        } else {
            people.asked.removeAt(1);
            expectFailed(QStringLiteral("The box stopped answering."), c.step, waitForRestart);
            EXPECT_TRUE(std::filesystem::exists(box->path("/tmp/rb"))) << "er's files stay while er may run";
        }
        box->run("killall er; " + tk::FakeBox::simulationTool("sleep") + " 1");
    }
}

// Slow enough that a new flash can start while the first er still erases.
class VerySlowBoxImageFlashE2E : public ImageFlashE2E {
protected:
    tk::FakeBox::Options boxOptions() override { return slowBox(200); }
};

// The connection drops while er erases (the PC's end closes; telnetd hangs up er's terminal):
// er finishes the flash on its own and restarts the box, so the message says to wait for that
// restart, not to flash again at once. A flash started at once is refused, nothing of it sent;
// once the box has restarted, a new flash runs.
TEST_F(VerySlowBoxImageFlashE2E, AFlashWhileAnEarlierErStillRunsIsRefused)
{
    bool hungUp = false;
    actWhenBarMoves(form().PBar_percento, [this](int value) { return icon(form().IM_step4) == 0 && value > 0; },
                    [this] { program->connection().TnCnx1().close(); }, hungUp);
    dropAndConfirm(image);
    QObject::disconnect(form().PBar_percento, &QProgressBar::valueChanged, nullptr, nullptr);
    ASSERT_TRUE(hungUp);
    ASSERT_EQ(people.told.size(), 1);
    const QString told = people.told[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("The box's flasher may still be writing the flash; it restarts the box by "
                                             "itself once it has finished. Leave the box switched on and wait until "
                                             "it has restarted, at most ")))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral(" minutes; only if it has not restarted by then, flash the image again.")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("at once")));

    const auto imageOnBox = std::filesystem::last_write_time(box->path("/tmp/img"));
    const size_t webRequests = box->webLog().size();
    dropAndConfirm(image);
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told[0].text.contains(QStringLiteral("The box's flasher /tmp/er of an earlier run still runs")))
        << people.told[0].text.toStdString();
    EXPECT_TRUE(people.told[0].text.contains(QStringLiteral("Nothing has been sent to the box")));
    EXPECT_EQ(box->webLog().size(), webRequests) << "the TV message went out";
    EXPECT_TRUE(std::filesystem::last_write_time(box->path("/tmp/img")) == imageOnBox) << "the image went out again";
    EXPECT_TRUE(std::filesystem::exists(box->path("/tmp/rb"))) << "the running er's files stay";
    expectClosedDown();

    ASSERT_TRUE(box->waitForEvent("restart", std::chrono::seconds(120))) << "the first er did not restart the box";
    expectRootHoldsImage();
    dropAndConfirm(image);
    expectFlashed();
}

// Closing the program while the image travels: er is never started and the box is cleared.
TEST_F(SlowBoxImageFlashE2E, ClosingTheProgramBeforeErStartsLeavesTheFlashAlone)
{
    const QByteArray rootBefore = rootPartition();
    // The bar has moved while step 2 is under way, so the image is partly uploaded and er has not
    // been started.
    flashClosingWhen([this](int value) { return icon(form().IM_step2) == 0 && value > 0; });
    // The image arrives whole; the next command sees the close.
    expectFailed(QStringLiteral("The program was closed before the flash was written; it is as it was."),
                 form().IM_step3);
    expectTmpClear();
    EXPECT_TRUE(rootPartition() == rootBefore);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form().isVisible());
}

} // namespace
