#include "core/settings_file.h"

#include "core/password_vault.h"
#include "core/version.h"

namespace tk {
namespace {

constexpr char kEndMarker[] = "## EOF";

class LineReader {
public:
    explicit LineReader(const QByteArray& bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }

    // The next line without its line end; false at the end of the file.
    bool next(QString* line)
    {
        if (atEnd())
            return false;
        qsizetype end = bytes_.indexOf('\n', pos_);
        if (end < 0)
            end = bytes_.size();
        QByteArrayView raw(bytes_.constData() + pos_, end - pos_);
        if (raw.endsWith('\r'))
            raw.chop(1);
        *line = QString::fromUtf8(raw);
        pos_ = end + 1;
        return true;
    }

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

bool toNumber(const QString& text, int* value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

SettingsRead readSettingsFile(const QByteArray& bytes, const SettingsValues& defaults, const PasswordVault& vault)
{
    SettingsRead read;
    read.values = defaults;
    LineReader in(bytes);
    QString line;
    for (int i = 0; i < 3; ++i)
        if (!in.next(&line))
            return read;
    if (!in.next(&read.version))
        return read;
    read.current = read.version == QLatin1String(kVersion);
    if (!read.current)
        return read;

    SettingsValues& v = read.values;
    if (!in.next(&line)) return read;
    toNumber(line, &v.language);
    if (!in.next(&v.user)) return read;
    if (!in.next(&line)) return read;
    v.password = PasswordVault::isProtected(line) ? vault.unprotect(line).value_or(QString()) : line;
    QString* const strings[] = {&v.address, &v.settingsFolder, &v.lastImageDir, &v.lastBackupDir, &v.lastSettingsDir};
    for (QString* s : strings)
        if (!in.next(s))
            return read;
    int count = 0;
    if (!in.next(&line) || !toNumber(line, &count))
        return read;
    // A count larger than the list stops at the list's end: the empty line before "## EOF".
    for (int i = 0; i < count && in.next(&line) && !line.isEmpty() && line != QLatin1String(kEndMarker); ++i)
        v.recentOldestFirst.append(line);
    return read;
}

QByteArray writeSettingsFile(const SettingsValues& v, const QString& passwordLine)
{
    QStringList lines{
        QStringLiteral("# THIS FILE IS GENERATED AUTOMATICALLY"),
        QStringLiteral("# PLEASE DON'T EDIT IT!!!"),
        QString(),
        QLatin1String(kVersion),
        QString::number(v.language),
        v.user,
        passwordLine,
        v.address,
        v.settingsFolder,
        v.lastImageDir,
        v.lastBackupDir,
        v.lastSettingsDir,
        QString::number(v.recentOldestFirst.size()),
    };
    lines += v.recentOldestFirst;
    lines += QString();
    lines += QLatin1String(kEndMarker);
    QByteArray out;
    for (const QString& l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

} // namespace tk
