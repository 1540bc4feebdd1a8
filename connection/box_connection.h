#pragma once
// The connection to the box that every box operation runs inside.
//
//   if (conn.TempDirAndConnect(0)) {           // disables the window, logs in
//       conn.uploadResource("BK", "bk", "/tmp/bk");
//       conn.sendCommand("chmod 755 /tmp/bk"); // command + CR, prompt wait
//       conn.state().BackupState = 1;
//       conn.TelnetString("/tmp/bk", true);
//       conn.waitUntil([&] { return conn.state().BackupState != 1; });
//   }
//   conn.TempDirAndConnect(1);                 // always, whatever happened
//
// It owns the telnet command channel, the FTP client, the line parser and the
// run-state fields, and reaches the main window only through ConnectionHost.
// Waits pump Qt events. A wait without a time limit ends with ConnectionLost
// when the command channel closes or fails, or when the program is closing;
// an error kept while a box line was interpreted ends any wait with
// BoxLineError.
//
// Closing the program is held while an operation runs: the main window asks
// inOperation() in its close handler, answers closeRequested() from then on
// (so the operation's wait ends at once) and closes on operationEnded().

#include "connection_errors.h"
#include "connection_host.h"
#include "ftp_client.h"
#include "line_parser.h"
#include "run_state.h"
#include "telnet_connection.h"
#include "transfer_progress.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tk {

// How long removeBoxFiles waits for the box after a failed or ended operation.
inline constexpr int CleanUpWaitMs = 3000;

class BoxConnection : public QObject, private LineParserSink {
    Q_OBJECT
public:
    explicit BoxConnection(ConnectionHost& host, QObject* parent = nullptr);
    ~BoxConnection() override;

    RunState& state() { return m_state; }
    // The command channel and the FTP connection.
    TelnetConnection& TnCnx1() { return m_telnet; }
    FtpClient& IdFTP1() { return m_ftp; }
    LineParser& parser() { return m_parser; }
    TransferProgress& progress() { return m_progress; }

    // Mode 0 connects (returns whether the login worked; a failed login or a
    // temporary folder that failed its check has been told to the user, and
    // nothing was connected then), mode 1 disconnects in any state (returns
    // false).
    bool TempDirAndConnect(int mode);
    // From mode 0 until mode 1.
    bool inOperation() const { return m_inOperation; }
    // Telnet login: 0 logged in, 1 no login prompt, 2 refused or unfinished, 3 the box closed
    // the connection after its login prompt.
    int TELNETConnect();
    // FTP login; true once the connected event has been seen.
    bool FTPConnect();
    // Sends text on the command channel, with one CR when addCR.
    void TelnetString(const QString& text, bool addCR);
    // Waits for the prompt "TK>" for at most timeoutMs (0: no limit); eachPass hears how long
    // the wait has run after every pass that did not see the prompt.
    bool WaitPrompt(int timeoutMs, const std::function<void(qint64 waitedMs)>& eachPass = {});
    // A shell command run to its prompt: TelnetString with CR, WaitPrompt(0). When a wait
    // before it ended on its time limit, the channel is brought into step first.
    void sendCommand(const QString& command);

    // Brings the command channel into step: a marker line is asked for and awaited, with the
    // prompt behind it, so that every prompt still owed by an earlier command (one whose wait
    // ended on its time limit) has come. Ends like waitUntil.
    void bringIntoStep();
    // bringIntoStep when a wait since the last one ended before its prompt came.
    void keepInStep();
    bool outOfStep() const { return m_outOfStep; }
    // Starts a box program whose end is awaited (er, re, bk): the channel is brought into
    // step, then the command line goes out, unless the program is closing (ConnectionLost).
    void startProgram(const QString& commandLine);
    // The prompt has come back since the channel was last brought into step: the program
    // started then has ended.
    bool programEnded() const { return m_state.PromptCount != m_promptsWhenInStep; }

    // Pumps events until done() holds, in passes of at most sleepMs that end
    // as soon as something arrives; ends with ConnectionLost when the command
    // channel goes or the program closes.
    void waitUntil(const std::function<bool()>& done, int sleepMs = 5);
    // waitUntil for a box program that writes the flash: a close request does not end it,
    // because closing the command channel hangs up the program's terminal, which ends it.
    void waitThroughClose(const std::function<bool()>& done, int sleepMs = 5);

    // How a wait for a box program ends besides done(): when nothing has come from the box
    // for the silence limit of its kind, the user is told that the box stopped answering and
    // asked whether to go on waiting (no: WaitAbandoned). A lost connection ends it
    // (ConnectionLost). A close request ends it at once, unless the program writes the flash:
    // then, unless canStop() holds (nothing has been written yet), the user is asked whether
    // to close all the same (yes: WaitAbandoned; no: the wait goes on, and the window closes
    // once the operation has ended).
    struct ProgramWait {
        enum Kind { Flash, Copy }; // er, re, bk print a line per block; un and tar copy for minutes
        Kind kind = Flash;
        bool writesFlash = false;
        std::function<bool()> canStop;
        // A copy on the device (un, tar): silent for minutes, writes no flash.
        static ProgramWait copy()
        {
            ProgramWait how;
            how.kind = Copy;
            return how;
        }
    };
    void waitForBoxProgram(const std::function<bool()>& done, const ProgramWait& how, int sleepMs = 5);
    // The user asked to close and chose to wait for the flash instead (in this operation).
    bool closeDeclined() const { return m_closeDeclined; }
    // The silence limits of the two kinds (60 s and ten minutes unless set).
    void setSilenceLimits(qint64 flashMs, qint64 copyMs)
    {
        m_flashSilenceMs = flashMs;
        m_copySilenceMs = copyMs;
    }

    // TempDir + "/" + pcName.
    QString tempFile(const QString& pcName) const;
    // Writes the resource ":/box/<name>" to TempDir/pcName; returns that path.
    QString writeResource(const QString& name, const QString& pcName);
    // writeResource, then an FTP upload to boxPath.
    void uploadResource(const QString& name, const QString& pcName, const QString& boxPath);
    // The reply file boxPath as text lines. With minBytes > 0 a file smaller
    // than that counts as no answer and is not fetched (nullopt). The PC copy
    // TempDir/pcName (default: the box file's name) is replaced.
    std::optional<QStringList> fetchReplyFile(const QString& boxPath, qint64 minBytes = 0,
                                              const QString& pcName = {});
    // Runs an FTP step; when it fails, the FTP session is logged in again and the step tried
    // again, up to `attempts` tries in all (a box's FTP server may drop a session that stayed
    // idle while a box program ran); a failure on the PC's side (FtpLocalFileError) is the
    // last try at once. After each failed try `failed` hears the error and
    // whether that try was the last; it may throw to end the tries. When it lets the last
    // error pass, that error is thrown on.
    void withFtpLoginAgain(const std::function<void()>& step, int attempts,
                           const std::function<void(const FtpError& error, bool last)>& failed);
    // Removes files from the box after a failure or when the program closes:
    // interrupts what runs in the foreground (unless !interrupt: the shell then
    // runs rm once that program has ended), then runs rm and waits at most
    // waitMs for it, also while the program is closing; over FTP when only
    // that connection stands. Never fails.
    void removeBoxFiles(const QStringList& boxPaths, int waitMs, bool interrupt = true) noexcept;

    // The box calls its own web interface at path, then the prompt is awaited
    // for at most waitMs (0: no limit; negative: no wait). A login that cannot go
    // into the URL sends nothing: the user is told why (tellWebLoginRefused).
    void sendWebRequest(const QString& path, int waitMs);
    // Throws WebLoginError for a login that cannot go into the URL.
    QString webRequestCommandFor(const QString& path) const;
    // The text with the box's password shown as "********".
    QString redacted(const QString& text) const;
    // Tells the user why the web interface was not called, once per operation.
    void tellWebLoginRefused(const WebLoginError& error);

    // Event handlers of the two connections (bound in the constructor).
    void TnCnx1DataAvailable(const QByteArray& chunk);
    void IdFTP1Connected() { m_state.FtpConnected = true; }
    void IdFTP1Disconnected() { m_state.FtpConnected = false; }
    void IdFTP1Work(qint64 bytesMoved) { m_progress.IdFTP1Work(bytesMoved); }

    // Progress displays (see TransferProgress).
    void SetPercento(int percent) { m_progress.SetPercento(percent); }
    void MB_SetPercento(int percent) { m_progress.MB_SetPercento(percent); }
    void Zip1Progress(int16_t progress) { m_progress.Zip1Progress(progress); }

    // Keep-alive NOOP of the FTP connection (skipped while a transfer runs or
    // when FTP is not connected).
    void keepAliveNoop();
    // The keep-alive of the archive writer's progress: a failure is only noted.
    void packingKeepAlive();

    // How the waits spend their passes and read the time; tests count the
    // passes and keep the time with them. waitForEvents processes events until
    // something arrives or ms have passed; elapsedMs counts from any fixed moment.
    void setWaitHooks(std::function<void(int ms)> waitForEvents, std::function<qint64()> elapsedMs)
    {
        m_waitForEvents = std::move(waitForEvents);
        m_elapsedMs = std::move(elapsedMs);
    }

signals:
    // Mode 0 begins: an operation starts.
    void operationStarting();
    // Mode 1 has run: the connections are closed and the window is enabled.
    void operationEnded();

private:
    // LineParserSink
    void send(const std::string& bytes) override;
    void ftpNoop() override;
    void setWaitBar(int percent) override;
    void setWaitLabel(const std::string& text) override;
    std::string loginName() override;
    std::string password() override;

    void pass(int sleepMs);
    void waitFor(const std::function<bool()>& done, int sleepMs, bool endOnClose);
    bool unlimitedWaitMustEnd() const;

    ConnectionHost& m_host;
    RunState m_state;
    TelnetConnection m_telnet;
    FtpClient m_ftp;
    LineParser m_parser;
    TransferProgress m_progress;
    std::function<void(int)> m_waitForEvents;
    std::function<qint64()> m_elapsedMs;
    bool m_inOperation = false;
    bool m_outOfStep = false;         // a prompt may still be owed
    qint64 m_lastHeardMs = 0;         // when the box last sent something
    qint64 m_flashSilenceMs = 60000;
    qint64 m_copySilenceMs = 600000;
    bool m_closeDeclined = false;     // the user chose to wait for the flash rather than close
    uint32_t m_promptsWhenInStep = 0; // PromptCount right after the last bringIntoStep
    unsigned m_markers = 0;           // markers asked for on this connection
    bool m_webLoginRefusalTold = false;
};

} // namespace tk
