#include "multiboot/image_names.h"

#include "core/box_bytes.h"

namespace tk::multiboot {

namespace {

bool replacedInNames(char16_t c)
{
    if (c < 0x20 || c == 0x7f)
        return true;
    return QStringView(u" !\"#$%&'*+,/:<>?@\\^_()[];`|~").contains(QChar(c));
}

} // namespace

QString CheckString(const QString& name)
{
    // Trimming comes before replacing, so " my image " gives "my-image" without dashes at its
    // ends. A name of blanks ends up empty, which refusalOf then reports.
    qsizetype start = 0, end = name.size();
    while (start < end && name[start].unicode() <= 32)
        ++start;
    while (end > start && name[end - 1].unicode() <= 32)
        --end;
    QString cleaned = name.mid(start, end - start);
    for (QChar& c : cleaned)
        if (replacedInNames(c.unicode()))
            c = u'-';
    return cleaned;
}

bool namesClash(const QString& a, const QString& b)
{
    return shownBoxText(a).compare(shownBoxText(b), Qt::CaseInsensitive) == 0;
}

int clashingEntry(const QStringList& images, const QString& name, int except)
{
    for (int i = 0; i < images.size(); ++i)
        if (i != except && namesClash(images[i], name))
            return i;
    return -1;
}

NameRefusal refusalOf(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return NameRefusal::Empty;
    if (name.startsWith(u'.'))
        return NameRefusal::Hidden;
    if (toBoxBytes(name).size() > kMaxImageNameLength)
        return NameRefusal::TooLong;
    return NameRefusal::None;
}

QStringList listingNames(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList names;
    for (const QByteArray& line : lines)
        names << fromBoxBytes(line);
    return names;
}

bool isActionableName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The prompt would end the wait for the command that names it; "?" is what ls writes for a
    // character it cannot print (a line end), so such a name is not the folder's own.
    if (name.contains(QLatin1String("TK>")) || name.contains(u'?'))
        return false;
    for (QChar c : name)
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace tk::multiboot
