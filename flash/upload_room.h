#pragma once
// Uploads into a file system of the box that may lack room for them: its /tmp (the box's RAM),
// its USB stick or hard disk. The room there is read before the first upload; an upload that
// fails where it did not fit, or that found the file system full, is told as such, with the
// room there was and the room the operation needs, beside what the FTP server said.
#include <QString>
#include <QStringList>

#include <optional>

namespace tk {

class BoxConnection;

// The room in the file system of the box's answer to "df FOLDER". Unreadable: no df table (nothing, or an error); Untold: df gives no size, as for
// a file system of 0 blocks such as a ramfs (older busybox prints no line for it, newer one a
// line of zeros); Known: the bytes available, the number three fields before the end of its
// last line (a line too long may have been wrapped, so the lines after the heading are read
// as one).
struct DfRoom {
    enum Kind { Unreadable, Untold, Known };
    Kind kind = Unreadable;
    qint64 availableBytes = 0;
};
DfRoom roomInDf(const QStringList& answer);

// The df of `folder` on the box, read on the command channel (a full /tmp has no room for a
// reply file).
DfRoom dfOnBox(BoxConnection& connection, const QString& folder);

// The bytes free in the file system of `folder` on the box (dfOnBox); nullopt when df gives
// no size.
std::optional<qint64> roomOnBox(BoxConnection& connection, const QString& folder);

class UploadRoom {
public:
    // Reads the room in `folder` now. `place` starts the message ("The box's /tmp"); `needs`
    // says what the operation needs, %1 standing for its Kbytes ("the flash needs %1 KB (the
    // image flasher and the image)"); `needed` is that many bytes.
    UploadRoom(BoxConnection& connection, QString folder, QString place, QString needs, qint64 needed);
    // The same with the room already read (roomOnBox).
    UploadRoom(BoxConnection& connection, QString folder, QString place, QString needs, qint64 needed,
               std::optional<qint64> room);

    // After an upload of `bytes` failed, which with the operation's files already there would
    // have made `onBox` bytes: the sentence saying the place is full, with the room it had and
    // the room needed; empty when the room was not what failed. With `askAgain` (the command
    // channel is free: no box program runs in its foreground) df tells whether the file system
    // is full now, as when something else took the room meanwhile. Never throws.
    QString whyFailed(qint64 bytes, qint64 onBox, bool askAgain = true) const noexcept;

    std::optional<qint64> room() const { return m_room; }

private:
    BoxConnection& m_conn;
    QString m_folder, m_place, m_needs;
    qint64 m_needed;
    std::optional<qint64> m_room;
};

} // namespace tk
