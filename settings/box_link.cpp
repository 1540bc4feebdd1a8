#include "settings/box_link.h"

#include "connection/box_connection.h"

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

// The status the echo behind the command printed; the echo of the command line itself
// ("...=$?") carries no digits.
int statusIn(const std::string& line)
{
    const size_t at = line.find(kStatusTag);
    if (at == std::string::npos)
        return -1;
    int status = 0;
    size_t i = at + kStatusTag.size();
    const size_t digitsFrom = i;
    while (i < line.size() && i - digitsFrom < 3 && line[i] >= '0' && line[i] <= '9')
        status = status * 10 + (line[i++] - '0');
    return i > digitsFrom ? status : -1;
}
} // namespace

int BoxConnectionLink::commandStatus(const QString& line)
{
    LineParser& parser = m_connection.parser();
    const auto previous = parser.lineObserver;
    int status = -1;
    parser.lineObserver = [&](const std::string& heard) {
        if (previous)
            previous(heard);
        if (status < 0)
            status = statusIn(heard);
    };
    try {
        m_connection.sendCommand(line + QStringLiteral("; echo ") + QLatin1String(kStatusTag.data(), static_cast<qsizetype>(kStatusTag.size())) + QStringLiteral("$?"));
    } catch (...) {
        parser.lineObserver = previous;
        throw;
    }
    parser.lineObserver = previous;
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
