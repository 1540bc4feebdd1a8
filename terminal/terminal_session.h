#pragma once
// What the terminal window does, without its widgets: a telnet connection and an FTP
// connection of its own to the box, the automatic login with the main window's user name
// and password, the change to the start folder, and the folder list that follows "cd".
//
// The FTP connection is the terminal's own, so a box operation of the main window neither
// fails because the terminal is open nor loses its connection when the terminal closes.
// The password goes only to the box: never to the screen nor to the debug sink.
#include "connection/connection_host.h"
#include "connection/ftp_client.h"
#include "connection/telnet_connection.h"
#include "terminal/auto_login.h"
#include "terminal/dir_entry.h"
#include "terminal/terminal_screen.h"
#include "terminal/typed_line.h"

#include <QList>
#include <QObject>

#include <functional>

namespace tk {

class TerminalSession : public QObject {
    Q_OBJECT
public:
    // operationRunning tells whether a box operation of the main window runs (its
    // temporary folder is then left alone).
    TerminalSession(ConnectionHost& host, std::function<bool()> operationRunning,
                    QObject* parent = nullptr);
    ~TerminalSession() override;

    // Host of the terminal's telnet connection, and the folder the shell and the folder
    // list start in; set by whoever opens the window, before it opens.
    QString HostName;
    QString StartDir = QStringLiteral("/");

    // Opening: the FTP connection logs in (its error propagates and nothing is started),
    // then the telnet connection starts.
    void FormShow();
    // Closing: both connections end; the temporary folder is wiped unless an operation runs.
    void FormHide();
    bool isStarted() const { return m_started; }

    // Received data: looked at by the automatic login, then shown.
    void TnEmulVT1DataAvailable(const QByteArray& chunk);
    // One typed character, before it goes to the box: the typed-line tracking.
    void Memo1KeyPress(char character);
    // Sends as typed (no tracking); nothing when the connection is not open.
    void sendToBox(const QByteArray& bytes);
    // Changes the FTP folder and lists it; errors are ignored.
    void followFolder(const QString& folder);
    void GetFTPDirectory();

    bool connectionOpen() const { return m_telnet.isOpen(); }
    bool AutoLoginDone() const { return m_login.finished(); }
    bool loginRefused() const { return m_login.step() == AutoLogin::Step::Refused; }
    TerminalScreen& screen() { return m_screen; }
    const QList<DirEntry>& DirEntries() const { return m_dirEntries; }
    const TypedLine& typedLine() const { return m_typedLine; }
    FtpClient& ftp() { return m_ftp; }

signals:
    void directoryListed();

private:
    void answer(AutoLogin::Answer answer);
    void onConnected();
    void onLost();

    ConnectionHost& m_host;
    std::function<bool()> m_operationRunning;
    TerminalScreen m_screen;
    TelnetConnection m_telnet;
    FtpClient m_ftp;
    AutoLogin m_login;
    TypedLine m_typedLine;
    QList<DirEntry> m_dirEntries;
    bool m_started = false;
};

} // namespace tk
