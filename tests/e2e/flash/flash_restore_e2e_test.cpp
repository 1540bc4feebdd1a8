// Writing a flash backup back into the simulated receiver: a backup made by the program
// itself brings both partitions back byte for byte, the root dump is complete on the box
// before re may read it, a damaged backup never reaches the box, and a failed restore leaves
// nothing of its own in the box's /tmp unless re may still be writing.
#include "flash_page_e2e.h"

#include "shell/wait_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// What a failed restore says about the partition it may have left half written.
QString halfWritten(const char* partition)
{
    return QStringLiteral("The %1 partition may be half written and the box may not start: leave it switched on and "
                          "restore the backup again at once.")
        .arg(QLatin1String(partition));
}

// What a failed restore says while re may still be writing: wait for its restart.
bool tellsToWaitForTheRestart(const QString& told)
{
    return told.contains(QStringLiteral("\rThe box's flasher may still be writing the flash; it restarts the box by "
                                        "itself once it has finished. Leave the box switched on and wait until it has "
                                        "restarted, at most "))
           && told.endsWith(QStringLiteral(" minutes; only if it has not restarted by then, restore the backup again."));
}

class FlashRestoreE2E : public FlashPageE2E {
protected:
    void SetUp() override
    {
        FlashPageE2E::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function. Without this check
        // the code below would use a box or program that was not created.
        if (!ready())
            return;
        backup = work.filePath(QStringLiteral("box.tkz"));
        people.choices = QStringList{backup};
        program->pressBackup();
        ASSERT_TRUE(people.told.isEmpty());
        ASSERT_TRUE(QFile::exists(backup));
        // Questions asked during the backup must not count in the tests, which expect exact
        // numbers.
        people.asked.clear();
        // The partitions change after the backup.
        ASSERT_EQ(box->run("dd if=/dev/zero of=/dev/mtd/1 bs=65536 count=8 conv=notrunc 2>/dev/null && "
                           "dd if=/dev/zero of=/dev/mtd/0 bs=65536 seek=20 count=8 conv=notrunc 2>/dev/null")
                      .status,
                  0);
        // dd has zeroed the first 8 * 65536 = 524288 bytes of partition 1, and as many of
        // partition 0 from byte 20 * 65536 = 1310720. Both copies are taken after that, so a
        // partition left alone equals them.
        changedJffs = partition(1);
        changedRoot = partition(0);
    }


    // Holds after success and failure alike: the page can be used again and the connection is
    // idle, ready for another drop.
    void expectClosedDown()
    {
        EXPECT_TRUE(form().PageControl1->isEnabled());
        EXPECT_FALSE(program->connection().inOperation());
        EXPECT_EQ(program->connection().state().RestoreState, 0);
        EXPECT_FALSE(program->connection().state().ShowTransfer);
    }

    // Compares with the copies from SetUp, so it fits only tests in which nothing has been
    // restored yet.
    void expectBoxUntouched()
    {
        // EXPECT_TRUE on the comparison keeps a mismatch from printing two whole partitions, as
        // EXPECT_EQ would.
        EXPECT_TRUE(partition(1) == changedJffs);
        EXPECT_TRUE(partition(0) == changedRoot);
        expectTmpClear();
    }

    // The list holds the two dumps, the go-on signal and the restorer. Other files in /tmp, such
    // as a test's own filler, do not matter.
    void expectTmpClear()
    {
        for (const char* name : {"/tmp/re", "/tmp/rb", "/tmp/jimg", "/tmp/cimg", "/tmp/goc"})
            EXPECT_FALSE(std::filesystem::exists(box->path(name))) << name;
    }

    QString backup;
    QByteArray changedJffs, changedRoot;
};

TEST_F(FlashRestoreE2E, BackupIsWrittenBackByteForByte)
{
    const size_t backupHistory = box->tmpHistory().size();
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {backup});
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_EQ(people.asked[0].message, text(193) + QStringLiteral(" \"box.tkz\"?"));
    EXPECT_EQ(people.asked[1].message, restoredMessage());
    EXPECT_TRUE(partition(1) == unzipEntry(backup, QStringLiteral("jimg")));
    EXPECT_TRUE(partition(0) == unzipEntry(backup, QStringLiteral("cimg")));
    EXPECT_TRUE(restartAskedForAtMessage) << "the restore was told finished before rb had run";
    EXPECT_TRUE(box->waitForEvent("restart", std::chrono::seconds(5)));
    expectClosedDown();

    // The go-on signal came after the root dump had arrived, and the box never held both.
    bool sawCimg = false;
    const std::vector<tk::TmpSnapshot> history = box->tmpHistory();
    ASSERT_GT(history.size(), backupHistory);
    for (auto snapshot = history.begin() + backupHistory; snapshot != history.end(); ++snapshot) {
        const auto holds = [&](const char* name) {
            return std::find(snapshot->names.begin(), snapshot->names.end(), name) != snapshot->names.end();
        };
        sawCimg = sawCimg || holds("cimg");
        if (holds("goc")) {
            EXPECT_TRUE(sawCimg && holds("cimg")) << "go-on signal before the root dump";
        }
        EXPECT_FALSE(holds("jimg") && holds("cimg"));
    }
    EXPECT_TRUE(sawCimg);
}

// rb cannot restart the box (no front panel): the closing message says the flash is written
// and the box must be switched off and on by hand, in place of the restart.
TEST_F(FlashRestoreE2E, ABoxThatRbCannotRestartIsToldToBeSwitchedOffAndOn)
{
    ASSERT_EQ(box->run("rm /dev/dbox/fp0").status, 0);
    dropAndConfirm(backup);
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_EQ(people.asked[1].message,
              text(204) + QStringLiteral("\r\rThe box could not restart itself (rb: \"failed open ..\"). The flash is "
                                         "written: switch the box off and on again by hand."));
    EXPECT_TRUE(partition(0) == unzipEntry(backup, QStringLiteral("cimg")));
    expectClosedDown();
}

// A box whose partitions differ from the usual sizes: its own backup goes back whole.
class OtherSizesFlashRestoreE2E : public FlashRestoreE2E {
protected:
    tk::FakeBox::Options boxOptions() override
    {
        tk::FakeBox::Options o;
        o.jffsSize = 0x200000;
        o.rootSize = 0x7E0000;
        return o;
    }
};

TEST_F(OtherSizesFlashRestoreE2E, ItsOwnBackupIsWrittenBackWhole)
{
    EXPECT_EQ(unzipEntry(backup, QStringLiteral("jimg")).size(), 0x200000);
    EXPECT_EQ(unzipEntry(backup, QStringLiteral("cimg")).size(), 0x7E0000);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {backup});
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_EQ(people.asked[1].message, restoredMessage());
    EXPECT_TRUE(partition(1) == unzipEntry(backup, QStringLiteral("jimg")));
    EXPECT_TRUE(partition(0) == unzipEntry(backup, QStringLiteral("cimg")));
    expectClosedDown();
}

TEST_F(FlashRestoreE2E, VerifyErrorsAreCountedAndFailuresOfReAreTold)
{
    ASSERT_EQ(box->run("echo 7 > /etc/tksim/spoil_readback").status, 0);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {backup});
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_EQ(people.asked[1].message,
              text(204) + QStringLiteral("\r(1 ") + text(44) + QStringLiteral(")\r") + text(213) + '\r' + text(214));
    EXPECT_TRUE(partition(0) == unzipEntry(backup, QStringLiteral("cimg")));

    struct Case {
        const char* name;
        std::string breakBox;
        QString told;
        bool jffsWrittenToTheEnd;  // re carries on after an erase failure and is let finish
    } cases[] = {
        {"verify error that never clears", "echo all > /etc/tksim/spoil_readback",
         QStringLiteral("error while restore\r*** CRAMFS VERIFY GAVE UP!\r") + halfWritten("root"), false},
        {"erase failure in the jffs2 partition", "echo 2 > /etc/tksim/fail_erase",
         QStringLiteral("error while restore\r*** JFFS ERASE FAILURE!\r") + halfWritten("jffs2"), true},
    };
    const QByteArray backupJffs = unzipEntry(backup, QStringLiteral("jimg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(box->run("rm -f /etc/tksim/spoil_readback; " + c.breakBox).status, 0);
        const QByteArray rootBefore = partition(0);
        dropAndConfirm(backup);
        ASSERT_EQ(people.told.size(), 1);
        EXPECT_EQ(people.told[0].text, c.told);
        EXPECT_EQ(people.asked.size(), 1) << "no closing message";
        expectClosedDown();
        expectTmpClear();
        EXPECT_NE(box->run("ps | grep -q '[/]tmp/re'").status, 0) << "re still runs";
        if (c.jffsWrittenToTheEnd) {
            EXPECT_TRUE(partition(1) == backupJffs);
            EXPECT_TRUE(partition(0) == rootBefore);
        }
    }
}

// A damaged backup is read whole before the question and refused with one message that
// names the file and what is wrong with it; the archive reader's own texts reach nobody.
TEST_F(FlashRestoreE2E, DamagedBackupIsRefusedBeforeTheQuestion)
{
    const QByteArray whole = fileBytes(backup);
    QByteArray flipped = whole;
    flipped[52 + 30 + 4 + 4096] = char(flipped[52 + 30 + 4 + 4096] ^ 0x10);  // inside cimg's data, the first entry
    struct Case {
        const char* name;
        QByteArray bytes;
        QString why;
    } cases[] = {
        {"one flipped byte inside cimg", flipped,
         QStringLiteral("its entry cimg (the root partition's dump) does not match its checksum: the file is "
                        "damaged")},
        {"the first half", whole.left(whole.size() / 2),
         QStringLiteral("it ends inside its entry cimg (the root partition's dump): the file is incomplete")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        dropAndConfirm(backup);
        EXPECT_TRUE(people.told.isEmpty()) << people.told.value(0).text.toStdString();
        ASSERT_EQ(people.asked.size(), 1) << people.asked.last().message.toStdString();
        EXPECT_EQ(people.asked[0].kind, tk::Question::Error);
        EXPECT_EQ(people.asked[0].message.toStdString(), (QStringLiteral("The backup file \"box.tkz\" cannot be restored: ") + c.why
                                               + QStringLiteral(".\rNothing has been written to the box.")).toStdString());
        expectBoxUntouched();
        expectClosedDown();
    }
}

TEST_F(FlashRestoreE2E, NoAtTheConfirmationSendsNothing)
{
    people.answers = {tk::Question::ResultNo};
    dropOnFlashPage(form(), {backup});
    ASSERT_EQ(people.asked.size(), 1);
    // Saying No is not a failure, so nothing is told and no second question follows.
    EXPECT_TRUE(people.told.isEmpty());
    expectBoxUntouched();
    EXPECT_TRUE(form().PageControl1->isEnabled());
}

TEST_F(FlashRestoreE2E, ReFailingEndsWithItsOwnLineBeforeTheRootPartition)
{
    // Without its device re can start but cannot open the jffs2 partition, so the failure comes
    // from re itself and not from the upload.
    ASSERT_EQ(box->run("mv /dev/mtd/1 /dev/mtd/1.away").status, 0);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {backup});
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told[0].text.startsWith(QStringLiteral("error while restore\r*** JFFS WRITE OPEN ERROR!")))
        << people.told[0].text.toStdString();
    EXPECT_EQ(people.asked.size(), 1);
    // Only the root partition is compared: partition 1 has been moved away and would read as
    // empty.
    EXPECT_TRUE(partition(0) == changedRoot);
    expectTmpClear();
    expectClosedDown();
}

// A box whose /tmp (its RAM) has no room for the root dump and the restorer is refused before
// anything is uploaded: a root dump that did not fit would be found only once the jffs2
// partition had been rewritten.
TEST_F(FlashRestoreE2E, TooLittleRoomInTheBoxIsRefusedBeforeAnythingIsUploaded)
{
    const size_t historyBefore = box->tmpHistory().size();
    const QString unchanged = QStringLiteral("\rNothing in the box's flash was changed.");
    struct Case {
        const char* name;
        std::string fill;
        QString starts, ends;
    } cases[] = {
        // Not even a reply file would fit: df answers on the command channel.
        {"/tmp full", "dd if=/dev/zero of=/tmp/filler bs=1M count=64 2>/dev/null; true",
         QStringLiteral("The box's /tmp has room for 0 KB; restoring the backup needs "),
         QStringLiteral(" KB (the larger dump, the restorer with its go-on signal and the rebooter).") + unchanged},
        {"room for the jffs2 dump, not for the root dump", "dd if=/dev/zero of=/tmp/filler bs=1M count=28 2>/dev/null",
         QStringLiteral("The box's /tmp has room for "),
         QStringLiteral(" KB (the larger dump, the restorer with its go-on signal and the rebooter).") + unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(box->run(c.fill).status, 0);
        dropAndConfirm(backup);
        ASSERT_EQ(people.told.size(), 1);
        const QString told = people.told[0].text;
        EXPECT_TRUE(told.startsWith(c.starts)) << told.toStdString();
        EXPECT_TRUE(told.endsWith(c.ends)) << told.toStdString();
        expectClosedDown();
        expectBoxUntouched();
        ASSERT_EQ(box->run("rm /tmp/filler").status, 0);
    }
    const std::vector<tk::TmpSnapshot> history = box->tmpHistory();
    for (auto snapshot = history.begin() + historyBefore; snapshot != history.end(); ++snapshot)
        for (const char* uploaded : {"re", "rb", "jimg", "cimg"})
            EXPECT_EQ(std::count(snapshot->names.begin(), snapshot->names.end(), uploaded), 0) << uploaded;
}

// Something else on the box fills its /tmp as the jffs2 dump's upload begins: the failure says
// what was full, the room there was and the room the restore needs, besides what the FTP server
// said. (While re waits for the root dump it holds the shell, and the box is not asked again.)
TEST_F(FlashRestoreE2E, AnUploadIntoAFullTmpSaysSo)
{
    ASSERT_EQ(box->run("echo jimg > /etc/tksim/fill_at_upload").status, 0);
    dropAndConfirm(backup);
    ASSERT_EQ(people.told.size(), 1);
    const QString told = people.told[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("Uploading the jffs2 partition's dump to the box failed: ")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("\rThe box's /tmp is full: it had room for "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral(" KB, the restore needs "))) << told.toStdString();
    expectClosedDown();
    ASSERT_EQ(box->run("rm -f /tmp/.tksim-filler /etc/tksim/fill_at_upload").status, 0);
    expectBoxUntouched();
}

// Slow enough that the box is surely still writing the root partition when it dies.
class SlowBoxFlashRestoreE2E : public FlashRestoreE2E {
protected:
    // At 30 ms for each erase block, 100 blocks take at least 3 s, which leaves the hooks time to
    // act in the middle of a write.
    tk::FakeBox::Options boxOptions() override { return slowBox(30); }
};

TEST_F(SlowBoxFlashRestoreE2E, BoxDyingWhileTheRootPartitionIsWrittenIsTold)
{
    bool died = false;
    TWAITform* wait = form().WAITform;
    dieWhenBarMoves(wait->GA, *box, [&](int value) { return wait->LBL1->text() == text(212) && value > 10; }, died);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {backup});
    ASSERT_TRUE(died);
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told[0].text.startsWith(QStringLiteral("error while restore\rconnection to the box lost\r")));
    EXPECT_TRUE(tellsToWaitForTheRestart(people.told[0].text)) << people.told[0].text.toStdString();
    EXPECT_EQ(people.asked.size(), 1);
    expectClosedDown();
}

// The box's web interface answers later than the program waits for it: the prompt owed by
// the standby request must not be taken for re's end.
TEST_F(SlowBoxFlashRestoreE2E, LateStandbyAnswerDoesNotCutTheRestoreShort)
{
    ASSERT_EQ(box->run("echo 5 > /etc/tksim/web_delay_s").status, 0);
    form().StandByCheckBox->setChecked(true);
    dropAndConfirm(backup);
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_EQ(people.asked[1].message, restoredMessage());
    EXPECT_TRUE(partition(1) == unzipEntry(backup, QStringLiteral("jimg")));
    EXPECT_TRUE(partition(0) == unzipEntry(backup, QStringLiteral("cimg")));
    EXPECT_TRUE(box->waitForEvent("restart", std::chrono::seconds(5)));
    expectClosedDown();
}

// Closing the program while re writes asks first, No the default button; when the user waits,
// the restore goes on to its end (through the go-on signal, too), and the window closes then.
TEST_F(SlowBoxFlashRestoreE2E, ClosingTheProgramWhileReWritesAsksAndWaits)
{
    const QByteArray backupJffs = unzipEntry(backup, QStringLiteral("jimg"));
    const QByteArray backupRoot = unzipEntry(backup, QStringLiteral("cimg"));
    struct Case {
        const char* name;
        int phaseText;
        QString told;  // empty: the restore ends as it does without the close
    } cases[] = {
        {"closed while the root partition is written", 212, {}},
        {"closed while the jffs2 partition is written", 210, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(form().isVisible());
        ASSERT_EQ(box->run("dd if=/dev/zero of=/dev/mtd/1 bs=65536 count=8 conv=notrunc 2>/dev/null && "
                           "dd if=/dev/zero of=/dev/mtd/0 bs=65536 seek=20 count=8 conv=notrunc 2>/dev/null")
                      .status,
                  0);
        const QByteArray rootBefore = partition(0);
        bool closed = false;
        TWAITform* wait = form().WAITform;
        actWhenBarMoves(wait->GA, [&](int value) { return wait->LBL1->text() == text(c.phaseText) && value > 10; },
                        [this] { form().close(); }, closed);
        people.asked.clear();
        people.told.clear();
        people.answers = {tk::Question::ResultYes, tk::Question::ResultNo};
        dropOnFlashPage(form(), {backup});
        ASSERT_TRUE(closed);
        QObject::disconnect(wait->GA, &QProgressBar::valueChanged, nullptr, nullptr);
        ASSERT_GE(people.asked.size(), 2);
        EXPECT_TRUE(people.asked[1].message.contains(QStringLiteral("flash may be left half written")));
        EXPECT_TRUE(people.asked[1].noByDefault) << "Enter would close";
        EXPECT_TRUE(partition(1) == backupJffs);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
            EXPECT_EQ(people.asked.size(), 3);
            EXPECT_TRUE(partition(0) == backupRoot);
        } else {
            ASSERT_EQ(people.told.size(), 1);
            EXPECT_EQ(people.told[0].text, c.told);
            EXPECT_TRUE(partition(0) == rootBefore);
            expectTmpClear();
            EXPECT_NE(box->run("ps | grep -q '[/]tmp/re'").status, 0) << "re still waits for the go-on signal";
        }
        expectClosedDown();
        QCoreApplication::processEvents();
        EXPECT_FALSE(form().isVisible());
        form().CloseRequested = false;
        form().show();
    }
}

// re stopped on the box (the connection stands, nothing more comes): after the silence limit
// the user is asked, and not waiting ends the restore with what the flash may hold, re's files
// left alone. While re waits for the go-on signal nothing is erased: a close then ends the
// restore without asking.
TEST_F(SlowBoxFlashRestoreE2E, AStoppedReIsAskedAboutAndACloseBeforeTheRootEndsAtOnce)
{
    program->connection().setSilenceLimits(1500, 1500);
    TWAITform* wait = form().WAITform;
    const auto rootDumpTravels = [&](int value) {
        return wait->LBL1->text() == text(207) && program->connection().state().RestoreState == 3 && value > 0;
    };
    struct Case {
        const char* name;
        std::function<bool(int)> when;
        bool close;  // else re is stopped and the user does not wait
        QString told;
    } cases[] = {
        {"stopped in the jffs2 write", [&](int value) { return wait->LBL1->text() == text(210) && value > 10; }, false,
         QStringLiteral("error while restore\rThe box stopped answering.\r")},
        {"stopped while it waits for the go-on signal", rootDumpTravels, false,
         QStringLiteral("error while restore\rThe box stopped answering.\r")},
        {"closed while it waits for the go-on signal", rootDumpTravels, true,
         QStringLiteral("error while restore\rThe program was closed before the root partition was written; the "
                        "jffs2 partition holds the backup's.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(form().isVisible());
        const QByteArray rootBefore = partition(0);
        bool acted = false;
        actWhenBarMoves(wait->GA, c.when, [&] { c.close ? (void)form().close() : (void)box->run("killall -STOP re"); },
                        acted);
        people.asked.clear();
        people.told.clear();
        people.answers = {tk::Question::ResultYes, tk::Question::ResultNo};
        dropOnFlashPage(form(), {backup});
        QObject::disconnect(wait->GA, &QProgressBar::valueChanged, nullptr, nullptr);
        ASSERT_TRUE(acted);
        ASSERT_EQ(people.told.size(), 1);
        if (c.close)
            EXPECT_EQ(people.told[0].text, c.told);
        else // re, stopped, may run on once it gets going again
            EXPECT_TRUE(people.told[0].text.startsWith(c.told) && tellsToWaitForTheRestart(people.told[0].text))
                << people.told[0].text.toStdString();
        EXPECT_TRUE(partition(0) == rootBefore);
        if (c.close) {
            EXPECT_EQ(people.asked.size(), 1) << "no question before nothing is erased";
            expectTmpClear();
        } else {
            ASSERT_EQ(people.asked.size(), 2);
            EXPECT_TRUE(people.asked[1].message.startsWith(QStringLiteral("The box has stopped answering")));
            EXPECT_TRUE(std::filesystem::exists(box->path("/tmp/rb"))) << "re's files stay while re may run";
        }
        expectClosedDown();
        box->run("killall -KILL re; " + tk::FakeBox::simulationTool("sleep") + " 1; rm -f /tmp/re /tmp/rb /tmp/jimg /tmp/cimg /tmp/goc");
        QCoreApplication::processEvents();
        form().CloseRequested = false;
        form().show();
    }
}

// The FTP session ends while re writes the jffs2 partition: the root dump's upload fails,
// and the program logs in again and uploads it while re waits for the go-on signal.
TEST_F(SlowBoxFlashRestoreE2E, AnFtpSessionLostWhileTheJffs2PartitionIsWrittenIsLoggedInAgain)
{
    bool killed = false;
    TWAITform* wait = form().WAITform;
    actWhenBarMoves(wait->GA, [&](int value) { return wait->LBL1->text() == text(210) && value > 10; },
                    [this] {
                        // The FTP server's sessions, not the server itself (the oldest process).
                        const auto tool = [](const char* applet) { return tk::FakeBox::simulationTool(applet); };
                        EXPECT_EQ(box->run("set -- $(" + tool("pidof") + " pure-ftpd | " + tool("tr") + " ' ' '\\n' | "
                                 + tool("sort") + " -n); shift; " + tool("kill") + " -KILL \"$@\"").status, 0);
                    },
                    killed);
    dropAndConfirm(backup);
    ASSERT_TRUE(killed);
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_TRUE(partition(1) == unzipEntry(backup, QStringLiteral("jimg")));
    EXPECT_TRUE(partition(0) == unzipEntry(backup, QStringLiteral("cimg")));
    EXPECT_TRUE(box->waitForEvent("restart", std::chrono::seconds(5)));
    expectClosedDown();
}

// Every upload of the go-on signal fails, but the FTP server has stored /tmp/goc before its
// session went: re goes on with the root partition. Nothing stops re or takes its files; the
// restore follows its lines to the end.
TEST_F(SlowBoxFlashRestoreE2E, AGoOnSignalWhoseUploadFailedButArrivedLetsTheRestoreEnd)
{
    ASSERT_EQ(box->run("echo goc > /etc/tksim/lost_upload").status, 0);
    dropAndConfirm(backup);
    ASSERT_TRUE(people.told.isEmpty()) << people.told.first().text.toStdString();
    ASSERT_EQ(people.asked.size(), 2);
    EXPECT_EQ(people.asked[1].message, restoredMessage());
    EXPECT_TRUE(partition(1) == unzipEntry(backup, QStringLiteral("jimg")));
    EXPECT_TRUE(partition(0) == unzipEntry(backup, QStringLiteral("cimg")));
    EXPECT_TRUE(box->waitForEvent("restart", std::chrono::seconds(30))) << "re could not restart the box";
    expectClosedDown();
}

// re must not be cut off while it erases and writes the root partition after an erase failure.
TEST_F(SlowBoxFlashRestoreE2E, EraseFailureInTheRootPartitionLetsReWriteItToTheEnd)
{
    ASSERT_EQ(box->run("echo 30 > /etc/tksim/fail_erase").status, 0);
    dropAndConfirm(backup);
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_EQ(people.told[0].text, QStringLiteral("error while restore\r*** CRAMFS ERASE FAILURE!\r") + halfWritten("root"));
    EXPECT_TRUE(partition(0) == unzipEntry(backup, QStringLiteral("cimg")));
    EXPECT_TRUE(box->waitForEvent("restart", std::chrono::seconds(5)));
    expectClosedDown();
}

TEST_F(SlowBoxFlashRestoreE2E, ReEndingBeforeItsFinishLinesIsTold)
{
    bool killed = false;
    TWAITform* wait = form().WAITform;
    actWhenBarMoves(wait->GA, [&](int value) { return wait->LBL1->text() == text(212) && value > 10; },
                    [this] { box->run("killall re"); }, killed);
    people.answers = {tk::Question::ResultYes};
    dropOnFlashPage(form(), {backup});
    ASSERT_TRUE(killed);
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_EQ(people.told[0].text,
              QStringLiteral("error while restore\rThe restorer ended before it had finished.\r") + halfWritten("root"));
    EXPECT_EQ(people.asked.size(), 1);
    expectClosedDown();
    expectTmpClear();
}

} // namespace
