#pragma once
// A flash program of an earlier run may still run on the box: er and re finish writing the
// flash on their own once the PC has gone, and restart the box; bk may still wait for its
// go-on signal. A flash, a restore or a flash backup that started meanwhile would overwrite
// their files in /tmp, erase what they write, or be cut short by their restart, so each one
// looks first and sends nothing while one runs.
#include <QString>
#include <QStringList>

namespace tk {

class BoxConnection;

// The program path ("/tmp/er", "/tmp/re", "/tmp/bk") that a line of the box's ps lists as
// running, or empty. Every busybox prints the process id first and the command last (the
// columns between differ from version to version), so a line counts when it begins with a
// number and one of its later words is such a path.
QString flashProgramInPs(const QStringList& psLines);

// Runs ps on the box's command channel; the program that flashProgramInPs finds there.
QString runningFlashProgram(BoxConnection& connection);

// The refusal: what still runs, that nothing was sent, and what to do.
QString flashProgramRunningText(const QString& program);

} // namespace tk
