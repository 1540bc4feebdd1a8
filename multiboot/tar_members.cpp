/*
 * Walks a tar stream header by header and returns the first reason not to unpack it, or an empty
 * text. Each header is checked for its checksum and size, then its names are tested against the
 * path rules and against the symbolic links met earlier. Long-name and pax records come before the
 * member they describe, so run() holds them until that member's header arrives. Member data is
 * skipped, not examined. Order matters: a link counts for the members that follow it.
 */
#include "multiboot/tar_members.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QStringList>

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
            // Tested before the shift: v below 2^55 stays below 2^63 after taking in 8 more bits.
            if (v >> 55)
                return std::nullopt;
            v = v << 8 | static_cast<unsigned char>(raw[i]);
        }
        return v;
    }
    // A field of blanks reads as 0, not as an error.
    const QByteArray digits = raw.trimmed().split('\0').value(0).trimmed();
    if (digits.isEmpty())
        return 0;
    qint64 v = 0;
    for (char c : digits) {
        // As v is below 2^60 here, v * 8 + 7 still fits 63 bits.
        if (c < '0' || c > '7' || (v >> 60))
            return std::nullopt;
        v = v * 8 + (c - '0');
    }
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
        bool ok = false;
        // The length counts the whole record, its own digits and the LF included: in "12
        // path=abc\n" blank is 2 and length 12, so the record text is the 8 bytes "path=abc".
        const qsizetype length = data.mid(at, blank - at).toLongLong(&ok);
        // A length must reach past the blank and end on an LF inside the data; this also makes the
        // loop advance in each pass.
        if (!ok || length <= blank - at + 1 || at + length > data.size() || data[at + length - 1] != '\n')
            return std::nullopt;
        const QByteArray record = data.mid(blank + 1, at + length - blank - 2);
        const qsizetype equals = record.indexOf('=');
        if (equals < 0)
            return std::nullopt;
        // When a key is repeated, the later value replaces the earlier one.
        records.insert(record.left(equals), record.mid(equals + 1));
        at += length;
    }
    return records;
}

QString shown(const QByteArray& name)
{
    return u'"' + QString::fromUtf8(name) + u'"';
}

// The path's parts below the folder tar unpacks into ("./a//b" gives a, b).
struct Path {
    QByteArrayList parts;
    QByteArray joined() const { return parts.join('/'); }
};

class Checker {
public:
    explicit Checker(QIODevice& in) : m_in(in) {}
    QString run();

private:
    QString damaged(const QString& why) const
    {
        return QStringLiteral("the tar is damaged at byte %1 (%2)").arg(m_headerAt).arg(why);
    }
    bool read(qint64 bytes, QByteArray& out);
    bool skip(qint64 bytes);
    // Why `name` may not be unpacked, or empty; `what` says which name it is.
    QString refusal(const QByteArray& name, const QString& what) const;
    Path pathOf(const QByteArray& name) const;

    QIODevice& m_in;
    qint64 m_headerAt = 0;
    QSet<QByteArray> m_links; // paths of the symbolic links met so far
};

// A short read fails, but out keeps what did arrive: run() tells a stream that ended between
// members from a header cut short by whether out is empty.
bool Checker::read(qint64 bytes, QByteArray& out)
{
    out = m_in.read(bytes);
    return out.size() == bytes;
}

// The device may skip less than asked, so this repeats until all bytes are passed or no progress
// is made.
bool Checker::skip(qint64 bytes)
{
    while (bytes > 0) {
        const qint64 skipped = m_in.skip(bytes);
        if (skipped <= 0)
            return false;
        bytes -= skipped;
    }
    return true;
}

// Brings different spellings of a path to one form, so that links compare equal. ".." is kept as a
// part for refusal() to find.
Path Checker::pathOf(const QByteArray& name) const
{
    Path p;
    for (const QByteArray& part : name.split('/'))
        if (!part.isEmpty() && part != ".")
            p.parts << part;
    return p;
}

QString Checker::refusal(const QByteArray& name, const QString& what) const
{
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return QStringLiteral("%1 %2 holds a control character").arg(what, shown(name));
    // On the command channel this text inside a name could be taken for the end of a command's
    // output.
    if (name.contains("TK>"))
        return QStringLiteral("%1 %2 holds the box's prompt").arg(what, shown(name));
    if (name.startsWith('/'))
        return QStringLiteral("%1 %2 has an absolute name").arg(what, shown(name));
    const Path p = pathOf(name);
    if (p.parts.contains(".."))
        return QStringLiteral("%1 %2 leads out of the image folder").arg(what, shown(name));
    // Tests each leading path in turn: for "a/b/c" these are "a", "a/b" and "a/b/c". A link met at
    // "a/b" thus refuses both a member below it, which would be written through the link, and a
    // second member of the same name.
    QByteArray prefix;
    for (const QByteArray& part : p.parts) {
        prefix += prefix.isEmpty() ? part : '/' + part;
        if (m_links.contains(prefix))
            return QStringLiteral("%1 %2 lies at or below the symbolic link %3").arg(what, shown(name), shown(prefix));
    }
    return {};
}

// Each pass reads one header and leaves the device at the next. Name records only fill the pending
// values and continue; a real member uses them up.
QString Checker::run()
{
    QByteArray longName, longLink, paxPath, paxLink;
    bool haveLongName = false, haveLongLink = false, havePaxPath = false, havePaxLink = false;
    for (;;) {
        // Kept for damaged(), which reports where the faulty header starts.
        m_headerAt = m_in.pos();
        QByteArray header;
        if (!read(kBlock, header)) {
            // A name record still waiting for its member means that the tar was cut, even at a
            // block boundary.
            if (header.isEmpty() && !haveLongName && !haveLongLink && !havePaxPath && !havePaxLink)
                return {}; // the end without end blocks
            return damaged(QStringLiteral("a header cut short"));
        }
        if (header.count('\0') == kBlock)
            return {}; // end blocks
        if (!checksumMatches(header))
            return damaged(QStringLiteral("bad header checksum"));
        const std::optional<qint64> size = number(header, kSize);
        if (!size)
            return damaged(QStringLiteral("bad size"));
        const char type = header[kTypeAt];
        // Rounds up to whole blocks: 513 bytes give 1024 / 512 * 512 = 1024, while 512 stays 512
        // and 0 stays 0.
        const qint64 padded = (*size + kBlock - 1) / kBlock * kBlock;

        if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
            // Tested before reading, because the record is loaded into memory whole.
            if (*size > kMaxNameRecord)
                return damaged(QStringLiteral("a name record too long"));
            QByteArray data;
            if (!read(padded, data))
                return damaged(QStringLiteral("a name record cut short"));
            // The padding has to go before parsing; only the stated size belongs to the record.
            data.truncate(*size);
            if (type == 'L' || type == 'K') {
                const qsizetype end = data.indexOf('\0');
                (type == 'L' ? longName : longLink) = end < 0 ? data : data.left(end);
                (type == 'L' ? haveLongName : haveLongLink) = true;
                continue;
            }
            const auto records = paxRecords(data);
            if (!records)
                return damaged(QStringLiteral("a bad pax header"));
            // A global header applies to all later members, so a path in it would rename them all.
            // Its other keys have no bearing on this check.
            if (type == 'g') {
                if (records->contains("path") || records->contains("linkpath"))
                    return QStringLiteral("the tar names members in a global header");
                continue;
            }
            if (records->contains("path")) {
                paxPath = records->value("path");
                havePaxPath = true;
            }
            if (records->contains("linkpath")) {
                paxLink = records->value("linkpath");
                havePaxLink = true;
            }
            continue;
        }

        // Every name this member may be unpacked under: the header's own, with the ustar
        // prefix, and the long names given before it.
        QByteArrayList names{text(header, kName)};
        const QByteArray prefix = text(header, kPrefix);
        // The prefix field exists only with this exact magic; GNU headers have blanks after
        // "ustar" and use these bytes for other fields. Prefix "a" with name "b" adds "a/b" to the
        // list.
        if (!prefix.isEmpty() && header.mid(kMagic.at, kMagic.length) == QByteArray("ustar\0", 6))
            names << prefix + '/' + names.first();
        if (haveLongName)
            names << longName;
        if (havePaxPath)
            names << paxPath;
        QByteArrayList targets{text(header, kLinkName)};
        if (haveLongLink)
            targets << longLink;
        if (havePaxLink)
            targets << paxLink;
        // The records describe one member; left set, they would be tested again as names of the
        // next one.
        haveLongName = haveLongLink = havePaxPath = havePaxLink = false;

        // NUL is the older mark of a regular file and '7' a contiguous file; both carry data like
        // '0'. Kinds '1' to '6' are links, devices, folders and FIFOs.
        const bool regular = type == '0' || type == '\0' || type == '7';
        const bool noData = type >= '1' && type <= '6';
        if (!regular && !noData)
            return QStringLiteral("member %1 is of a kind the image tar never holds ('%2')")
                .arg(shown(names.last()), QString(QLatin1Char(type)));
        // Data is skipped for regular members alone, so bytes here would be read as the next
        // header.
        if (noData && *size != 0)
            return damaged(QStringLiteral("member %1 holds data its kind has none of").arg(shown(names.last())));
        for (const QByteArray& name : names)
            if (const QString why = refusal(name, QStringLiteral("member")); !why.isEmpty())
                return why;
        // A hard link's target is a path inside the unpacked tree, so the member rules apply to it
        // as well.
        if (type == '1')
            for (const QByteArray& target : targets)
                if (const QString why = refusal(target, QStringLiteral("the target of hard link")); !why.isEmpty())
                    return why;
        // Recorded after the refusal tests, or the link would be refused because of itself. A
        // symbolic link's own target is not judged; what counts is that nothing later is unpacked
        // at or through it.
        if (type == '2') {
            for (const QByteArray& name : names) {
                if (pathOf(name).parts.isEmpty())
                    return QStringLiteral("member %1 would replace the image folder by a link").arg(shown(name));
                m_links.insert(pathOf(name).joined());
            }
        }
        if (regular && !skip(padded))
            return damaged(QStringLiteral("member %1 cut short").arg(shown(names.last())));
    }
}

} // namespace

// Reads from the device's current position and leaves it where the check stopped, so a caller that
// goes on to send the same device has to rewind it.
QString unsafeTarMember(QIODevice& tar)
{
    return Checker(tar).run();
}

} // namespace tk::multiboot
