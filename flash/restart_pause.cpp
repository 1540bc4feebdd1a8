#include "flash/restart_pause.h"

#include "connection/box_connection.h"
#include "restart/restart_answers.h"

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

QString rbFailureOf(const std::string& line) { return rbFailureIn(line).value_or(QString()); }

bool boxLeftUnrestarted(BoxConnection& connection, const QString& rbFailure)
{
    return !rbFailure.isEmpty() && connection.TnCnx1().isOpen() && !connection.TnCnx1().isLost()
           && connection.programEnded();
}

QString restartByHandText(const QString& rbFailure)
{
    return QStringLiteral("The box could not restart itself (rb: \"%1\"). The flash is written: switch the box off "
                          "and on again by hand.")
        .arg(rbFailure);
}

} // namespace tk
