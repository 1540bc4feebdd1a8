#include "shell/restart/restart_answers.h"

#include <string_view>

namespace tk {

namespace {

constexpr std::string_view StatusTag = "TK_WGET_STATUS=";

QString trimmed(const std::string& line)
{
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).trimmed();
}

// The shell's echo of a command line: the line itself, maybe behind the prompt.
// The echo of another command that merely names it ("chmod 755 /tmp/rb") is not.
bool isEchoOf(const std::string& line, const std::string& command)
{
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.size() < command.size() || text.substr(text.size() - command.size()) != command)
        return false;
    text.remove_suffix(command.size());
    return text.empty() || text.back() == '>';
}

} // namespace

std::optional<QString> rbFailureIn(const std::string& line)
{
    if (line.find("failed open ..") != std::string::npos
        || line.find("FP_IOCTL_REBOOT sucks.") != std::string::npos)
        return trimmed(line);
    return std::nullopt;
}

void RbAnswer::line(const std::string& line)
{
    if (settled())
        return;
    if ((m_failure = rbFailureIn(line)))
        return;
    if (isEchoOf(line, m_commandLine))
        m_echoed = true;
    else if (m_echoed && line.find("TK>") != std::string::npos)
        m_ended = true;
}

QString withWebRequestStatus(const QString& webCommand)
{
    return webCommand + "; echo " + QString::fromLatin1(StatusTag.data(), StatusTag.size()) + "$?";
}

std::optional<int> webRequestStatusIn(const std::string& line)
{
    const size_t at = line.find(StatusTag);
    if (at == std::string::npos)
        return std::nullopt;
    size_t i = at + StatusTag.size();
    int status = 0;
    int digits = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 3) {
        status = status * 10 + (line[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt; // the echo of the command line itself: "...=$?"
    return status;
}

std::optional<QString> wgetErrorIn(const std::string& line)
{
    const QString text = trimmed(line);
    if (text.startsWith("wget: "))
        return text;
    return std::nullopt;
}

} // namespace tk
