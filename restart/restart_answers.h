#pragma once
// What the box answers to a restart request, read from its output lines.
//
// Both restarts send their command followed by a marker line with its exit
// status (withMarker), so a restart the box could not make is seen: rb's failure
// line or the shell's own answer ("Permission denied", "not found"), and a
// web request the box's web interface refused.

#include "connection/box_marker.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

namespace tk {

inline constexpr std::string_view RbStatusTag = "TK_RB_STATUS=";
inline constexpr std::string_view WebRequestStatusTag = "TK_WGET_STATUS=";

// Follows the lines that come after a command sent as withMarker(command, tag):
// the shell's echo of the command line, what the command printed, the status.
class CommandAnswer {
public:
    explicit CommandAnswer(std::string_view tag) : m_tag(tag) {}
    void line(const std::string& line);
    // The echo of the command line has come: the shell has taken the command.
    bool echoed() const { return m_echoed; }
    bool settled() const { return m_status.has_value(); }
    const std::optional<int>& status() const { return m_status; }
    // The non-empty lines between the echo and the status line, trimmed.
    const QStringList& said() const { return m_said; }

private:
    std::string m_tag;
    bool m_echoed = false;
    std::optional<int> m_status;
    QStringList m_said;
};

// rb's line when it reports that it could not restart the box ("failed open .."
// or "FP_IOCTL_REBOOT sucks."), without its line end; nullopt otherwise.
std::optional<QString> rbFailureIn(const std::string& line);

// Why rb did not restart the box, from its answer; nullopt when it did (status
// 0), or when no status came after the echo (the box went down first).
std::optional<QString> rbFailure(const CommandAnswer& answer);

// wget's own error line ("wget: server returned error: ..."), trimmed.
std::optional<QString> wgetErrorIn(const std::string& line);

// What wget's error line says about the web interface: the answer broke off
// after the request went through, as it does when the box goes down while it
// answers (restarting); an HTTP error (401, 403, 404), nothing listening or
// any other failure is a refusal.
enum class WebAnswer { Refused, Restarting };
WebAnswer webAnswerOf(const QString& wgetError);

} // namespace tk
