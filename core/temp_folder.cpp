#include "core/temp_folder.h"

#include "core/platform_files.h"

namespace tk {

QString privateTempDir(const QString& systemTemp)
{
    QString base = systemTemp;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/tktmp-") + platform::currentUserTag();
}

bool makeTempFolder(const QString& path, QString* why) { return platform::ensurePrivateFolder(path, why); }

void wipeTempFolder(const QString& path) { platform::wipePrivateFolder(path); }

} // namespace tk
