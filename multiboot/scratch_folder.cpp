#include "multiboot/scratch_folder.h"

#include "connection/box_connection.h"
#include "connection/shell_quote.h"
#include "core/error_text.h"
#include "multiboot/box_steps.h"

#include <QStringList>

#include <optional>

namespace tk::multiboot {

namespace {

const QString kReplyFile = QStringLiteral("/tmp/rc");
// A line of the report that no name in the folder gives: a link or a folder where a tar goes.
const QString kNotATar = QStringLiteral("?");

// The folder's names, one a line, with kNotATar added when the folder is a link or one of the
// tars is a link or a folder. A file in the folder's place lists as its own path.
QString reportCommand(const QString& scratch)
{
    const QString folder = shellQuote(scratch);
    const QString mark = QStringLiteral("echo '") + kNotATar + QStringLiteral("' >> ") + kReplyFile;
    return QStringLiteral("ls -1a ") + folder + QStringLiteral(" > ") + kReplyFile + QStringLiteral("; [ -L ") + folder
           + QStringLiteral(" ] && ") + mark + QStringLiteral("; for f in ") + shellQuote(scratch + QStringLiteral("/img"))
           + u' ' + shellQuote(scratch + QStringLiteral("/img.tar"))
           + QStringLiteral("; do if [ -L \"$f\" ] || [ -d \"$f\" ]; then ") + mark + QStringLiteral("; fi; done");
}

bool onlyWhatATarLeaves(const QStringList& report)
{
    for (const QString& line : report)
        if (line != QLatin1String(".") && line != QLatin1String("..") && line != QLatin1String("img")
            && line != QLatin1String("img.tar"))
            return false;
    return true;
}

} // namespace

QString scratchInTheWayText(const QString& scratch)
{
    return QStringLiteral("\"%1\" is in the way: the program keeps its image tar there while it works, and this is not "
                          "its own. Move or remove it, then try again")
        .arg(scratch);
}

void clearScratchLeftover(BoxConnection& box, const QString& scratch)
{
    box.sendCommand(reportCommand(scratch));
    std::optional<QStringList> report;
    ignoringErrors([&] { report = box.fetchReplyFile(kReplyFile, 0, QStringLiteral("rc")); });
    box.sendCommand(QStringLiteral("rm -f ") + kReplyFile);
    if (!report)
        return;
    if (!onlyWhatATarLeaves(*report))
        throw Error(scratchInTheWayText(scratch));
    box.sendCommand(QStringLiteral("rm -rf ") + shellQuote(scratch));
}

} // namespace tk::multiboot
