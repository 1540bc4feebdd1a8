#include "flash/restart_pause.h"

#include "connection/box_connection.h"

#include <QElapsedTimer>

namespace tk {

void awaitBoxRestart(BoxConnection& connection)
{
    QElapsedTimer clock;
    clock.start();
    try {
        connection.waitThroughClose([&] { return !connection.TnCnx1().isOpen() || clock.elapsed() >= 2010; }, 10);
    } catch (const std::exception&) {
    }
}

} // namespace tk
