#include "box_marker.h"

namespace tk {

namespace {

constexpr std::string_view kTagStart = "TK_";

// The tag as the command line holds it: its start and the rest in two halves, "TK_''NAME=".
std::string quotedTag(std::string_view tag)
{
    const size_t cut = tag.substr(0, kTagStart.size()) == kTagStart ? kTagStart.size() : tag.size() / 2;
    return std::string(tag.substr(0, cut)) + "''" + std::string(tag.substr(cut));
}

} // namespace

QString withMarker(const QString& command, std::string_view tag)
{
    const QString echo = QStringLiteral("echo ") + QString::fromStdString(quotedTag(tag)) + QStringLiteral("$?");
    return command.isEmpty() ? echo : command + QStringLiteral("; ") + echo;
}

std::optional<int> markerStatusIn(std::string_view line, std::string_view tag)
{
    const size_t at = line.find(tag);
    if (at == std::string_view::npos)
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
        return std::nullopt;
    return status;
}

bool isMarkerEcho(std::string_view line, std::string_view tag)
{
    return line.find(quotedTag(tag) + "$?") != std::string_view::npos;
}

} // namespace tk
