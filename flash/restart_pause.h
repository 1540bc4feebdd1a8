#pragma once
// The pause at the end of an image flash or a restore, in which er or re starts rb and the box
// restarts, and what to say when rb could not restart it.
#include <QString>

#include <string>

namespace tk {

class BoxConnection;

// About two seconds; over as soon as the box has closed the command channel or the flasher
// that was started last has ended (it ends only after rb). Nothing that happens meanwhile is
// an error: the flash has been written. A close request does not shorten it: the command
// channel's hang-up would end rb too.
void awaitBoxRestart(BoxConnection& connection);

// rb's line when it could not restart the box ("failed open ..", "FP_IOCTL_REBOOT sucks."), or
// empty: a flasher's watch keeps the last one it saw.
QString rbFailureOf(const std::string& line);

// After the pause: rb said it could not restart the box and the flasher's prompt came back on
// a channel that stands, so the box does not restart by itself.
bool boxLeftUnrestarted(BoxConnection& connection, const QString& rbFailure);

// What the closing message says then, in place of the restart.
QString restartByHandText(const QString& rbFailure);

} // namespace tk
