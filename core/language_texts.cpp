#include "core/language_texts.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace tk {

QString decodeWindows1252(QByteArrayView bytes)
{
    static const iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QString out(bytes.size(), Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char* dst = reinterpret_cast<char*>(out.data());
    size_t outLeft = size_t(out.size()) * 2;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // The five bytes the code page leaves undefined come through as the control
        // characters of the same number, as the platform's own conversion does.
        const char16_t c = char16_t(static_cast<unsigned char>(*in));
        std::memcpy(dst, &c, 2);
        dst += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    out.resize(out.size() - qsizetype(outLeft / 2));
    return out;
}

LanguageTexts parseLanguageFile(const QByteArray& bytes)
{
    LanguageTexts texts;
    int count = 0;
    qsizetype pos = 0;
    while (count < kTextCount && pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('#'))
            continue;
        texts[size_t(count++)] = decodeWindows1252(line.first(qMin(line.size(), qsizetype(kTextLineLimit))));
    }
    return texts;
}

QList<LanguageFile> findLanguageFiles(const QString& folder)
{
    QList<LanguageFile> files;
    const QString suffix = QLatin1String(kLanguageSuffix);
    const auto entries = QDir(folder).entryInfoList({QLatin1Char('*') + suffix},
                                                    QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& e : entries) {
        const QString name = e.fileName().chopped(suffix.size());
        if (!name.isEmpty())
            files.append({name, e.absoluteFilePath()});
    }
    return files;
}

} // namespace tk
