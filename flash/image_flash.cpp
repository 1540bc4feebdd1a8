#include "flash/image_flash.h"

#include "flash/flash_state_text.h"
#include "flash/restart_pause.h"
#include "flash/running_flasher.h"
#include "flash/step_context.h"
#include "connection/box_connection.h"
#include "connection/connection_errors.h"
#include "connection/line_watch.h"
#include "core/error_text.h"
#include "shell/form_builder.h"
#include "shell/main_form.h"
#include "core/people.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>

namespace tk {

namespace {

enum Text {
    kTextWriteThisImage = 26,
    kTextFlashFailed = 30,
    kTextNowWriting = 35,
    kTextConnectedTo = 36,
    kTextTheImage = 40,
    kTextHasBeenWritten = 41,
    kTextVerifyErrors = 44,
    kTextTvFlashing = 45,
    kTextTvDoNotSwitchOff = 46,
};

constexpr int kWaitPassMs = 10;
constexpr int kWebWaitMs = 2000;
// er erases the whole flash region before it writes; no box has more flash than this.
constexpr qint64 kFlashRegionBytes = 0x800000;

// Everything the flash puts into the box's /tmp.
const QStringList kBoxFiles = {QStringLiteral("/tmp/er"), QStringLiteral("/tmp/rb"), QStringLiteral("/tmp/img")};

const QString kDQ = QStringLiteral("\"");

class FlashFailed : public Error {
public:
    using Error::Error;
};

// A flash program of an earlier run still runs on the box; nothing was sent.
class FlasherStillRuns : public FlashFailed {
public:
    using FlashFailed::FlashFailed;
};

} // namespace

QString percentEncodedName(const QString& fileName)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

QString timeTakenText(int seconds, const std::function<QString(int)>& text)
{
    return text(37) + ' ' + QString::number(seconds / 60) + ' ' + text(38) + ' '
           + QString::number(seconds % 60) + ' ' + text(39);
}

ImageFlash::ImageFlash(TForm1& form, BoxConnection& connection, int& elapsedSeconds)
    : m_form(form), m_conn(connection), m_elapsed(elapsedSeconds),
      m_rows(form, [this](QLabel* label) { placeBehindStep2(label); })
{
}

void ImageFlash::run(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    m_elapsed = 0;
    m_er = Er::NotStarted;
    if (m_form.MyDlg(m_form.GetStr(kTextWriteThisImage) + ' ' + kDQ + name + kDQ + '?',
                     Question::Confirmation, Question::YesNo, 0, 0)
        != Question::ResultYes)
        return;
    m_elapsed = 0; // the seconds the question stood open do not count

    form::showText(m_form.LB_flash, m_form.GetStr(kTextNowWriting) + ' ' + kDQ + name + kDQ);
    m_form.flashtimer->start();
    m_form.Timer1->start();

    try {
        flash(path);
    } catch (const std::exception& error) {
        m_rows.failRunning();
        showLostConnection(error);
        m_conn.state().ShowTransfer = false;
        m_conn.state().FlashRunning = false;
        stopBlinking(false);
        const bool otherFlasher = dynamic_cast<const FlasherStillRuns*>(&error) != nullptr;
        if (!otherFlasher) // its files are the other flasher's
            clearBoxAfterFailure();
        m_conn.TempDirAndConnect(1);
        QString why = QString::fromUtf8(error.what());
        const QString again = QStringLiteral("flash the image again");
        if (otherFlasher) {
            // Told as it stands: the flash is the other flasher's.
        } else if (m_form.CloseRequested && (m_er == Er::NotStarted || (m_er == Er::Running && !m_eraseSeen)))
            why = QStringLiteral("The program was closed before the flash was written; it is as it was.");
        else if (m_er == Er::Running) // er goes on without the PC and restarts the box
            why += '\r' + stillWritingText(kFlashRegionBytes, QFileInfo(path).size(), again);
        else if (const QString left = flashStateText(PartitionState::Untouched, rootState(), again); !left.isEmpty())
            why += '\r' + left;
        const QString text = dynamic_cast<const FlashFailed*>(&error) ? why
                                                                      : m_form.GetStr(kTextFlashFailed) + '\r' + why;
        people().tell({unhandledErrorText(text), true});
    }
}

void ImageFlash::flash(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    RunState& state = m_conn.state();
    m_eraseSeen = false;
    m_written = false;
    m_rbFailure.clear();
    const LineWatch watch(m_conn.parser(), [this](const std::string& line) {
        if (m_er == Er::NotStarted)
            return;
        m_eraseSeen = m_eraseSeen || line.find("--- Er ") != std::string::npos
                      || line.find("--- Wr ") != std::string::npos;
        if (const QString rb = rbFailureOf(line); !rb.isEmpty())
            m_rbFailure = rb;
    });

    state.FlashRunning = false;
    m_rows.begin(m_form.IM_step0, m_form.LBL_step_0);
    if (!m_conn.TempDirAndConnect(0)) {
        m_rows.fail(m_form.IM_step0);
        m_form.LBL_step_0B->setStyleSheet(QStringLiteral("color: red;"));
        m_form.LBL_step_0B->setText(m_form.GetStr(kTextFlashFailed));
        stopBlinking(false);
        return;
    }
    if (const QString running = runningFlashProgram(m_conn); !running.isEmpty())
        throw FlasherStillRuns(m_form.GetStr(kTextFlashFailed) + '\r' + flashProgramRunningText(running));
    if (m_form.StandByCheckBox->isChecked())
        m_conn.sendWebRequest(QStringLiteral("/cgi-bin/admin?command=standby"), kWebWaitMs);

    m_form.LBL_step_0B->setStyleSheet(QStringLiteral("color: green;"));
    m_form.LBL_step_0B->setText(m_form.GetStr(kTextConnectedTo) + ' ' + m_form.IP->text());
    m_rows.end(m_form.IM_step0, m_form.LBL_step_0);
    m_form.FirmRecenti(path, true);
    m_conn.SetPercento(0);

    // The room in the box's /tmp (its RAM) before anything goes there, so that an upload that
    // does not fit can be told as such.
    const qint64 flasher = QFile(QStringLiteral(":/box/ER")).size() + QFile(QStringLiteral(":/box/RB")).size();
    const qint64 imageBytes = QFileInfo(path).size();
    const UploadRoom tmp(m_conn, QStringLiteral("/tmp"), QStringLiteral("The box's /tmp"),
                         QStringLiteral("the flash needs %1 KB (the image flasher and the image)"), flasher + imageBytes);

    QString localEr, localRb;
    uploading<Error>(tmp, QStringLiteral("Uploading the image flasher to the box"), flasher, flasher, [&] {
        localEr = m_conn.writeResource(QStringLiteral("ER"), QStringLiteral("dt.1"));
        localRb = m_conn.writeResource(QStringLiteral("RB"), QStringLiteral("dt.2"));
        m_conn.IdFTP1().put(localEr, QStringLiteral("/tmp/er"));
        if (m_form.DefaultSettingsDir)
            m_conn.SetPercento(10);
        m_conn.IdFTP1().put(localRb, QStringLiteral("/tmp/rb"));
    });
    m_conn.sendCommand(QStringLiteral("chmod 755 /tmp/rb /tmp/er"));
    if (m_form.DefaultSettingsDir)
        m_conn.SetPercento(20);
    QFile::remove(localEr);
    QFile::remove(localRb);

    m_conn.sendWebRequest(QStringLiteral("/cgi-bin/xmessage?timeout=360&caption=Tunerkeeper%20Ovix&body=")
                              + m_form.GetStr(kTextTvFlashing) + QStringLiteral("%20") + percentEncodedName(name)
                              + QStringLiteral(".%20%20%20%20") + m_form.GetStr(kTextTvDoNotSwitchOff),
                          kWebWaitMs);

    m_rows.setBold(m_form.LBL_step_2, true);
    m_conn.SetPercento(0);
    m_rows.begin(m_form.IM_step2, nullptr);
    state.ExpectedBytes = static_cast<int32_t>(QFileInfo(path).size());
    state.ShowTransfer = true;
    uploading<Error>(tmp, QStringLiteral("Uploading the image to the box"), imageBytes, flasher + imageBytes,
                     [&] { m_conn.IdFTP1().put(path, QStringLiteral("/tmp/img")); });
    state.ShowTransfer = false;
    // er writes whatever /tmp/img holds: only the whole image goes on.
    const qint64 onBox = m_conn.IdFTP1().size(QStringLiteral("/tmp/img"));
    if (onBox != state.ExpectedBytes)
        throw FlashFailed(m_form.GetStr(kTextFlashFailed) + '\r'
                          + QStringLiteral("/tmp/img holds %1 bytes, not %2.")
                                .arg(onBox)
                                .arg(state.ExpectedBytes));
    m_rows.end(m_form.IM_step2, m_form.LBL_step_2);

    m_rows.begin(m_form.IM_step3, m_form.LBL_step_3);
    m_conn.sendCommand(QStringLiteral("rm -rf /var/.init"));
    m_conn.sendCommand(QStringLiteral("rm -rf /var/tmp/init"));
    m_rows.end(m_form.IM_step3, m_form.LBL_step_3);

    m_conn.SetPercento(0);
    m_rows.begin(m_form.IM_step4, nullptr);
    state.FlashRunning = true;
    state.FlashPercent = 0;
    state.FlashEraseEnded = false;
    state.FlashWriteEnded = false;
    state.FlashErrorLine.clear();
    m_conn.startProgram(QStringLiteral("/tmp/er"));
    m_er = Er::Running;
    m_rows.setBold(m_form.LBL_step_4, true);
    awaitEr(state.FlashEraseEnded);
    m_rows.end(m_form.IM_step4, m_form.LBL_step_4);

    state.FlashPercent = 0;
    m_rows.begin(m_form.IM_step5, m_form.LBL_step_5);
    // Until er's finish line: 99 % comes early on images of more than 100 chunks, and the
    // last chunk may still be written again after a verify error.
    awaitEr(state.FlashWriteEnded);
    m_written = true;
    m_rows.end(m_form.IM_step5, m_form.LBL_step_5);
    state.FlashRunning = false;
    m_conn.SetPercento(100);

    // er starts rb, which restarts the box; the pause ends early once the box has gone.
    m_rows.begin(m_form.IM_step6, m_form.LBL_step_6);
    awaitBoxRestart(m_conn);
    const bool byHand = boxLeftUnrestarted(m_conn, m_rbFailure);
    try {
        m_conn.IdFTP1().quit();
    } catch (...) {
    }
    try {
        m_conn.TnCnx1().close();
    } catch (...) {
    }
    m_rows.end(m_form.IM_step6, m_form.LBL_step_6);

    stopBlinking(true);
    const QString timeTaken = timeTakenText(m_elapsed, [this](int n) { return m_form.GetStr(n); });
    form::showText(m_form.LB_flash, timeTaken);
    const QString verify = state.VerifyErrors > 0 ? '(' + QString::number(state.VerifyErrors) + ' '
                                                        + m_form.GetStr(kTextVerifyErrors) + ')'
                                                  : QString();
    m_form.MyDlg(m_form.GetStr(kTextTheImage) + ' ' + kDQ + name + kDQ + ' ' + m_form.GetStr(kTextHasBeenWritten)
                     + '\r' + verify + '\r' + timeTaken + (byHand ? '\r' + restartByHandText(m_rbFailure) : QString()),
                 Question::Information, Question::Ok, 0, 0);
}

// Waits, showing er's percentage, until the phase has ended. er's fatal line, the prompt
// coming back after er was started (er has ended) or the connection dropping ends the flash
// as failed. A close request ends the flash only before er's first erase, and otherwise
// when the user confirms it; a box that stays silent is asked about. A box line that could
// not be interpreted changes nothing.
void ImageFlash::awaitEr(const bool& phaseEnded)
{
    RunState& state = m_conn.state();
    const auto failedOrEnded = [&] {
        m_conn.SetPercento(state.FlashPercent);
        return phaseEnded || !state.FlashErrorLine.empty() || m_conn.programEnded();
    };
    BoxConnection::ProgramWait how;
    how.writesFlash = true;
    how.canStop = [this] { return !m_eraseSeen; }; // er has not reached its first erase
    for (;;) {
        try {
            m_conn.waitForBoxProgram(failedOrEnded, how, kWaitPassMs);
            break;
        } catch (const BoxLineError&) {
            // Noted by the connection; er goes on whatever the line was.
        }
    }
    if (phaseEnded)
        return;
    m_er = Er::Ended; // every fatal line of er ends it
    QString why = QString::fromStdString(state.FlashErrorLine);
    if (why.isEmpty())
        why = QStringLiteral("The image flasher ended before it had written the whole image.");
    throw FlashFailed(m_form.GetStr(kTextFlashFailed) + '\r' + why);
}

// How far er got with the root partition: an er that may still run, or whose erase or write
// lines came, may have left it half written.
PartitionState ImageFlash::rootState() const
{
    if (m_written)
        return PartitionState::Written;
    if (m_er == Er::NotStarted || (m_er == Er::Ended && !m_eraseSeen))
        return PartitionState::Untouched;
    return PartitionState::Begun;
}

// Before er started, whatever runs in the foreground may be stopped; once er has ended, the
// shell runs rm after its last line. While er may still be writing (the connection went or a
// box line could not be read) nothing is sent: stopping er, or taking rb away from it, would
// leave a box that does not start; its /tmp goes when it restarts.
void ImageFlash::clearBoxAfterFailure() noexcept
{
    if (m_er != Er::Running)
        m_conn.removeBoxFiles(kBoxFiles, CleanUpWaitMs, m_er == Er::NotStarted);
}

// "Connected to ..." must not stay green over a connection that is gone.
void ImageFlash::showLostConnection(const std::exception& error)
{
    const bool lost = dynamic_cast<const ConnectionLost*>(&error) || m_conn.TnCnx1().isLost();
    if (!lost || m_form.LBL_step_0B->text().isEmpty())
        return;
    m_form.LBL_step_0B->setStyleSheet(QStringLiteral("color: red;"));
    m_form.LBL_step_0B->setText(QStringLiteral("Connection to ") + m_form.IP->text() + QStringLiteral(" lost"));
}

// The transfer text stands right behind the upload step's label.
void ImageFlash::placeBehindStep2(QLabel* label)
{
    if (label == m_form.LBL_step_2)
        m_form.LBL_step_2B->move(label->x() + label->width() + 4, m_form.LBL_step_2B->y());
}

// The label stops in its visible state.
void ImageFlash::stopBlinking(bool keepText)
{
    m_form.flashtimer->stop();
    m_form.LB_flash->show();
    if (!keepText)
        m_form.LB_flash->clear();
}

} // namespace tk
