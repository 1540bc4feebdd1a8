#include "flash/restart_pause.h"

#include "connection/box_connection.h"

#include <QElapsedTimer>

namespace tk {

void awaitBoxRestart(BoxConnection& connection)
{
    QElapsedTimer clock;
    clock.start();
    // The flasher's prompt comes back only after rb has ended: the box has taken the
    // restart request, and closing the channel can no longer stop it.
    const auto over = [&] {
        return !connection.TnCnx1().isOpen() || connection.programEnded() || clock.elapsed() >= 2010;
    };
    try {
        connection.waitThroughClose(over, 10);
    } catch (const std::exception&) {
    }
}

} // namespace tk
