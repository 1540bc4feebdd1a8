#pragma once
// The check of an image tar before it goes to the box, where tar unpacks it as root inside
// a new image folder: every member must land inside that folder.
#include <QString>

class QIODevice;

namespace tk::multiboot {

// Reads the tar (ustar, GNU long names, pax headers) header by header. Refuses a member
// with an absolute name, a ".." part, or a path at or below an earlier symbolic link; the
// same for the target of a hard link; a name the command channel cannot carry as one line
// (a control character, the prompt); and a tar that is damaged or holds member kinds the
// image tar never has. Returns why, or an empty text when every member may be unpacked.
QString unsafeTarMember(QIODevice& tar);

} // namespace tk::multiboot
