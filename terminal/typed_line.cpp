#include "terminal/typed_line.h"

namespace tk {

std::optional<QString> TypedLine::type(char character)
{
    if (character == '\b') {
        m_text.chop(1);
        return std::nullopt;
    }
    m_text += QChar::fromLatin1(character);
    if (character != '\r')
        return std::nullopt;
    std::optional<QString> folder;
    if (m_text.contains(QLatin1String("cd")))
        folder = m_text.size() < 4 ? QStringLiteral("/") : m_text.mid(3, m_text.size() - 4);
    m_text.clear();
    return folder;
}

} // namespace tk
