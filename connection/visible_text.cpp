#include "visible_text.h"

#include "core/box_bytes.h"

#include <QRegularExpression>

namespace tk {

namespace {

bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

} // namespace

QString visibleLine(std::string_view line)
{
    static const QRegularExpression escape(QStringLiteral("\\x1b\\[[0-9;?]*[A-Za-z]"));
    QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    text.remove(escape);
    text.removeIf(isControl);
    return text.trimmed();
}

QString visibleName(const QString& name)
{
    QString shown = shownBoxText(name);
    for (QChar& c : shown) {
        if (isControl(c))
            c = u'?';
    }
    return shown;
}

} // namespace tk
