#include "settings/box_link.h"

#include "connection/box_connection.h"

#include <QElapsedTimer>

namespace tk::settings {

bool BoxConnectionLink::connect()
{
    return m_connection.TempDirAndConnect(0);
}

void BoxConnectionLink::disconnect()
{
    m_connection.TempDirAndConnect(1);
}

void BoxConnectionLink::sendCommand(const QString& line)
{
    m_connection.sendCommand(line);
}

void BoxConnectionLink::webRequest(const QString& path, const std::function<void(qint64 waitedMs)>& whileWaiting)
{
    // One wait for the prompt: a prompt that arrives at any moment ends it, however long the
    // box takes, and the waiting is reported in every pass.
    QString command;
    try {
        command = m_connection.webRequestCommandFor(path);
    } catch (const WebLoginError& error) {
        m_connection.tellWebLoginRefused(error);
        return;
    }
    m_connection.TelnetString(command, true);
    RunState& state = m_connection.state();
    state.PromptSeen = false;
    QElapsedTimer waited;
    waited.start();
    m_connection.waitUntil(
        [&] {
            if (state.PromptSeen)
                return true;
            if (whileWaiting)
                whileWaiting(waited.elapsed());
            return false;
        },
        10);
}

FtpClient& BoxConnectionLink::ftp()
{
    return m_connection.IdFTP1();
}

} // namespace tk::settings
