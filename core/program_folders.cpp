#include "core/program_folders.h"

#include "core/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tk {

namespace {
const QString kFolderName = QStringLiteral("tunerkeeper");
}

QString ownFilesFolder(const QString& binaryDir)
{
    if (QFileInfo(binaryDir + QStringLiteral("/Locale")).isDir())
        return binaryDir;
    const QString shared = QDir::cleanPath(binaryDir + QStringLiteral("/../share/") + kFolderName);
    if (QFileInfo(shared + QStringLiteral("/Locale")).isDir())
        return shared;
    return binaryDir;
}

QString defaultConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + kFolderName;
}

QString defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + kFolderName;
}

bool takeOverEarlierSettingsFile(const QString& programDir, const QString& configDir)
{
    const QString name = QLatin1String(kSettingsFileName);
    const QString current = configDir + u'/' + name;
    if (QFileInfo::exists(current))
        return true;
    const QString earlier = programDir + u'/' + name;
    if (QDir::cleanPath(earlier) == QDir::cleanPath(current) || !QFileInfo(earlier).isFile())
        return false;
    if (!QDir().mkpath(configDir) || !QFile::copy(earlier, current))
        return false;
    QFile::remove(earlier); // stays where the program's folder is read-only; it is not read again
    return true;
}

} // namespace tk
