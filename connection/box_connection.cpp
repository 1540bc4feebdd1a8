#include "box_connection.h"

#include "box_address.h"
#include "box_marker.h"
#include "line_watch.h"

#include "core/box_bytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace tk {

namespace {

// One slice of a wait: events are processed as soon as they arrive; a timer
// ends the slice when nothing does.
void waitForEventsFor(int ms)
{
    QTimer slice;
    slice.setSingleShot(true);
    slice.setTimerType(Qt::PreciseTimer);
    slice.start(ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QElapsedTimer startedClock()
{
    QElapsedTimer clock;
    clock.start();
    return clock;
}

constexpr int kPromptPassMs = 10;
constexpr qint64 kLoginWaitMs = 4000;      // 400 passes of 10 ms
constexpr int kFtpEventPassMs = 100;
constexpr qint64 kFtpEventWaitMs = 2000;   // 20 passes of 100 ms

} // namespace

BoxConnection::BoxConnection(ConnectionHost& host, QObject* parent)
    : QObject(parent),
      m_host(host),
      m_parser(m_state, *this),
      m_progress(m_state, host, [&host](int n) { return host.GetStr(n); },
                 [this] { packingKeepAlive(); }, [] { QCoreApplication::processEvents(); }),
      m_waitForEvents(waitForEventsFor),
      m_elapsedMs([clock = startedClock()] { return clock.elapsed(); })
{
    m_telnet.setTermType("VT100");
    m_telnet.answerCursorQueriesAfter(QByteArrayLiteral("TK>"));
    connect(&m_telnet, &TelnetConnection::dataAvailable, this, &BoxConnection::TnCnx1DataAvailable);
    connect(&m_ftp, &FtpClient::connected, this, &BoxConnection::IdFTP1Connected);
    connect(&m_ftp, &FtpClient::disconnected, this, &BoxConnection::IdFTP1Disconnected);
    connect(&m_ftp, &FtpClient::work, this, &BoxConnection::IdFTP1Work);
}

void BoxConnection::TnCnx1DataAvailable(const QByteArray& chunk)
{
    m_lastHeardMs = m_elapsedMs();
    m_parser.feed(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size())));
}

BoxConnection::~BoxConnection() = default;

// ---- waits ----

void BoxConnection::pass(int sleepMs)
{
    if (sleepMs > 0)
        m_waitForEvents(sleepMs);
    QCoreApplication::processEvents();
    if (auto error = m_parser.takeLineError()) {
        m_host.TkDebug("error while a box line was interpreted: " + redacted(QString::fromStdString(*error)));
        throw BoxLineError(*error);
    }
}

bool BoxConnection::unlimitedWaitMustEnd() const
{
    return !m_telnet.isOpen() || m_host.closeRequested() || QCoreApplication::closingDown();
}

bool BoxConnection::WaitPrompt(int timeoutMs, const std::function<void(qint64 waitedMs)>& eachPass)
{
    m_state.PromptSeen = false;
    const qint64 start = m_elapsedMs();
    for (;;) {
        pass(kPromptPassMs);
        if (m_state.PromptSeen)
            return true;
        if (eachPass)
            eachPass(m_elapsedMs() - start);
        if (timeoutMs != 0 && m_elapsedMs() - start > timeoutMs) {
            m_outOfStep = true; // its prompt is still owed
            return false;       // a negative limit makes one pass
        }
        if (timeoutMs == 0 && unlimitedWaitMustEnd()) {
            m_host.TkDebug("prompt wait ended: connection to the box lost");
            throw ConnectionLost();
        }
    }
}

void BoxConnection::waitUntil(const std::function<bool()>& done, int sleepMs) { waitFor(done, sleepMs, true); }

void BoxConnection::waitThroughClose(const std::function<bool()>& done, int sleepMs)
{
    waitFor(done, sleepMs, false);
}

void BoxConnection::waitFor(const std::function<bool()>& done, int sleepMs, bool endOnClose)
{
    while (!done()) {
        pass(sleepMs);
        if (done())
            return;
        if (endOnClose ? unlimitedWaitMustEnd() : !m_telnet.isOpen()) {
            m_host.TkDebug("wait ended: connection to the box lost");
            throw ConnectionLost();
        }
    }
}

void BoxConnection::waitForBoxProgram(const std::function<bool()>& done, const ProgramWait& how, int sleepMs)
{
    const qint64 silenceLimit = how.kind == ProgramWait::Flash ? m_flashSilenceMs : m_copySilenceMs;
    qint64 quietSince = m_elapsedMs();
    while (!done()) {
        pass(sleepMs);
        if (done())
            return;
        if (!m_telnet.isOpen()) {
            m_host.TkDebug("wait ended: connection to the box lost");
            throw ConnectionLost();
        }
        if (m_host.closeRequested() || QCoreApplication::closingDown()) {
            if (!how.writesFlash || (how.canStop && how.canStop()))
                throw ConnectionLost();
            if (!m_closeDeclined) {
                const int answer = m_host.MyDlg(
                    QStringLiteral("The box is still writing its flash. If the program closes now, the flash may be "
                                   "left half written and the box may not start.\rClose all the same?"),
                    3, 3 | 0x100, 0, 64); // Yes and No, No the default: Enter must not close
                if (answer == 6)
                    throw WaitAbandoned("The program was closed while the box wrote its flash.");
                m_closeDeclined = true;
                continue;
            }
        }
        quietSince = std::max(quietSince, m_lastHeardMs);
        if (m_elapsedMs() - quietSince < silenceLimit)
            continue;
        QString question = QStringLiteral("The box has stopped answering: nothing has come from it for %1 seconds.")
                               .arg((m_elapsedMs() - quietSince) / 1000);
        if (how.writesFlash)
            question += QStringLiteral(" It may still be writing its flash: the flash may be left half written if "
                                       "the program stops waiting.");
        m_host.TkDebug("box silent for " + QString::number(m_elapsedMs() - quietSince) + " ms");
        const bool goOn = m_host.MyDlg(question + QStringLiteral("\rGo on waiting?"), 3, 3, 0, 64) == 6;
        pass(0); // what came while the question was open
        if (done())
            return; // the program finished meanwhile
        if (!goOn)
            throw WaitAbandoned("The box stopped answering.");
        quietSince = m_elapsedMs();
    }
}

// ---- the bracket ----

int BoxConnection::TELNETConnect()
{
    m_state.LoginStep = 1;
    m_state.LoggingIn = true;
    m_outOfStep = false;
    m_state.LoggedIn = false;
    const QString address = m_host.boxAddress();
    if (!isPlainBoxAddress(address))
        throw BoxAddressError("the box address '" + address.toStdString()
                              + "' is not an IPv4 address or host name");
    m_parser.reset();
    m_host.TkDebug("telnet connect to " + address);
    m_telnet.connectToHost(address, 23);
    const qint64 start = m_elapsedMs();
    bool lost = false;
    for (;;) {
        pass(kPromptPassMs);
        if (!m_state.LoggingIn)
            break;
        if (m_telnet.isLost()) {
            if (m_telnet.lastError() == QAbstractSocket::HostNotFoundError)
                throw TelnetError("telnet connect to '" + address.toStdString() + "': "
                                  + m_telnet.errorString().toStdString());
            lost = true;
            break; // nothing more can come on a closed channel
        }
        if (m_elapsedMs() - start >= kLoginWaitMs)
            break;
    }
    if (m_state.LoggedIn)
        return 0;
    if (m_state.LoginStep == 1)
        return 1;
    // A box that has asked for the login and then goes away has refused nothing.
    return lost ? 3 : 2;
}

bool BoxConnection::FTPConnect()
{
    m_state.FtpConnected = false;
    const QString address = m_host.boxAddress();
    m_host.TkDebug("FTP connect to " + address);
    m_ftp.connectToHost(address, m_host.loginName(), m_host.password(), 21);
    const qint64 start = m_elapsedMs();
    pass(0); // the connected event has usually come with the login
    while (!m_state.FtpConnected && m_elapsedMs() - start < kFtpEventWaitMs)
        pass(kFtpEventPassMs);
    return m_state.FtpConnected;
}

bool BoxConnection::TempDirAndConnect(int mode)
{
    if (mode == 0) {
        emit operationStarting();
        m_inOperation = true;
        m_closeDeclined = false;
        m_webLoginRefusalTold = false;
        m_host.Enable_All_Panels(false);
        // A temporary folder that failed its check is never used; the user has been told.
        if (!m_host.TEMP_DIR(true))
            return false;
        const int result = TELNETConnect();
        if (result == 0) {
            FTPConnect();
            return true;
        }
        QString msg = m_host.GetStr(31) + " " + m_host.boxAddress() + "\r";
        if (result == 3) {
            msg += m_host.GetStr(33) + "\rNothing was changed on the box.";
        } else {
            if (result == 2)
                msg += m_host.GetStr(32) + "\r";
            msg += m_host.GetStr(34);
        }
        m_host.TkDebug(result == 1   ? "telnet: no login prompt"
                       : result == 2 ? "telnet: login refused or unfinished"
                                     : "telnet: connection closed during the login");
        m_host.MyDlg(msg, 1, 4, 0, 16);
        return false;
    }
    if (mode == 1) {
        try {
            m_telnet.close();
        } catch (...) {
        }
        try {
            m_ftp.quit();
        } catch (...) {
        }
        m_parser.reset();
        m_host.TEMP_DIR(false);
        m_host.Enable_All_Panels(true);
        const bool ended = m_inOperation;
        m_inOperation = false;
        if (ended)
            emit operationEnded();
        return false;
    }
    return false;
}

void BoxConnection::TelnetString(const QString& text, bool addCR)
{
    if (m_telnet.isLost())
        throw ConnectionLost();
    m_host.TkDebug("send: " + redacted(text));
    QByteArray bytes = toBoxBytes(text);
    if (addCR)
        bytes += '\r';
    m_telnet.send(bytes);
}

void BoxConnection::sendCommand(const QString& command)
{
    keepInStep();
    TelnetString(command, true);
    WaitPrompt(0);
}

void BoxConnection::bringIntoStep()
{
    // The shell runs what it is sent in order: once the marker's line and the prompt behind
    // it have come, every earlier command has ended and printed its prompt.
    const std::string tag = "TK_STEP" + std::to_string(++m_markers) + "=";
    bool marked = false;
    bool promptBehind = false;
    const LineWatch watch(m_parser, [&](const std::string& line) {
        if (marked)
            promptBehind = promptBehind || line.find("TK>") != std::string::npos;
        else
            marked = markerStatusIn(line, tag).has_value();
    });
    TelnetString(withMarker({}, tag), true);
    waitForBoxProgram([&] { return promptBehind; }, {}, kPromptPassMs);
    m_outOfStep = false;
    m_promptsWhenInStep = m_state.PromptCount;
}

void BoxConnection::keepInStep()
{
    if (m_outOfStep)
        bringIntoStep();
}

void BoxConnection::startProgram(const QString& commandLine)
{
    bringIntoStep();
    if (m_host.closeRequested())
        throw ConnectionLost();
    m_state.PromptSeen = false;
    TelnetString(commandLine, true);
}

// ---- box files ----

QString BoxConnection::tempFile(const QString& pcName) const
{
    return m_host.TempDir() + "/" + pcName;
}

QString BoxConnection::writeResource(const QString& name, const QString& pcName)
{
    QFile resource(":/box/" + name);
    if (!resource.open(QIODevice::ReadOnly))
        throw ResourceError("the program holds no resource " + name.toStdString());
    const QString path = tempFile(pcName);
    QFile out(path);
    const QByteArray bytes = resource.readAll();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        throw ResourceError("cannot write '" + path.toStdString() + "': " + out.errorString().toStdString());
    return path;
}

void BoxConnection::uploadResource(const QString& name, const QString& pcName, const QString& boxPath)
{
    const QString path = writeResource(name, pcName);
    m_host.TkDebug("upload " + name + " to " + boxPath);
    m_ftp.put(path, boxPath);
}

std::optional<QStringList> BoxConnection::fetchReplyFile(const QString& boxPath, qint64 minBytes,
                                                         const QString& pcName)
{
    if (minBytes > 0 && m_ftp.size(boxPath) < minBytes)
        return std::nullopt;
    const QString local = tempFile(pcName.isEmpty() ? QFileInfo(boxPath).fileName() : pcName);
    QFile::remove(local);
    m_ftp.get(boxPath, local);
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly))
        throw FtpError("cannot read '" + local.toStdString() + "': " + file.errorString().toStdString());
    QString text = QString::fromUtf8(file.readAll());
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void BoxConnection::withFtpLoginAgain(const std::function<void()>& step, int attempts,
                                      const std::function<void(const FtpError& error, bool last)>& failed)
{
    for (int attempt = 1;; ++attempt) {
        try {
            step();
            return;
        } catch (const FtpError& error) {
            // A file on the PC that cannot be read or written is no matter of the session.
            const bool last = attempt >= attempts || dynamic_cast<const FtpLocalFileError*>(&error) != nullptr;
            if (failed)
                failed(error, last);
            if (last)
                throw;
            m_host.TkDebug(QStringLiteral("FTP step failed, logging in again: ") + QString::fromUtf8(error.what()));
        }
        try {
            m_ftp.quit();
        } catch (const std::exception&) {
        }
        try {
            FTPConnect();
        } catch (const FtpError& error) {
            m_host.TkDebug(QStringLiteral("FTP login again: ") + QString::fromUtf8(error.what()));
        }
    }
}

void BoxConnection::removeBoxFiles(const QStringList& boxPaths, int waitMs, bool interrupt) noexcept
{
    if (boxPaths.isEmpty())
        return;
    bool removed = false;
    if (m_telnet.isOpen() && !m_telnet.isLost()) {
        static constexpr std::string_view kTag = "TK_REMOVED=";
        const LineWatch watch(m_parser, [&](const std::string& line) {
            removed = removed || markerStatusIn(line, kTag).has_value();
        });
        try {
            m_host.TkDebug("remove from the box: " + boxPaths.join(' '));
            if (interrupt)
                m_telnet.send(QByteArray(1, '\x03')); // a box program still running stops here
            TelnetString(withMarker("rm -f " + boxPaths.join(' '), kTag), true);
            QElapsedTimer clock;
            clock.start();
            while (!removed && !clock.hasExpired(waitMs) && m_telnet.isOpen() && !m_telnet.isLost())
                pass(10);
        } catch (...) {
            // What could not be removed stays; the box's /tmp goes at its next start.
        }
        if (!removed)
            m_outOfStep = true;
    }
    if (removed || !m_ftp.isConnected() || m_ftp.isBusy())
        return;
    for (const QString& path : boxPaths) {
        try {
            m_ftp.remove(path);
        } catch (...) {
            // Not there, or not removable: nothing more to do.
        }
    }
}

// ---- web interface ----

QString BoxConnection::webRequestCommandFor(const QString& path) const
{
    return webRequestCommand(m_host.loginName(), m_host.password(), m_host.boxAddress(), path);
}

void BoxConnection::sendWebRequest(const QString& path, int waitMs)
{
    QString command;
    try {
        command = webRequestCommandFor(path);
    } catch (const WebLoginError& error) {
        tellWebLoginRefused(error);
        return;
    }
    keepInStep();
    TelnetString(command, true);
    if (waitMs >= 0)
        WaitPrompt(waitMs);
    else
        m_outOfStep = true;
}

void BoxConnection::tellWebLoginRefused(const WebLoginError& error)
{
    m_host.TkDebug(QString("web request not sent: ") + error.what());
    if (m_webLoginRefusalTold)
        return;
    m_webLoginRefusalTold = true;
    m_host.MyDlg(QString("The box's web interface was not called: ") + error.what()
                     + ".\rTelnet and FTP work with this login.",
                 0, 4, 0, 0);
}

// ---- secrets ----

QString BoxConnection::redacted(const QString& text) const
{
    const QString secret = m_host.password();
    if (secret.isEmpty())
        return text;
    QString out = text;
    out.replace(secret, "********");
    return out;
}

// ---- line parser sink ----

void BoxConnection::send(const std::string& bytes)
{
    // The login answers go out without a debug note: one of them is the password.
    m_telnet.send(QByteArray::fromStdString(bytes));
}

void BoxConnection::ftpNoop()
{
    keepAliveNoop();
}

void BoxConnection::packingKeepAlive()
{
    // What is being packed is on the PC already: a keep-alive that fails now loses nothing.
    try {
        keepAliveNoop();
    } catch (const std::exception& error) {
        m_host.TkDebug(QStringLiteral("keep-alive while packing failed: ") + QString::fromUtf8(error.what()));
    }
}

void BoxConnection::keepAliveNoop()
{
    if (!m_ftp.isConnected() || m_ftp.isBusy())
        return;
    m_ftp.noop();
}

void BoxConnection::setWaitBar(int percent)
{
    m_host.setWaitBar(percent);
}

void BoxConnection::setWaitLabel(const std::string& text)
{
    m_host.setWaitLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string BoxConnection::loginName()
{
    return m_host.loginName().toStdString();
}

std::string BoxConnection::password()
{
    return m_host.password().toStdString();
}

} // namespace tk
