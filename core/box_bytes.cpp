#include "core/box_bytes.h"

#include "core/language_texts.h"

namespace tk {

namespace {

constexpr char16_t kHeldBase = 0xDC00;

// A held byte, and not the second half of a pair that a text of other origin holds.
bool isHeldByte(const QString& text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < kHeldBase + 0x80 || c > kHeldBase + 0xFF)
        return false;
    return i == 0 || !text[i - 1].isHighSurrogate();
}

} // namespace

QString fromBoxBytes(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        return text;
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(b < 0x80 ? char16_t(b) : char16_t(kHeldBase + b));
    }
    return text;
}

QByteArray toBoxBytes(const QString& text)
{
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isHeldByte(text, i))
            continue;
        bytes += QStringView(text).mid(start, i - start).toUtf8();
        bytes += char(text[i].unicode() - kHeldBase);
        start = i + 1;
    }
    bytes += QStringView(text).mid(start).toUtf8();
    return bytes;
}

bool holdsBoxBytes(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isHeldByte(text, i))
            return true;
    return false;
}

QString shownBoxText(const QString& text)
{
    if (!holdsBoxBytes(text))
        return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isHeldByte(text, i)) {
            const char byte = char(text[i].unicode() - kHeldBase);
            shown += decodeWindows1252(QByteArrayView(&byte, 1));
        } else {
            shown += text[i];
        }
    }
    return shown;
}

} // namespace tk
