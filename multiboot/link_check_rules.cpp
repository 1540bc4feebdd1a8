#include "multiboot/link_check_rules.h"

#include "connection/shell_quote.h"

namespace tk::multiboot {

QStringList pathsBelow(const QString& image, const QStringList& relatives)
{
    QStringList paths;
    for (const QString& relative : relatives) {
        QString path = image;
        for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
            path += u'/' + part;
            if (!paths.contains(path))
                paths << path;
        }
    }
    return paths;
}

QString firstLinkCommand(const QStringList& paths, const QString& replyFile)
{
    QString command;
    for (int i = 0; i < paths.size(); ++i)
        command += (i == 0 ? QStringLiteral("if [ -L ") : QStringLiteral("elif [ -L ")) + shellQuote(paths[i])
                   + QStringLiteral(" ]; then echo %1; ").arg(i + 1);
    if (command.isEmpty())
        return QStringLiteral("echo 0 > ") + replyFile;
    return command + QStringLiteral("else echo 0; fi > ") + replyFile;
}

} // namespace tk::multiboot
