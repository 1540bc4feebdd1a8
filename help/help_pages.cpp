#include "help/help_pages.h"

#include <QFileInfo>

namespace tk {

HelpPage helpPageFor(const QString& docsFolder, const QString& localeFolder, const QString& page)
{
    const QString own = docsFolder + QLatin1Char('/') + localeFolder + QLatin1Char('/') + page;
    if (!localeFolder.isEmpty() && QFileInfo(own).isFile())
        return {own, false};
    return {docsFolder + QLatin1String("/english/") + page, true};
}

} // namespace tk
