#pragma once
// The check of an image tar before it goes to the box, where tar unpacks it as root inside
// a new image folder: every member must land inside that folder.
#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

class QIODevice;

namespace tk::multiboot {

struct TarMember {
    char kind = '0';     // '0' file, '1' hard link, '2' symbolic link, '3' '4' device, '5' folder, '6' fifo
    QByteArray name;     // the name the box's tar gives it
    QByteArray target;   // a link's target as the box's tar takes it, empty without one
};

struct TarReading {
    QList<TarMember> members; // up to the refusal, if any
    QString refusal;          // why the tar is not read any further; empty when it was read to its end
};

// Reads the tar header by header the way the box's tar does: a lone zero block is passed over
// and two end it, the ustar prefix is joined to the name under either magic, the last GNU long
// name or pax path names the next member, a file without data that names a target is a hard
// link. Refuses a damaged tar and what the box's tar reads differently from other readers or
// fails on: a header without the ustar mark, a member with a prefix and no name, an end block
// after a long name, a pax header it would read only in part.
TarReading readImageTar(QIODevice& tar);

// Refuses a member with an absolute name, a ".." part, or a path at or below an earlier
// symbolic link, under the name the box's tar gives it (the header's cut name under a long
// name means nothing to it); the same for the target of a hard link; a name the
// command channel cannot carry as one line (a control character, the prompt); and a tar
// readImageTar refuses or one that holds member kinds the image tar never has. Returns why,
// or an empty text when every member may be unpacked.
QString unsafeTarMember(QIODevice& tar);

} // namespace tk::multiboot
