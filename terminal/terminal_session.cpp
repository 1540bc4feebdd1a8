#include "terminal/terminal_session.h"

#include "connection/box_address.h"
#include "core/box_bytes.h"

namespace tk {

TerminalSession::TerminalSession(ConnectionHost& host, std::function<bool()> operationRunning,
                                 QObject* parent)
    : QObject(parent), m_host(host), m_operationRunning(std::move(operationRunning))
{
    connect(&m_telnet, &TelnetConnection::dataAvailable, this, &TerminalSession::TnEmulVT1DataAvailable);
    connect(&m_telnet, &TelnetConnection::connected, this, &TerminalSession::onConnected);
    connect(&m_telnet, &TelnetConnection::lost, this, &TerminalSession::onLost);
    // The screen's own answers (the cursor position report the box's line editing asks for).
    connect(&m_screen, &TerminalScreen::output, this, &TerminalSession::sendToBox);
}

TerminalSession::~TerminalSession()
{
    m_telnet.close();
}

void TerminalSession::FormShow()
{
    m_typedLine.clear();
    m_dirEntries.clear();
    m_login = AutoLogin();
    m_host.TEMP_DIR(true);
    m_ftp.quit();
    m_ftp.connectToHost(m_host.boxAddress(), m_host.loginName(), m_host.password());
    m_started = true;
    m_screen.reset();
    m_screen.writeStatus(QStringLiteral("Connecting to %1 ...").arg(HostName));
    m_host.TkDebug(QStringLiteral("Terminal: connecting to ") + HostName);
    m_telnet.connectToHost(HostName, 23);
}

void TerminalSession::FormHide()
{
    if (!m_started)
        return;
    m_started = false;
    m_telnet.close();
    try {
        m_ftp.quit();
    } catch (const FtpError&) {
    }
    m_dirEntries.clear();
    if (!m_operationRunning || !m_operationRunning())
        m_host.TEMP_DIR(false);
    m_host.TkDebug(QStringLiteral("Terminal: closed"));
}

void TerminalSession::onConnected()
{
    m_screen.writeStatus(QStringLiteral("Connected."));
}

void TerminalSession::onLost()
{
    if (m_telnet.lastError() == QAbstractSocket::RemoteHostClosedError)
        m_screen.writeStatus(QStringLiteral("Connection closed by the box."));
    else {
        m_screen.writeStatus(QStringLiteral("Connection failed: ") + m_telnet.errorString());
        emit m_screen.bell();
    }
}

void TerminalSession::TnEmulVT1DataAvailable(const QByteArray& chunk)
{
    const QByteArray shown = m_login.withoutPasswordEcho(chunk, m_host.password().toUtf8());
    const QList<AutoLogin::Answer> answers = m_login.inspect(shown);
    m_screen.write(shown);
    for (AutoLogin::Answer a : answers)
        answer(a);
}

void TerminalSession::answer(AutoLogin::Answer answer)
{
    switch (answer) {
    case AutoLogin::Answer::UserName:
        m_host.TkDebug(QStringLiteral("Terminal: user name sent"));
        sendToBox(m_host.loginName().toUtf8() + '\r');
        break;
    case AutoLogin::Answer::Password:
        m_host.TkDebug(QStringLiteral("Terminal: password sent"));
        sendToBox(m_host.password().toUtf8() + '\r');
        break;
    case AutoLogin::Answer::Refused:
        m_host.TkDebug(QStringLiteral("Terminal: the box refused the login"));
        m_screen.writeStatus(m_host.GetStr(32) + QLatin1Char(' ') + m_host.GetStr(34));
        break;
    case AutoLogin::Answer::StartFolder: {
        // One quoted word: a folder name cannot run anything in the box's shell. A name
        // that would break the line is not sent.
        if (StartDir.contains(QLatin1Char('\r')) || StartDir.contains(QLatin1Char('\n'))
            || StartDir.contains(QChar(0)))
            break;
        m_host.TkDebug(QStringLiteral("Terminal: logged in, changing to ") + StartDir);
        sendToBox("cd " + toBoxBytes(shellQuote(StartDir)) + '\r');
        followFolder(StartDir);
        break;
    }
    }
}

void TerminalSession::Memo1KeyPress(char character)
{
    if (const std::optional<QString> folder = m_typedLine.type(character))
        followFolder(*folder);
}

void TerminalSession::sendToBox(const QByteArray& bytes)
{
    if (!m_telnet.isOpen() || bytes.isEmpty())
        return;
    m_telnet.send(bytes);
}

void TerminalSession::followFolder(const QString& folder)
{
    try {
        m_ftp.changeDir(folder);
    } catch (const FtpError&) {
        return; // the list stays as it was
    }
    GetFTPDirectory();
}

void TerminalSession::GetFTPDirectory()
{
    m_dirEntries.clear();
    try {
        for (const QString& line : m_ftp.list())
            m_dirEntries << parseDirEntry(line);
    } catch (const FtpError&) {
    }
    emit directoryListed();
}

} // namespace tk
