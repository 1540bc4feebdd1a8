#include "multiboot/carry_over.h"

#include "multiboot/carry_over_rules.h"

#include "multiboot/box_steps.h"
#include "multiboot/image_names.h"
#include "multiboot/multiboot_view.h"
#include "connection/box_connection.h"
#include "connection/connection_errors.h"

#include <QFile>

namespace tk::multiboot {

namespace {

const QString kConfig = QStringLiteral("/var/tuxbox/config/enigma/config");

} // namespace

bool SmartCopyCheck(BoxConnection& box, MultibootView& view)
{
    try {
        // Only the success of the download counts: the bytes are discarded, so an empty
        // configuration passes too.
        fetchBoxFile(box, kConfig, QStringLiteral("cfg"));
        return true;
    } catch (const ConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        view.MyDlg(view.GetStr(235) + QLatin1Char('\r') + view.GetStr(236) + QLatin1Char('\r') + view.GetStr(237)
                       + QLatin1Char('\r'),
                   kWarning, kButtonOk, 0, kBeepInfo);
        return false;
    }
}

void PatchImageRcS(BoxConnection& box, const QString& image, bool jffs2Rule, bool hookRule, bool withGo)
{
    const QString script = image + u'/' + QLatin1String(kStartScript);
    QFile::remove(box.tempFile(QStringLiteral("rcS2")));
    const QByteArray patched = patchStartScript(fetchBoxFile(box, script, QStringLiteral("rcS")), jffs2Rule, hookRule);
    putBoxFile(box, patched, QStringLiteral("rcS2"), script);
    QString chmod = QStringLiteral("chmod 755 ");
    if (withGo)
        chmod += shellQuote(image + QStringLiteral("/go")) + QLatin1Char(' ');
    box.sendCommand(chmod + shellQuote(script));
}

void CopySettingsToImage(BoxConnection& box, const QString& image)
{
    // Both uploads precede the commands because the first command makes the uploaded CJ_merge
    // executable.
    box.uploadResource(QStringLiteral("CJDATA"), QStringLiteral("CJ_DATA"), image + QStringLiteral("/bin/CJ_data"));
    box.uploadResource(QStringLiteral("CJMERGE"), QStringLiteral("CJ_MERGE"), image + QStringLiteral("/bin/CJ_merge"));
    for (const QString& command : carryOverCommands(image))
        box.sendCommand(command);
}

} // namespace tk::multiboot
