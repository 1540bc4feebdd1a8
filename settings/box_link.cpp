#include "settings/box_link.h"

#include "connection/box_connection.h"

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
    m_connection.TelnetString(m_connection.webRequestCommandFor(path), true);
    m_connection.WaitPrompt(0, whileWaiting);
}

FtpClient& BoxConnectionLink::ftp()
{
    return m_connection.IdFTP1();
}

} // namespace tk::settings
