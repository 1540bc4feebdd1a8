#include "multiboot/carry_over_rules.h"

#include "multiboot/image_names.h"
#include "multiboot/text_lines.h"

namespace tk::multiboot {

QByteArray patchStartScript(const QByteArray& script, bool jffs2Rule, bool hookRule)
{
    QStringList lines = splitTextLines(script);
    if (lines.isEmpty())
        lines.append(QString());  // an empty script yields one empty line
    // The whole script is searched first, so one that already names /bin/CJ_merge gets no second
    // hook, wherever that line stands.
    bool hasHook = false;
    for (const QString& line : lines)
        hasHook = hasHook || line.contains(QLatin1String("/bin/CJ_merge"));
    QStringList out;
    for (const QString& line : lines) {
        // The hook goes ahead of the first matching line only: A, /var/etc/init, B becomes A,
        // hook, /var/etc/init, B. Without such a line no hook is added.
        if (hookRule && !hasHook && line.contains(QLatin1String("/var/etc/init"))) {
            out.append(QString::fromLatin1(kMergeHookLine));
            hasHook = true;
        }
        if (jffs2Rule && line.contains(QLatin1String("mount -t jffs2")))
            out.append(QStringLiteral("# Line removed by Tunerkeeper Ovix"));
        else
            out.append(line);
    }
    return joinTextLines(out);
}

QStringList carryOverPaths()
{
    return {QStringLiteral("bin/CJ_data"), QStringLiteral("bin/CJ_merge"), QStringLiteral("bin/CJ_"),
            QStringLiteral("bin/CJ_old")};
}

QStringList carryOverCommands(const QString& image)
{
    const QString bin = image + QStringLiteral("/bin/");
    return {
        QStringLiteral("chmod 755 ") + shellQuote(bin + QStringLiteral("CJ_merge")),
        // A folder of that name from the image may hold links: the copies go into one of ours.
        QStringLiteral("rm -rf ") + shellQuote(bin + QStringLiteral("CJ_")),
        QStringLiteral("mkdir ") + shellQuote(bin + QStringLiteral("CJ_")),
        QStringLiteral("cp /var/tuxbox/config/enigma/config ") + shellQuote(bin + QStringLiteral("CJ_old")),
        QStringLiteral("cp /var/tuxbox/config/enigma/* /var/tuxbox/config/enigma/*.* ")
            + shellQuote(bin + QStringLiteral("CJ_/")),
        QStringLiteral("rm -f ") + shellQuote(bin + QStringLiteral("CJ_/config")),
        QStringLiteral("cp /var/etc/satellites.xml ") + shellQuote(bin + QStringLiteral("CJ_/")),
    };
}

} // namespace tk::multiboot
