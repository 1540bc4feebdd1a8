#pragma once
// What the box answers to a restart request, read from its output lines.
//
// rb prints one line when it cannot restart the box and nothing when it can.
// The reboot web request is followed by an echo of wget's exit status, so a
// request the box's web interface refused (or could not take) is seen too.

#include <QString>

#include <optional>
#include <string>
#include <utility>

namespace tk {

// Follows the lines that come after rb was started: its failure line, or the
// shell's prompt after the echo of rb's command line (rb has ended without a
// failure). A prompt before that echo belongs to the command before.
class RbAnswer {
public:
    explicit RbAnswer(std::string commandLine) : m_commandLine(std::move(commandLine)) {}
    void line(const std::string& line);
    // A failure line or the prompt after rb has come.
    bool settled() const { return m_failure || m_ended; }
    const std::optional<QString>& failure() const { return m_failure; }

private:
    std::string m_commandLine;
    bool m_echoed = false;
    bool m_ended = false;
    std::optional<QString> m_failure;
};

// rb's line when it reports that it could not restart the box ("failed open .."
// or "FP_IOCTL_REBOOT sucks."), without its line end; nullopt otherwise.
std::optional<QString> rbFailureIn(const std::string& line);

// The shell command that sends the web request `webCommand` and then prints
// wget's exit status on a line of its own.
QString withWebRequestStatus(const QString& webCommand);

// The exit status printed by withWebRequestStatus's echo; nullopt for every
// other line (the shell's echo of the command line included).
std::optional<int> webRequestStatusIn(const std::string& line);

// wget's own error line ("wget: server returned error: ..."), trimmed.
std::optional<QString> wgetErrorIn(const std::string& line);

} // namespace tk
