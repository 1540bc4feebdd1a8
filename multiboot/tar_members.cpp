#include "multiboot/tar_members.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QIODevice>
#include <QSet>
#include <QStringList>

#include <cctype>
#include <optional>

namespace tk::multiboot {

namespace {

// Headers fill one block each, and data is padded to a multiple of it.
constexpr qint64 kBlock = 512;
constexpr qint64 kMaxNameRecord = 64 * 1024;   // a long name or a pax header

// Header fields: offset and length.
struct Field {
    int at, length;
};
constexpr Field kName{0, 100}, kSize{124, 12}, kChecksum{148, 8}, kLinkName{157, 100},
    kMagic{257, 6}, kPrefix{345, 155};
constexpr int kTypeAt = 156;

// A field filled to its full width has no NUL, so a 100 byte name is taken whole.
QByteArray text(const QByteArray& header, Field f)
{
    const QByteArray raw = header.mid(f.at, f.length);
    const qsizetype end = raw.indexOf('\0');
    return end < 0 ? raw : raw.left(end);
}

// An octal number (blanks and NULs around it), or a base-256 number (high bit set).
std::optional<qint64> number(const QByteArray& header, Field f)
{
    const QByteArray raw = header.mid(f.at, f.length);
    if (static_cast<unsigned char>(raw[0]) & 0x80) {
        if (static_cast<unsigned char>(raw[0]) != 0x80)
            return std::nullopt; // negative or beyond 64 bits
        qint64 v = 0;
        for (int i = 1; i < raw.size(); ++i) {
            if (v >> 55)
                return std::nullopt;
            v = v << 8 | static_cast<unsigned char>(raw[i]);
        }
        return v;
    }
    // The box's tar: blanks, octal digits, then a space or the field's end (a NUL ends it early).
    const QByteArray field = raw.split('\0').value(0);
    qsizetype i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i])))
        ++i;
    qint64 v = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (v >> 60)
            return std::nullopt;
        v = v * 8 + (field[i] - '0');
    }
    if (i < field.size() && field[i] != ' ')
        return std::nullopt;
    for (; i < field.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(field[i])))
            return std::nullopt;
    return v;
}

// The sum is taken with the checksum field itself read as blanks. Some tar writers added the bytes
// as signed values, so either sum is accepted; the two differ only when a byte is 0x80 or above.
bool checksumMatches(const QByteArray& header)
{
    const std::optional<qint64> stored = number(header, kChecksum);
    if (!stored)
        return false;
    qint64 unsignedSum = 0, signedSum = 0;
    for (int i = 0; i < kBlock; ++i) {
        const bool inField = i >= kChecksum.at && i < kChecksum.at + kChecksum.length;
        const char c = inField ? ' ' : header[i];
        unsignedSum += static_cast<unsigned char>(c);
        signedSum += static_cast<signed char>(c);
    }
    return *stored == unsignedSum || *stored == signedSum;
}

// Pax records "length key=value\n": the values of path and linkpath.
std::optional<QHash<QByteArray, QByteArray>> paxRecords(const QByteArray& data)
{
    QHash<QByteArray, QByteArray> records;
    qsizetype at = 0;
    while (at < data.size()) {
        if (data[at] == '\0')
            break; // padding
        const qsizetype blank = data.indexOf(' ', at);
        if (blank < 0)
            return std::nullopt;
        const QByteArray digits = data.mid(at, blank - at);
        bool ok = !digits.isEmpty() && digits[0] != '0';
        for (char c : digits)
            ok = ok && c >= '0' && c <= '9';
        const qsizetype length = ok ? digits.toLongLong(&ok) : 0;
        if (!ok || length <= blank - at + 1 || at + length > data.size() || data[at + length - 1] != '\n')
            return std::nullopt;
        const QByteArray record = data.mid(blank + 1, at + length - blank - 2);
        const qsizetype equals = record.indexOf('=');
        if (equals < 0)
            return std::nullopt;
        QByteArray value = record.mid(equals + 1);
        if (const qsizetype nul = value.indexOf('\0'); nul >= 0)
            value.truncate(nul); // the box's tar keeps a value up to its first NUL
        records.insert(record.left(equals), value);
        at += length;
    }
    return records;
}

QString shown(const QByteArray& name)
{
    return u'"' + QString::fromUtf8(name) + u'"';
}

QByteArray upToNul(const QByteArray& data)
{
    const qsizetype end = data.indexOf('\0');
    return end < 0 ? data : data.left(end);
}

// The name under the ustar prefix: joined with one slash, the name's leading slashes dropped.
QByteArray joined(const QByteArray& prefix, QByteArray name)
{
    while (name.startsWith('/'))
        name.remove(0, 1);
    return prefix.endsWith('/') ? prefix + name : prefix + '/' + name;
}

class Reader {
public:
    explicit Reader(QIODevice& in) : m_in(in) {}
    TarReading run();

private:
    QString damaged(const QString& why) const
    {
        return QStringLiteral("the tar is damaged at byte %1 (%2)").arg(m_headerAt).arg(why);
    }
    bool read(qint64 bytes, QByteArray& out);
    bool skip(qint64 bytes);
    QString step(bool& ended); // one header; why the reading stops, or empty
    bool pending() const { return m_longName || m_longLink; }

    QIODevice& m_in;
    qint64 m_headerAt = 0;
    bool m_afterZeroBlock = false;
    // What long names and pax headers said for the next member: the last one counts.
    std::optional<QByteArray> m_longName, m_longLink;
    TarReading m_reading;
};

bool Reader::read(qint64 bytes, QByteArray& out)
{
    out = m_in.read(bytes);
    return out.size() == bytes;
}

bool Reader::skip(qint64 bytes)
{
    while (bytes > 0) {
        const qint64 skipped = m_in.skip(bytes);
        if (skipped <= 0)
            return false;
        bytes -= skipped;
    }
    return true;
}

TarReading Reader::run()
{
    for (bool ended = false; !ended;)
        if (QString why = step(ended); !why.isEmpty()) {
            m_reading.refusal = why;
            break;
        }
    return m_reading;
}

QString Reader::step(bool& ended)
{
    m_headerAt = m_in.pos();
    QByteArray header;
    if (!read(kBlock, header)) {
        ended = header.isEmpty() && !pending();
        return ended ? QString() : damaged(QStringLiteral("a header cut short"));
    }
    const QByteArray fieldName = text(header, kName), prefix = text(header, kPrefix);
    if (fieldName.isEmpty() && prefix.isEmpty()) {
        // The box's tar takes a header without name as an end block and ends on the second.
        if (pending())
            return damaged(QStringLiteral("a long name before an end block"));
        ended = m_afterZeroBlock;
        m_afterZeroBlock = true;
        return {};
    }
    m_afterZeroBlock = false;
    if (!header.mid(kMagic.at, kMagic.length).startsWith("ustar"))
        return damaged(QStringLiteral("a header without the ustar mark"));
    if (!checksumMatches(header))
        return damaged(QStringLiteral("bad header checksum"));
    const std::optional<qint64> size = number(header, kSize);
    if (!size)
        return damaged(QStringLiteral("bad size"));
    const char type = header[kTypeAt];
    const qint64 padded = (*size + kBlock - 1) / kBlock * kBlock;

    if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
        if (*size > kMaxNameRecord)
            return damaged(QStringLiteral("a name record too long"));
        QByteArray data;
        if (!read(padded, data))
            return damaged(QStringLiteral("a name record cut short"));
        data.truncate(*size);
        if (type == 'L' || type == 'K') {
            (type == 'L' ? m_longName : m_longLink) = upToNul(data);
            return {};
        }
        const auto records = paxRecords(data);
        if (!records)
            return damaged(QStringLiteral("a bad pax header"));
        if (type == 'g') {
            if (records->contains("path") || records->contains("linkpath"))
                return QStringLiteral("the tar names members in a global header");
            return {};
        }
        if (records->contains("path"))
            m_longName = records->value("path");
        if (records->contains("linkpath"))
            m_longLink = records->value("linkpath");
        return {};
    }

    if (fieldName.isEmpty() && !m_longName)
        return QStringLiteral("the member at byte %1 has no name of its own").arg(m_headerAt);
    TarMember m;
    m.kind = type == '\0' || type == '7' ? '0' : type;
    const QByteArray headerName = prefix.isEmpty() ? fieldName : joined(prefix, fieldName);
    m.name = m_longName.value_or(headerName);
    m.target = m_longLink.value_or(text(header, kLinkName));
    m_longName.reset();
    m_longLink.reset();

    const bool regular = m.kind == '0';
    if (!regular && !(m.kind >= '1' && m.kind <= '6'))
        return QStringLiteral("member %1 is of a kind the image tar never holds ('%2')")
            .arg(shown(m.name), QString(QLatin1Char(type)));
    if (!regular && *size != 0)
        return damaged(QStringLiteral("member %1 holds data its kind has none of").arg(shown(m.name)));
    if (regular && !m.target.isEmpty() && *size == 0)
        m.kind = '1'; // the box's tar links a file without data to the target it names
    m_reading.members << m;
    if (regular && !skip(padded))
        return damaged(QStringLiteral("member %1 cut short").arg(shown(m.name)));
    return {};
}

// The path's parts below the folder tar unpacks into ("./a//b" gives a, b).
QByteArrayList partsOf(const QByteArray& name)
{
    QByteArrayList parts;
    for (const QByteArray& part : name.split('/'))
        if (!part.isEmpty() && part != ".")
            parts << part;
    return parts;
}

// Why `name` may not be unpacked, or empty; `what` says which name it is.
QString refusal(const QByteArray& name, const QString& what, const QSet<QByteArray>& links)
{
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return QStringLiteral("%1 %2 holds a control character").arg(what, shown(name));
    if (name.contains("TK>"))
        return QStringLiteral("%1 %2 holds the box's prompt").arg(what, shown(name));
    if (name.startsWith('/'))
        return QStringLiteral("%1 %2 has an absolute name").arg(what, shown(name));
    const QByteArrayList parts = partsOf(name);
    if (parts.contains(".."))
        return QStringLiteral("%1 %2 leads out of the image folder").arg(what, shown(name));
    QByteArray path;
    for (const QByteArray& part : parts) {
        path += path.isEmpty() ? part : '/' + part;
        if (links.contains(path))
            return QStringLiteral("%1 %2 lies at or below the symbolic link %3").arg(what, shown(name), shown(path));
    }
    return {};
}

} // namespace

TarReading readImageTar(QIODevice& tar)
{
    return Reader(tar).run();
}

QString unsafeTarMember(QIODevice& tar)
{
    const TarReading reading = readImageTar(tar);
    QSet<QByteArray> links; // paths of the symbolic links met so far
    for (const TarMember& m : reading.members) {
        if (const QString why = refusal(m.name, QStringLiteral("member"), links); !why.isEmpty())
            return why;
        if (m.kind == '2') {
            if (partsOf(m.name).isEmpty())
                return QStringLiteral("member %1 would replace the image folder by a link").arg(shown(m.name));
            links.insert(partsOf(m.name).join('/'));
        } else if (!m.target.isEmpty()) {
            // Older tars make a hard link of every member but a symbolic link that names a target.
            if (const QString why = refusal(m.target, QStringLiteral("the target of hard link"), links); !why.isEmpty())
                return why;
        }
    }
    return reading.refusal;
}

} // namespace tk::multiboot
