#pragma once
// The debug lines of the box connection ("send: ..." for every command line sent, and
// notes). They go to the file the environment variable TK_DEBUG_LOG names, one line each,
// appended; without it they go nowhere.
#include <QString>

namespace tk {

void appendDebugLine(const QString& line);

} // namespace tk
