#pragma once
// Marker lines on the command channel: a command followed by a line that the box prints on
// request, carrying the command's exit status ("<command>; echo TK_''NAME=$?"). The line is
// printed from two quoted halves, so that the shell's echo of the command line, which may reach
// the parser cut anywhere, never reads as the line itself.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tk {

// `tag` is "TK_" + a name + "=" ("TK_REMOVED="). An empty command prints only the marker,
// with the status of the command before.
QString withMarker(const QString& command, std::string_view tag);

// The exit status on the marker line of `tag`; nullopt for every other line, the shell's echo
// of the command line included.
std::optional<int> markerStatusIn(std::string_view line, std::string_view tag);

// The shell's echo of a command line sent withMarker(…, tag): the shell has taken the command.
bool isMarkerEcho(std::string_view line, std::string_view tag);

} // namespace tk
