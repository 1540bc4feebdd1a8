#include "flash/upload_room.h"

#include "connection/box_connection.h"
#include "connection/line_watch.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace tk {

namespace {

// Less than this left after a failed upload: the file system is full. A write that ran out of
// room leaves at most the part of a block that no write could take.
constexpr qint64 kFullBelowBytes = 64 * 1024;

} // namespace

DfRoom roomInDf(const QStringList& answer)
{
    if (answer.isEmpty() || !answer.first().startsWith(QLatin1String("Filesystem")))
        return {};
    if (answer.mid(1).join(QString()).trimmed().isEmpty())
        return {DfRoom::Untold};
    // Filesystem 1K-blocks Used Available Use% Mounted-on
    const QStringList fields = answer.mid(1).join(' ').split(' ', Qt::SkipEmptyParts);
    if (fields.size() < 6 || !fields.at(fields.size() - 2).endsWith('%'))
        return {};
    bool totalOk = false, availableOk = false;
    const qint64 totalKbytes = fields.at(fields.size() - 5).toLongLong(&totalOk);
    const qint64 availableKbytes = fields.at(fields.size() - 3).toLongLong(&availableOk);
    if (!totalOk || !availableOk || totalKbytes < 0 || availableKbytes < 0)
        return {};
    if (totalKbytes == 0)
        return {DfRoom::Untold};
    return {DfRoom::Known, availableKbytes * 1024};
}

DfRoom dfOnBox(BoxConnection& connection, const QString& folder)
{
    QStringList answer;
    {
        const LineWatch watch(connection.parser(), [&answer](const std::string& line) {
            const QString text = QString::fromStdString(line).trimmed();
            if (text.startsWith(QLatin1String("Filesystem")))
                answer = QStringList{text};
            else if (!answer.isEmpty() && !text.isEmpty() && !text.contains(QLatin1String("TK>")))
                answer << text;
        });
        connection.sendCommand(QStringLiteral("df ") + folder);
    }
    return roomInDf(answer);
}

std::optional<qint64> roomOnBox(BoxConnection& connection, const QString& folder)
{
    const DfRoom told = dfOnBox(connection, folder);
    return told.kind == DfRoom::Known ? std::optional<qint64>(told.availableBytes) : std::nullopt;
}

UploadRoom::UploadRoom(BoxConnection& connection, QString folder, QString place, QString needs, qint64 needed)
    : UploadRoom(connection, folder, std::move(place), std::move(needs), needed, roomOnBox(connection, folder))
{
}

UploadRoom::UploadRoom(BoxConnection& connection, QString folder, QString place, QString needs, qint64 needed,
                       std::optional<qint64> room)
    : m_conn(connection), m_folder(std::move(folder)), m_place(std::move(place)), m_needs(std::move(needs)),
      m_needed(needed), m_room(room)
{
}

QString UploadRoom::whyFailed(qint64 bytes, qint64 onBox, bool askAgain) const noexcept
{
    try {
        bool full = m_room && *m_room < onBox;
        if (!full && askAgain) {
            const std::optional<qint64> now = roomOnBox(m_conn, m_folder);
            full = now && *now < std::min(bytes, kFullBelowBytes);
        }
        if (!full)
            return {};
        const QString needs = m_needs.arg((m_needed + 1023) / 1024);
        if (!m_room)
            return m_place + QStringLiteral(" is full: ") + needs + u'.';
        return m_place + QStringLiteral(" is full: it had room for %1 KB, ").arg(*m_room / 1024) + needs + u'.';
    } catch (...) {
        return {}; // the box is gone: nothing more to tell
    }
}

} // namespace tk
