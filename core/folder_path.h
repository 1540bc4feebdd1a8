#pragma once
// Folder paths as the program writes them.
#include <QString>

namespace tk {

// The path without the separators at its end; the root "/" stays as it is.
inline QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace tk
