#include "restart/restart_answers.h"

#include "connection/visible_text.h"

namespace tk {

void CommandAnswer::line(const std::string& line)
{
    if (settled())
        return;
    if ((m_status = markerStatusIn(line, m_tag)))
        return;
    if (isMarkerEcho(line, m_tag)) {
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
    // down; an HTTP error, nothing listening, or anything else is a refusal. Older wgets say
    // "no response from server" where newer ones say "error getting response".
    for (const char* brokeOff :
         {"error getting response", "no response from server", "short read", "reset by peer", "connection closed"})
        if (wgetError.contains(QLatin1String(brokeOff), Qt::CaseInsensitive))
            return WebAnswer::Restarting;
    return WebAnswer::Refused;
}

} // namespace tk
