#pragma once
// What the settings transfers need of the program around them: its message routine and
// texts, the wait window's displays, and an open box connection.
#include <QString>
#include <QStringList>

#include <functional>

namespace tk {
class FtpClient;
}

namespace tk::settings {

class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    virtual int MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep) = 0;
    virtual QString GetStr(int index) const = 0;

    // The wait window: bar GA with its label GALabel, and the message line LBL1.
    virtual void setProgress(int value, const QString& label) = 0;
    virtual void setStatus(const QString& text) = 0;
    // Lets pending window messages run.
    virtual void processEvents() = 0;
};

// The box connection as the transfers use it; every call blocks and raises on failure.
class SettingsBoxLink {
public:
    virtual ~SettingsBoxLink() = default;

    // The connect and disconnect bracket. connect() returns false when the box refused or did
    // not answer (the user has been told); disconnect() may run in any state.
    virtual bool connect() = 0;
    virtual void disconnect() = 0;

    // A shell command run to its prompt.
    virtual void sendCommand(const QString& line) = 0;
    // A shell command run to its prompt; its exit status, -1 when none was seen.
    virtual int commandStatus(const QString& line) = 0;
    // Removes a file or folder from the box while the connection stands; never fails.
    virtual void removeFromBox(const QString& boxPath) noexcept = 0;

    // A request to the box's own web interface ("/cgi-bin/" + name), run on the box; waits
    // for the prompt once, calling whileWaiting with the time waited so far in every pass.
    // Whether the web interface took it: false when it was not called (a login a web address
    // cannot carry, told to the person) or did not answer it.
    virtual bool webRequest(const QString& path, const std::function<void(qint64 waitedMs)>& whileWaiting) = 0;

    virtual FtpClient& ftp() = 0;
};

// Kinds, buttons and beeps of MyDlg.
enum : int { kWarning = 0, kError = 1, kInformation = 2 };
enum : int { kButtonOk = 4 };
enum : unsigned { kBeepDefault = 0, kBeepError = 16, kBeepInfo = 64 };

} // namespace tk::settings
