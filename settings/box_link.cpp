#include "settings/box_link.h"

#include "connection/box_connection.h"
#include "connection/box_marker.h"
#include "connection/line_watch.h"

#include <string>
#include <string_view>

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

namespace {
constexpr std::string_view kStatusTag = "TK_SETTINGS_STATUS=";
} // namespace

int BoxConnectionLink::commandStatus(const QString& line)
{
    int status = -1;
    const LineWatch watch(m_connection.parser(), [&](const std::string& heard) {
        if (status < 0)
            status = markerStatusIn(heard, kStatusTag).value_or(-1);
    });
    try {
        m_connection.sendCommand(withMarker(line, kStatusTag));
    } catch (const ConnectionLost&) {
        // A status heard means the command has ended; only the prompt behind it was lost, and
        // the next command finds the connection gone.
        if (status < 0)
            throw;
    }
    return status;
}

void BoxConnectionLink::removeFromBox(const QString& boxPath) noexcept
{
    try {
        m_connection.sendCommand(QStringLiteral("rm -rf ") + boxPath);
    } catch (...) {
        // The connection is gone; the box's /tmp goes at its next start.
    }
}

bool BoxConnectionLink::webRequest(const QString& path, const std::function<void(qint64 waitedMs)>& whileWaiting)
{
    QString command;
    try {
        command = m_connection.webRequestCommandFor(path);
    } catch (const WebLoginError& error) {
        m_connection.tellWebLoginRefused(error);
        return false;
    }
    // The request's exit status is wget's: 0 once the web interface has answered it.
    int status = -1;
    const LineWatch watch(m_connection.parser(), [&](const std::string& heard) {
        if (status < 0)
            status = markerStatusIn(heard, kStatusTag).value_or(-1);
    });
    // One wait for the prompt: a prompt that arrives at any moment ends it, however long the
    // box takes, and the waiting is reported in every pass.
    m_connection.keepInStep();
    m_connection.TelnetString(withMarker(command, kStatusTag), true);
    m_connection.WaitPrompt(0, whileWaiting);
    return status == 0;
}

FtpClient& BoxConnectionLink::ftp()
{
    return m_connection.IdFTP1();
}

} // namespace tk::settings
