#pragma once
// The pause at the end of an image flash or a restore, in which er or re starts rb and the box
// restarts.
namespace tk {

class BoxConnection;

// About two seconds; over as soon as the box has closed the command channel or the flasher
// that was started last has ended (it ends only after rb). Nothing that happens meanwhile is
// an error: the flash has been written. A close request does not shorten it: the command
// channel's hang-up would end rb too.
void awaitBoxRestart(BoxConnection& connection);

} // namespace tk
