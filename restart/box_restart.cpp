#include "restart/box_restart.h"

#include "core/people.h"
#include "connection/line_watch.h"
#include "restart/restart_answers.h"
#include "shell/tk_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <exception>

namespace tk {

namespace {

constexpr unsigned BeepError = 16;

const QString RbBoxPath = QStringLiteral("/tmp/rb");
const QString RebootPath = QStringLiteral("/cgi-bin/admin?command=reboot");

} // namespace

BoxRestart::BoxRestart(BoxConnection& connection, ConnectionHost& host, QObject* parent)
    : QObject(parent), m_connection(connection), m_host(host)
{
}

bool BoxRestart::restartConfirmed()
{
    return m_host.MyDlg(m_host.GetStr(139), Question::Confirmation, Question::YesNo, 0, 0) == Question::ResultYes;
}

void BoxRestart::SBhardResetClick()
{
    if (restartConfirmed())
        RIAVVIA();
}

void BoxRestart::SBsoftResetClick()
{
    if (restartConfirmed())
        RIAVVIASOFT(false);
}

void BoxRestart::closeConnection()
{
    try {
        m_connection.TempDirAndConnect(1);
    } catch (...) {
        // The box's restart has broken the connections; what is left is closed anyway.
    }
}

void BoxRestart::RIAVVIA()
{
    std::exception_ptr error;
    try {
        if (m_connection.TempDirAndConnect(0)) {
            m_connection.uploadResource("RB", "dt.2", RbBoxPath);
            m_connection.TelnetString("chmod 755 " + RbBoxPath, true);
            m_connection.WaitPrompt(2000);
            const std::optional<QString> failure = startRb();
            try {
                if (failure) {
                    m_connection.removeBoxFiles({RbBoxPath}, CleanUpWaitMs);
                    m_host.TkDebug("rb: " + *failure);
                    m_host.MyDlg("The box could not be restarted:\r" + *failure, Question::Error, Question::Ok, 0,
                                 BeepError);
                } else {
                    m_host.MyDlg(m_host.GetStr(124), Question::Information, Question::Ok, 0, 0);
                }
            } catch (...) {
                // The closing message changes nothing on the box.
            }
        }
    } catch (...) {
        error = std::current_exception();
        m_connection.removeBoxFiles({RbBoxPath}, CleanUpWaitMs);
    }
    closeConnection();
    if (error)
        showUnhandledError(error);
}

// Starts rb and waits a little for its exit status. Status 0, or the end of
// the connection once the command has gone out (the box is already going
// down, maybe before the shell's echo came back), is a restart; otherwise rb's
// failure line or the shell's own answer.
std::optional<QString> BoxRestart::startRb()
{
    m_connection.keepInStep(); // chmod's prompt, when its wait ended on its limit
    CommandAnswer answer(RbStatusTag);
    LineWatch watch(m_connection.parser(), [&answer](const std::string& line) { answer.line(line); });
    m_connection.TelnetString(withMarker(RbBoxPath, RbStatusTag), true);
    QElapsedTimer clock;
    clock.start();
    try {
        m_connection.waitUntil([&] { return answer.settled() || clock.hasExpired(RbAnswerMs); }, 10);
    } catch (const ConnectionLost&) {
        m_host.TkDebug("rb: the connection ended after the command went out");
    } catch (const BoxLineError&) {
        // Not an answer of rb's; the box's restart may well have caused it.
    }
    return rbFailure(answer);
}

void BoxRestart::RIAVVIASOFT(bool connected)
{
    std::exception_ptr error;
    std::optional<QString> refusal;
    try {
        if (!connected && !m_connection.TempDirAndConnect(0)) {
            closeConnection();
            return;
        }
        refusal = sendRebootRequest();
        QCoreApplication::processEvents();
    } catch (...) {
        error = std::current_exception();
    }
    closeConnection();
    if (error) {
        showUnhandledError(error);
        return;
    }
    if (refusal) {
        m_host.MyDlg(*refusal, Question::Error, Question::Ok, 0, BeepError);
        return;
    }
    m_host.MyDlg(m_host.GetStr(140) + "\r" + m_host.GetStr(141), Question::Information, Question::Ok, 0, 0);
}

// Sends the reboot request and waits for the prompt for at most 3000 ms.
// Returns nullopt when the box is restarting: wget's status 0, no status (the
// box went down first), or an answer that broke off after the request went
// through. Otherwise the message for the user, with wget's own error line or
// the shell's answer.
std::optional<QString> BoxRestart::sendRebootRequest()
{
    m_connection.keepInStep();
    CommandAnswer answer(WebRequestStatusTag);
    QString wgetError;
    LineWatch watch(m_connection.parser(), [&](const std::string& line) {
        answer.line(line);
        if (auto w = wgetErrorIn(line))
            wgetError = *w;
    });
    QString command;
    try {
        command = m_connection.webRequestCommandFor(RebootPath);
    } catch (const WebLoginError& error) {
        return joined("The box's web interface was not called for the restart:",
                      QString(error.what()) + ".\rTelnet and FTP work with this login.");
    }
    m_connection.TelnetString(withMarker(command, WebRequestStatusTag), true);
    m_connection.WaitPrompt(3000);
    if (!answer.status() || *answer.status() == 0)
        return std::nullopt;
    m_host.TkDebug(QString("reboot request: wget ended with status %1").arg(*answer.status()));
    if (!wgetError.isEmpty()) {
        if (webAnswerOf(wgetError) == WebAnswer::Restarting)
            return std::nullopt;
        return joined("The web interface of the box refused the restart request.", m_connection.redacted(wgetError));
    }
    QStringList said;
    for (const QString& line : answer.said())
        said << m_connection.redacted(line);
    return joined("The box could not be restarted:", said.join('\r'));
}

QString BoxRestart::joined(const QString& first, const QString& then)
{
    return then.isEmpty() ? first : first + "\r" + then;
}

} // namespace tk
