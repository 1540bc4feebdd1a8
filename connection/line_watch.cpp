#include "line_watch.h"

#include <utility>

namespace tk {

LineWatch::LineWatch(LineParser& parser, std::function<void(const std::string&)> watcher)
    : m_parser(parser), m_previous(parser.lineObserver)
{
    m_parser.lineObserver = [previous = m_previous, watcher = std::move(watcher)](const std::string& line) {
        if (previous)
            previous(line);
        watcher(line);
    };
}

LineWatch::~LineWatch()
{
    m_parser.lineObserver = m_previous;
}

} // namespace tk
