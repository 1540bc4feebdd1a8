#pragma once
// Shows each line the box sends to a watcher for as long as the watch lives,
// before the line parser interprets it. An observer that was installed before
// keeps seeing every line and is put back when the watch ends.

#include "connection/line_parser.h"

#include <functional>
#include <string>

namespace tk {

class LineWatch {
public:
    LineWatch(LineParser& parser, std::function<void(const std::string&)> watcher);
    ~LineWatch();
    LineWatch(const LineWatch&) = delete;
    LineWatch& operator=(const LineWatch&) = delete;

private:
    LineParser& m_parser;
    std::function<void(const std::string&)> m_previous;
};

} // namespace tk
