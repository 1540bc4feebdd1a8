#pragma once
// One single-quoted word for the box's POSIX shell, whatever the text holds: each single
// quote inside is written as '\''. Needs only Qt Core, so the box-file rules use it too.
#include <QString>

namespace tk {

inline QString shellQuote(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace tk
