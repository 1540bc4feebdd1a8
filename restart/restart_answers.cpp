#include "restart/restart_answers.h"

#include "connection/visible_text.h"

namespace tk {

QString withStatus(const QString& command, std::string_view tag)
{
    return command + "; echo " + QString::fromLatin1(tag.data(), static_cast<qsizetype>(tag.size())) + "$?";
}

std::optional<int> statusIn(const std::string& line, std::string_view tag)
{
    const size_t at = line.find(tag);
    if (at == std::string::npos)
        return std::nullopt;
    size_t i = at + tag.size();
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

void CommandAnswer::line(const std::string& line)
{
    if (settled())
        return;
    if ((m_status = statusIn(line, m_tag)))
        return;
    if (line.find(m_tag + "$?") != std::string::npos) {
        m_echoed = true;
        return;
    }
    if (!m_echoed)
        return; // a late answer of the command before
    const QString text = visibleLine(line);
    if (!text.isEmpty())
        m_said << text;
}

std::optional<QString> rbFailureIn(const std::string& line)
{
    if (line.find("failed open ..") != std::string::npos
        || line.find("FP_IOCTL_REBOOT sucks.") != std::string::npos)
        return visibleLine(line);
    return std::nullopt;
}

std::optional<QString> rbFailure(const CommandAnswer& answer)
{
    if (!answer.status() || *answer.status() == 0)
        return std::nullopt;
    for (const QString& said : answer.said())
        if (auto failure = rbFailureIn(said.toStdString()))
            return failure;
    if (!answer.said().isEmpty())
        return answer.said().join('\r');
    return QString("rb ended with status %1").arg(*answer.status());
}

std::optional<QString> wgetErrorIn(const std::string& line)
{
    const QString text = visibleLine(line);
    if (text.startsWith("wget: "))
        return text;
    return std::nullopt;
}

WebAnswer webAnswerOf(const QString& wgetError)
{
    // Only an answer that broke off after the request went through counts as the box going
    // down; an HTTP error, nothing listening, or anything else is a refusal.
    for (const char* brokeOff : {"error getting response", "short read", "reset by peer", "connection closed"})
        if (wgetError.contains(QLatin1String(brokeOff), Qt::CaseInsensitive))
            return WebAnswer::Restarting;
    return WebAnswer::Refused;
}

} // namespace tk
