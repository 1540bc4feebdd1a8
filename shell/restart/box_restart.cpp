#include "shell/restart/box_restart.h"

#include "shell/people.h"
#include "shell/restart/line_watch.h"
#include "shell/restart/restart_answers.h"
#include "shell/tk_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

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
    }
    closeConnection();
    if (error)
        showUnhandledError(error);
}

// Starts rb and waits a little for its answer: a failure line, or the prompt
// of the shell after it (rb has asked the front panel to restart the box), or
// the end of the connection (the box is already going down).
std::optional<QString> BoxRestart::startRb()
{
    RbAnswer answer(RbBoxPath.toStdString());
    LineWatch watch(m_connection.parser(), [&answer](const std::string& line) { answer.line(line); });
    m_connection.TelnetString(RbBoxPath, true);
    QElapsedTimer clock;
    clock.start();
    try {
        m_connection.waitUntil([&] { return answer.settled() || clock.hasExpired(RbAnswerMs); }, 10);
    } catch (const ConnectionLost&) {
        // The box is going down, or the program is closing: no failure line came.
    } catch (const BoxLineError&) {
        // Not an answer of rb's; the box's restart may well have caused it.
    }
    return answer.failure();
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
        QString msg = "The web interface of the box refused the restart request.";
        if (!refusal->isEmpty())
            msg += "\r" + *refusal;
        m_host.MyDlg(msg, Question::Error, Question::Ok, 0, BeepError);
        return;
    }
    m_host.MyDlg(m_host.GetStr(140) + "\r" + m_host.GetStr(141), Question::Information, Question::Ok, 0, 0);
}

// Sends the reboot request and waits for the prompt for at most 3000 ms.
// Returns nullopt unless wget reported a failure; then wget's own error line
// (or an empty text when none came).
std::optional<QString> BoxRestart::sendRebootRequest()
{
    std::optional<int> status;
    QString wgetError;
    LineWatch watch(m_connection.parser(), [&](const std::string& line) {
        if (auto s = webRequestStatusIn(line))
            status = s;
        else if (auto w = wgetErrorIn(line))
            wgetError = *w;
    });
    m_connection.TelnetString(withWebRequestStatus(m_connection.webRequestCommandFor(RebootPath)), true);
    m_connection.WaitPrompt(3000);
    if (!status || *status == 0)
        return std::nullopt;
    m_host.TkDebug(QString("reboot request: wget ended with status %1").arg(*status));
    return withoutPassword(wgetError);
}

QString BoxRestart::withoutPassword(const QString& text) const
{
    const QString secret = m_host.password();
    if (secret.isEmpty())
        return text;
    if (text.contains(secret) || text.contains(QString::fromLatin1(QUrl::toPercentEncoding(secret))))
        return {};
    return text;
}

} // namespace tk
