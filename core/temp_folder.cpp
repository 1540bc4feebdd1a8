#include "core/temp_folder.h"

#include "core/folder_path.h"
#include "core/platform_files.h"

namespace tk {

QString privateTempDir(const QString& systemTemp)
{
    return withoutTrailingSeparator(systemTemp) + QStringLiteral("/tktmp-") + platform::currentUserTag();
}

bool makeTempFolder(const QString& path, QString* why) { return platform::ensurePrivateFolder(path, why); }

void wipeTempFolder(const QString& path) { platform::wipePrivateFolder(path); }

} // namespace tk
