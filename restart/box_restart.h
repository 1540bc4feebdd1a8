#pragma once
// Restart of the box.
//
// The hard restart uploads rb and starts it: the box restarts through its
// front panel. The soft restart asks the box's own web interface to reboot;
// the multiboot features call it as well, with their connection still open
// (RIAVVIASOFT(true)). Both run inside the connection bracket. Both read the
// exit status of their command: when the box answers that it will not
// restart (rb's failure line or the shell's answer, or the web interface's
// HTTP error), the user is told so, with what the box said, in place of the
// closing message.

#include "connection/box_connection.h"
#include "connection/connection_host.h"

#include <QObject>
#include <QString>

#include <optional>

class TForm1;

namespace tk {

class BoxRestart : public QObject {
    Q_OBJECT
public:
    BoxRestart(BoxConnection& connection, ConnectionHost& host, QObject* parent = nullptr);

    // The configuration page's buttons: a confirmation, then the restart.
    void SBhardResetClick();
    void SBsoftResetClick();

    // Hard restart with a connection of its own.
    void RIAVVIA();
    // Soft restart. With connected true the caller's open connection is used
    // and closed here; otherwise it connects itself.
    void RIAVVIASOFT(bool connected);

    // How long rb's answer is awaited once it has been started.
    static constexpr int RbAnswerMs = 2000;

private:
    bool restartConfirmed();
    std::optional<QString> startRb();
    std::optional<QString> sendRebootRequest();
    void closeConnection();
    static QString joined(const QString& first, const QString& then);

    BoxConnection& m_connection;
    ConnectionHost& m_host;
};

// Creates the restart as a child of the form, on the form's box session
// (attachBoxSession must have run), and connects SBhardReset and SBsoftReset.
BoxRestart& attachBoxRestart(TForm1& form);

// The restart attached to the form, or nullptr.
BoxRestart* boxRestartOf(TForm1& form);

} // namespace tk
