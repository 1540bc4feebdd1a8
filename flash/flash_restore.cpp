#include "flash/flash_restore.h"

#include "archive/tunzip.h"
#include "flash/backup_window.h"
#include "flash/dump_fit.h"
#include "flash/flash_backup.h"
#include "flash/restart_pause.h"
#include "flash/restore_checks.h"
#include "flash/running_flasher.h"
#include "flash/step_context.h"
#include "connection/box_connection.h"
#include "connection/line_watch.h"
#include "core/error_text.h"
#include "shell/main_form.h"
#include "core/people.h"
#include "shell/wait_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tk {

namespace {

enum Text {
    kTextVerifyErrors = 44,
    kTextConnected = 43,
    kTextPleaseWait = 54,
    kTextReallyRestore = 193,
    kTextRestoreTitle = 201,
    kTextUnpacking = 202,
    kTextRestoreDone = 204,
    kTextTransfer = 207,
    kTextErasingJffs = 209,
    kTextWritingJffs = 210,
    kTextErasingRoot = 211,
    kTextWritingRoot = 212,
    kTextRestarting = 213,
    kTextWaitForStart = 214,
};

const QString kDQ = QStringLiteral("\"");
constexpr int kWaitPassMs = 5;
constexpr int kFtpAttempts = 4; // an FTP step while re waits: the first try and three more
constexpr qint64 kGoOnAnswerMs = 5000; // re looks for /tmp/goc every 20 ms

// Everything the restore puts into the box's /tmp.
const QStringList kBoxFiles = {QStringLiteral("/tmp/re"), QStringLiteral("/tmp/rb"), QStringLiteral("/tmp/jimg"),
                               QStringLiteral("/tmp/cimg"), QStringLiteral("/tmp/goc"), QStringLiteral("/tmp/tkmtd")};

// Ends the restore with "error while restore" and the reason behind it.
class RestoreFailed : public Error {
public:
    explicit RestoreFailed(const QString& why)
        : Error(QLatin1String(kRestoreErrorText) + (why.isEmpty() ? QString() : '\r' + why))
    {
    }
};

// A backup that must not reach the flash; told as it stands.
class BackupRefused : public Error {
public:
    using Error::Error;
};

// A flash program of an earlier run still runs on the box; nothing was sent, and the files in
// the box's /tmp are its own.
class FlasherStillRuns : public BackupRefused {
public:
    using BackupRefused::BackupRefused;
};

std::string pathOf(const QString& file) { return QFile::encodeName(file).toStdString(); }

bool isEraseFailure(const std::string& line) { return line.find("ERASE FAILURE") != std::string::npos; }

} // namespace

FlashRestore::FlashRestore(TForm1& form, BoxConnection& connection, archive::TUnZip& unzip)
    : m_form(form), m_conn(connection), UnZip1(unzip)
{
}

void FlashRestore::run(const QString& archivePath)
{
    const QString name = QFileInfo(archivePath).fileName();
    m_re = Re::NotStarted;
    // The backup is read whole before the question: a damaged one is refused at once.
    if (!m_form.TEMP_DIR(true)) // the user has been told
        return;
    try {
        WaitFormBackupWindow reading(*m_form.WAITform);
        reading.open(m_form.GetStr(kTextRestoreTitle), m_form.GetStr(kTextUnpacking));
        const auto closeReading = qScopeGuard([&] { reading.close(); });
        unpack(archivePath);
    } catch (const BackupRefused& refused) {
        m_form.MyDlg(refused.text(), Question::Error, Question::Ok, 0, 16);
        return;
    }
    m_checkNote.clear();
    if (m_form.MyDlg(m_form.GetStr(kTextReallyRestore) + ' ' + kDQ + name + kDQ + '?', Question::Confirmation,
                     Question::YesNo, 0, 64)
        != Question::ResultYes)
        return;

    WaitFormBackupWindow window(*m_form.WAITform);
    window.open(m_form.GetStr(kTextRestoreTitle), m_form.GetStr(kTextPleaseWait));
    QString failure;
    bool finished = false;
    bool refused = false; // told with "nothing has been written" already
    bool otherFlasher = false;
    try {
        if (m_conn.TempDirAndConnect(0)) {
            restore(archivePath);
            finished = true;
        }
    } catch (const BackupRefused& error) {
        failure = error.text();
        refused = true;
        otherFlasher = dynamic_cast<const FlasherStillRuns*>(&error) != nullptr;
    } catch (const Error& error) {
        failure = error.text();
    } catch (const std::exception& error) {
        failure = RestoreFailed(QString::fromUtf8(error.what())).text();
    }
    if (!failure.isEmpty() && m_form.CloseRequested && !closedText().isEmpty())
        failure = RestoreFailed(closedText()).text();
    else if (!failure.isEmpty() && !refused && m_re == Re::Writing) // re goes on without the PC
        failure += '\r' + stillWritingText(kJffsDumpSize + kRootDumpSize, m_dumpBytes,
                                           QStringLiteral("restore the backup again"));
    else if (!failure.isEmpty() && !refused)
        if (const QString left = flashStateText(jffsState(), rootState(), QStringLiteral("restore the backup again"));
            !left.isEmpty())
            failure += '\r' + left;

    RunState& state = m_conn.state();
    state.ShowTransfer = false;
    state.RestoreState = 0;
    state.RestoreErrorLine.clear();
    if (!failure.isEmpty() && !otherFlasher)
        clearBoxAfterFailure();
    m_conn.TempDirAndConnect(1);
    window.close();

    if (!failure.isEmpty() && !m_checkNote.isEmpty() && m_re != Re::NotStarted)
        failure += '\r' + m_checkNote;
    if (!failure.isEmpty()) {
        people().tell({unhandledErrorText(failure), true});
    } else if (finished) {
        const QString verify = state.VerifyErrors > 0 ? '(' + QString::number(state.VerifyErrors) + ' '
                                                            + m_form.GetStr(kTextVerifyErrors) + ')'
                                                      : QString();
        const QString restart = m_restartByHand ? restartByHandText(m_rbFailure)
                                                : m_form.GetStr(kTextRestarting) + '\r' + m_form.GetStr(kTextWaitForStart);
        m_form.MyDlg(m_form.GetStr(kTextRestoreDone) + '\r' + verify + '\r' + restart
                         + (m_checkNote.isEmpty() ? QString() : '\r' + m_checkNote),
                     Question::Information, Question::Ok, 0, 0);
    }
}

void FlashRestore::restore(const QString& archivePath)
{
    RunState& state = m_conn.state();
    TWAITform& wait = *m_form.WAITform;
    WaitFormBackupWindow window(wait);
    m_jffsWritten = m_rootWritten = m_jffsBegun = m_rootBegun = m_goOnGiven = false;
    m_jffsEraseFailed = m_rootEraseFailed = m_restartByHand = false;
    m_rbFailure.clear();
    const LineWatch watch(m_conn.parser(), [this](const std::string& line) {
        const auto holds = [&line](const char* text) { return line.find(text) != std::string::npos; };
        m_jffsBegun = m_jffsBegun || holds("RejX");
        m_rootBegun = m_rootBegun || holds("RecX");
        m_jffsWritten = m_jffsWritten || holds("RejW END");
        m_rootWritten = m_rootWritten || holds("REBOOT");
        m_jffsEraseFailed = m_jffsEraseFailed || holds("JFFS ERASE FAILURE");
        m_rootEraseFailed = m_rootEraseFailed || holds("CRAMFS ERASE FAILURE");
        if (const QString rb = rbFailureOf(line); !rb.isEmpty())
            m_rbFailure = rb;
    });

    window.setMessage(m_form.GetStr(kTextConnected));
    if (const QString running = runningFlashProgram(m_conn); !running.isEmpty())
        throw FlasherStillRuns(flashProgramRunningText(running));
    if (m_form.StandByCheckBox->isChecked())
        m_conn.sendWebRequest(QStringLiteral("/cgi-bin/admin?command=standby"), 2000);

    state.VerifyErrors = 0;
    requireDumpsFitTheFlash(archivePath);
    m_dumpBytes = QFileInfo(m_conn.tempFile(QStringLiteral("jimg"))).size()
                  + QFileInfo(m_conn.tempFile(QStringLiteral("cimg"))).size();

    m_conn.sendCommand(QStringLiteral("rm -rf /tmp/goc"));
    const std::optional<qint64> room = requireRoomInTmp();
    const qint64 reBytes = QFile(QStringLiteral(":/box/RE")).size();
    const qint64 restorer = reBytes + QFile(QStringLiteral(":/box/RB")).size();
    const qint64 jffsDump = QFileInfo(m_conn.tempFile(QStringLiteral("jimg"))).size();
    const qint64 rootDump = QFileInfo(m_conn.tempFile(QStringLiteral("cimg"))).size();
    // The box never holds both dumps: the jffs2 dump goes before the root dump comes.
    const UploadRoom tmp(m_conn, QStringLiteral("/tmp"), QStringLiteral("The box's /tmp"),
                         QStringLiteral("the restore needs %1 KB (the restorer, its go-on copy and the larger dump)"),
                         restorer + reBytes + std::max(jffsDump, rootDump), room);
    QString localRe;
    uploading<RestoreFailed>(tmp, QStringLiteral("Uploading the restorer to the box"), restorer, restorer, [&] {
        localRe = m_conn.writeResource(QStringLiteral("RE"), QStringLiteral("re"));
        m_conn.IdFTP1().put(localRe, QStringLiteral("/tmp/re"));
        m_conn.uploadResource(QStringLiteral("RB"), QStringLiteral("dt.2"), QStringLiteral("/tmp/rb"));
    });
    m_conn.sendCommand(QStringLiteral("chmod 755 /tmp/rb /tmp/re"));

    state.RestoreState = 1;
    state.RestoreErrorLine.clear();
    window.setMessage(m_form.GetStr(kTextTransfer));
    uploading<RestoreFailed>(tmp, QStringLiteral("Uploading the jffs2 partition's dump to the box"), jffsDump,
                             restorer + jffsDump,
                             [&] { upload(m_conn.tempFile(QStringLiteral("jimg")), QStringLiteral("/tmp/jimg")); });

    window.showBar();
    window.setMessage(m_form.GetStr(kTextErasingJffs));
    failIfClosing();
    m_conn.startProgram(QStringLiteral("/tmp/re"));
    m_re = Re::Writing;
    awaitRe(1);
    window.setMessage(m_form.GetStr(kTextWritingJffs));
    window.showBar();
    awaitRe(2);
    m_re = Re::WaitingForGoOn;

    whileReWaits(QStringLiteral("Removing the jffs2 partition's dump from the box"), [&] {
        try {
            m_conn.IdFTP1().remove(QStringLiteral("/tmp/jimg"));
        } catch (const FtpError&) {
            if (m_conn.IdFTP1().size(QStringLiteral("/tmp/jimg")) >= 0)
                throw; // still there
        }
    });
    window.setMessage(m_form.GetStr(kTextTransfer));
    try {
        whileReWaits(QStringLiteral("Uploading the root partition's dump to the box"),
                     [&] { upload(m_conn.tempFile(QStringLiteral("cimg")), QStringLiteral("/tmp/cimg")); });
    } catch (const RestoreFailed& failed) {
        const QString full = tmp.whyFailed(rootDump, restorer + rootDump, false); // re holds the shell
        if (full.isEmpty())
            throw;
        throw Error(failed.text() + u'\r' + full);
    }
    // The go-on signal lets re read /tmp/cimg: only once all of it is on the box, and only
    // while re still waits for it.
    qint64 arrived = -1;
    whileReWaits(QStringLiteral("Checking the root partition's dump on the box"),
                 [&] { arrived = m_conn.IdFTP1().size(QStringLiteral("/tmp/cimg")); });
    if (arrived != rootDump)
        throw RestoreFailed(QStringLiteral("the root partition's dump did not arrive whole on the box"));
    failUnlessReRuns();
    failIfClosing();

    window.setMessage(m_form.GetStr(kTextErasingRoot));
    window.showBar();
    // Once the go-on upload has begun, the FTP server may have made /tmp/goc, whatever the
    // upload's outcome: re may be writing the root partition from then on.
    m_goOnGiven = true;
    m_re = Re::Writing;
    try {
        whileReWaits(QStringLiteral("Giving the restorer the go-on signal"),
                     [&] { m_conn.IdFTP1().put(localRe, QStringLiteral("/tmp/goc")); });
    } catch (const RestoreFailed&) {
        if (!reTakesTheGoOnSignal())
            throw;
    }
    awaitRe(3);
    window.setMessage(m_form.GetStr(kTextWritingRoot));
    window.showBar();
    awaitRe(4);

    // re starts rb, which restarts the box; the pause ends early once the box has gone.
    awaitBoxRestart(m_conn);
    m_restartByHand = boxLeftUnrestarted(m_conn, m_rbFailure);
}

// Unpacks the archive into the temporary folder and refuses it, before anything reaches the
// box, unless both dumps came out whole.
void FlashRestore::unpack(const QString& archivePath)
{
    m_conn.state().LastZipProgress = -1;
    UnZip1.SetArcName(pathOf(archivePath));
    UnZip1.SetExtrPath(pathOf(m_form.TempDir));
    UnZip1.Files().clear();
    WaitFormBackupWindow(*m_form.WAITform).showBar();
    UnpackOutcome outcome;
    try {
        outcome.extracted = UnZip1.Extract();
        outcome.hadProblems = UnZip1.HadProblems();
        outcome.problem = UnZip1.FirstProblem();
    } catch (const std::exception& error) {
        m_form.TkDebug(QStringLiteral("restore: unpacking failed: ") + QString::fromUtf8(error.what()));
    }
    const QString why = whyDumpsCannotBeRestored(outcome, m_form.TempDir);
    if (!why.isEmpty())
        throw BackupRefused(QStringLiteral("The backup file ") + kDQ + QFileInfo(archivePath).fileName() + kDQ
                            + QStringLiteral(" cannot be restored: ") + why
                            + QStringLiteral(".\rNothing has been written to the box."));
}

// Uploads one dump and removes it from the PC; returns its size.
qint64 FlashRestore::upload(const QString& local, const QString& boxPath)
{
    RunState& state = m_conn.state();
    const qint64 size = QFileInfo(local).size();
    state.ExpectedBytes = size <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(size) : 0;
    state.ShowTransfer = true;
    QCoreApplication::processEvents();
    m_conn.IdFTP1().put(local, boxPath);
    state.ShowTransfer = false;
    QFile::remove(local);
    return size;
}

// Refuses the backup, before anything is uploaded, unless each dump entry is a plain file
// that fits its partition on the box (no larger, a whole number of erase blocks): re finds a
// root dump that does not fit only once the jffs2 partition has been rewritten. A box whose
// partition table cannot be read is restored as before, re's own checks the only ones.
void FlashRestore::requireDumpsFitTheFlash(const QString& archivePath)
{
    QString why = whyDumpEntriesAreNotPlainFiles(archivePath);
    if (why.isEmpty()) {
        m_conn.sendCommand(QStringLiteral("cat /proc/mtd > /tmp/tkmtd"));
        std::optional<BoxFlash> flash;
        try {
            if (const std::optional<QStringList> answer = m_conn.fetchReplyFile(QStringLiteral("/tmp/tkmtd")))
                flash = boxFlashInProcMtd(*answer);
        } catch (const FtpError& error) {
            m_form.TkDebug(QStringLiteral("restore: no /proc/mtd answer: ") + QString::fromUtf8(error.what()));
        }
        m_conn.sendCommand(QStringLiteral("rm -f /tmp/tkmtd"));
        if (!flash) {
            m_checkNote = QStringLiteral("The box's partition table (/proc/mtd) could not be read, so only the "
                                         "restorer compared the dumps with the partitions.");
            m_form.TkDebug(QStringLiteral("restore: ") + m_checkNote);
            return;
        }
        const auto size = [this](const char* name) { return QFileInfo(m_conn.tempFile(QLatin1String(name))).size(); };
        why = whyDumpDoesNotFit(QStringLiteral("jimg"), size("jimg"), flash->jffs, QStringLiteral("jffs2"));
        if (why.isEmpty())
            why = whyDumpDoesNotFit(QStringLiteral("cimg"), size("cimg"), flash->root, QStringLiteral("root"));
    }
    if (!why.isEmpty())
        throw BackupRefused(QStringLiteral("The backup file ") + kDQ + QFileInfo(archivePath).fileName() + kDQ
                            + QStringLiteral(" cannot be restored: ") + why
                            + QStringLiteral(".\rNothing has been written to the box."));
}

// Refuses the backup, before anything is uploaded, unless the box's /tmp (its RAM) has room
// for what it holds at once: the larger dump (the jffs2 dump is removed before the root dump
// comes), re, rb and the go-on signal (a copy of re). Files of the restore's own names that
// an earlier run left there are removed first, so that their room counts. A /tmp whose df
// tells no size (a ramfs: no line, or one of zeros) is not checked. df answers on the command
// channel, as a full /tmp has no room for a reply file. Returns the room, when df told it.
std::optional<qint64> FlashRestore::requireRoomInTmp()
{
    const qint64 re = QFile(QStringLiteral(":/box/RE")).size();
    const qint64 needed = std::max(QFileInfo(m_conn.tempFile(QStringLiteral("jimg"))).size(),
                                   QFileInfo(m_conn.tempFile(QStringLiteral("cimg"))).size())
                          + re + QFile(QStringLiteral(":/box/RB")).size() + re;
    m_conn.sendCommand(QStringLiteral("rm -f /tmp/re /tmp/rb /tmp/jimg /tmp/cimg"));
    const DfRoom room = dfOnBox(m_conn, QStringLiteral("/tmp"));
    const QString unchanged = QStringLiteral("\rNothing in the box's flash was changed.");
    if (room.kind == DfRoom::Untold) {
        m_form.TkDebug(QStringLiteral("restore: df tells no size for /tmp; its room is not checked"));
        return std::nullopt;
    }
    if (room.kind == DfRoom::Unreadable)
        throw BackupRefused(QStringLiteral("The free room in the box's /tmp could not be read, so the backup is not "
                                           "restored.")
                            + unchanged);
    if (room.availableBytes < needed)
        throw BackupRefused(QStringLiteral("The box's /tmp has room for %1 KB; restoring the backup needs %2 KB (the "
                                           "larger dump, the restorer with its go-on signal and the rebooter).")
                                .arg(room.availableBytes / 1024)
                                .arg((needed + 1023) / 1024)
                            + unchanged);
    return room.availableBytes;
}

// One FTP step while re waits for the go-on signal, with the jffs2 partition already
// rewritten and the root partition not yet touched: an FTP session that fails now is logged
// in again and the step tried again, as long as re still waits, before the restore fails.
void FlashRestore::whileReWaits(const QString& doing, const std::function<void()>& step)
{
    m_conn.withFtpLoginAgain(step, kFtpAttempts, [&](const FtpError& error, bool last) {
        m_conn.state().ShowTransfer = false;
        const QString why = doing + QStringLiteral(" failed: ") + QString::fromUtf8(error.what());
        m_form.TkDebug(QStringLiteral("restore: ") + why);
        failUnlessReRuns();
        if (last || !m_conn.TnCnx1().isOpen())
            throw RestoreFailed(why);
    });
}

// After a go-on upload that failed: re's first line of the root partition, which it prints
// right after it has found /tmp/goc, tells whether the signal reached it all the same.
bool FlashRestore::reTakesTheGoOnSignal()
{
    QElapsedTimer clock;
    clock.start();
    try {
        waitForRe([&] { return m_rootBegun || m_conn.programEnded() || clock.hasExpired(kGoOnAnswerMs); }, {});
    } catch (const std::runtime_error& error) {
        m_form.TkDebug(QStringLiteral("restore: no go-on answer: ") + QString::fromUtf8(error.what()));
        return false;
    }
    return m_rootBegun;
}

// Waits while re is in the given phase. An error line of re, or the prompt coming back
// before re has finished, ends the restore; so does a lost connection. A close request waits
// too: closing the connection now would end re halfway.
void FlashRestore::awaitRe(int whilePhase)
{
    RunState& state = m_conn.state();
    try {
        waitForRe([&] { return state.RestoreState != whilePhase || m_conn.programEnded(); },
                  [this, whilePhase] { return whilePhase == 1 && !m_jffsBegun; }); // before re's first erase
    } catch (const std::runtime_error& lost) { // the connection, or the user's patience
        throw RestoreFailed(QString::fromUtf8(lost.what()));
    }
    if (state.RestoreState == -1 && isEraseFailure(state.RestoreErrorLine) && !m_conn.programEnded())
        letReFinishItsPartition(whilePhase);
    if (m_conn.programEnded() || state.RestoreState == -1) // every other error line ends re
        m_re = Re::Ended;
    if (state.RestoreState == whilePhase || state.RestoreState == -1)
        failUnlessReRuns();
    if (state.RestoreState == whilePhase)
        throw RestoreFailed(QStringLiteral("The restorer ended before it had finished."));
}

// re carries on after an erase failure, writing its partition to the end; it must not be
// stopped halfway, so the restore fails only once re waits for the go-on signal, or has
// written the root partition and restarts the box, or has ended.
void FlashRestore::letReFinishItsPartition(int whilePhase)
{
    const RunState& state = m_conn.state();
    const bool jffs = whilePhase <= 2;
    const QString eraseFailure = QString::fromStdString(state.RestoreErrorLine);
    try {
        waitForRe([&] { return m_conn.programEnded() || (jffs ? m_jffsWritten : m_rootWritten); }, {});
    } catch (const std::runtime_error& lost) {
        throw RestoreFailed(eraseFailure + '\r' + QString::fromUtf8(lost.what()));
    }
    if (m_conn.programEnded())
        m_re = Re::Ended;
    else if (jffs)
        m_re = Re::WaitingForGoOn;
    else {
        awaitBoxRestart(m_conn); // rb runs: nothing may stop it
        m_re = Re::Ended;        // re has written all it writes
    }
    throw RestoreFailed(eraseFailure);
}

// The program is closing: re is not started, or not given the go-on signal. A user who chose
// to wait for the flash rather than close has the restore go on to its end.
void FlashRestore::failIfClosing()
{
    if (m_form.CloseRequested && !m_conn.closeDeclined())
        throw ConnectionLost();
}

// Why a restore that failed while the program was closing has ended.
QString FlashRestore::closedText() const
{
    if (m_re == Re::NotStarted)
        return QStringLiteral("The program was closed before the flash was written; it is as it was.");
    if (m_re == Re::Writing && !m_jffsBegun) // closed before re's first erase
        return QStringLiteral("The program was closed before the flash was written; it is as it was.");
    if (m_re == Re::WaitingForGoOn)
        return QStringLiteral("The program was closed before the root partition was written; the jffs2 partition "
                              "holds the backup's.");
    return {};
}

// Before re started, and while it waits for the go-on signal, whatever runs in the foreground
// may be stopped; once re has ended, the shell runs rm after its last line. While re may still
// be writing (after an erase failure, or when the connection went) nothing is sent: stopping
// re, or taking rb away from it, would leave a box that does not start; its /tmp goes when it
// restarts.
void FlashRestore::clearBoxAfterFailure() noexcept
{
    if (m_re != Re::Writing)
        m_conn.removeBoxFiles(kBoxFiles, CleanUpWaitMs, m_re != Re::Ended);
}

// How far re got with each partition, from its lines: a partition whose erase line came (or,
// for the root partition, whose go-on signal was given to an re that may still run) and that
// was not written to its end without an erase failure may be half written.
PartitionState FlashRestore::jffsState() const
{
    if (m_jffsWritten && !m_jffsEraseFailed)
        return PartitionState::Written;
    if (m_jffsBegun || m_re == Re::Writing)
        return PartitionState::Begun;
    return PartitionState::Untouched;
}

PartitionState FlashRestore::rootState() const
{
    if (m_rootWritten && !m_rootEraseFailed)
        return PartitionState::Written;
    if (m_rootBegun || (m_goOnGiven && m_re != Re::Ended))
        return PartitionState::Begun;
    return PartitionState::Untouched;
}

void FlashRestore::failUnlessReRuns()
{
    const RunState& state = m_conn.state();
    if (state.RestoreState == -1)
        throw RestoreFailed(QString::fromStdString(state.RestoreErrorLine));
    if (m_conn.programEnded() && state.RestoreState < 5)
        throw RestoreFailed(QStringLiteral("The restorer ended before it had finished."));
}

// A wait while re may write: a close request ends it only while canStop holds (re has not
// begun to erase) or when the user confirms it; a silent box is asked about; a box line
// that could not be interpreted changes nothing.
void FlashRestore::waitForRe(const std::function<bool()>& done, std::function<bool()> canStop)
{
    BoxConnection::ProgramWait how;
    how.writesFlash = true;
    how.canStop = std::move(canStop);
    for (;;) {
        try {
            m_conn.waitForBoxProgram(done, how, kWaitPassMs);
            return;
        } catch (const BoxLineError&) {
            // Noted by the connection; re goes on whatever the line was.
        }
    }
}

} // namespace tk
