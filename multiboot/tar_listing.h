#pragma once
// What the box's tar says while it packs an image folder ("tar -cvf TAR ."): every line it
// prints must be a member name ("./..."). Older tars leave members out with a warning and
// still end with status 0 (names of 100 bytes or more), or list a member whose write failed:
// so the tar that arrives must hold exactly the members tar listed.
#include "multiboot/tar_members.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>

namespace tk::multiboot {

// Follows the box's lines after the tar command was sent: the shell's echo of the command
// line (recognised by `echoTail`, the end of that line, also where the line editor broke the
// echo into several lines), then tar's lines up to the prompt.
class TarListing {
public:
    explicit TarListing(const std::string& echoTail);
    void line(const std::string& line);
    // The member names tar listed, as it printed them.
    const QList<QByteArray>& names() const { return m_names; }
    // The first line that was no member name (a warning of tar), as tar wrote it; empty
    // when there was none.
    const QString& firstOtherLine() const { return m_other; }

private:
    std::string m_echoTail;  // without blanks
    std::string m_echoSeen;  // the echo so far, without blanks
    bool m_echoed = false;
    bool m_ended = false;
    QList<QByteArray> m_names;
    QString m_other;
};

// Why the tar does not hold what tar listed: a line that was no member name (tar's own
// words), a tar that cannot be read to its end blocks, a member missing from it or one it
// holds unlisted. Empty when the tar holds exactly the listed members.
QString tarListingProblem(const TarListing& listing, const TarReading& tar);

} // namespace tk::multiboot
