#pragma once
// Text files exchanged with the box: read with lines ending at LF or CR LF, written with LF.
// Each line is held as its bytes (core/box_bytes.h): a line in another code page than UTF-8
// goes back as it came.
#include <QByteArray>
#include <QStringList>

namespace tk::multiboot {

// The lines of a file; a CR right before an LF belongs to the line end, a last line without
// LF still counts, nothing after a final LF does.
QStringList splitTextLines(const QByteArray& bytes);
// Each line followed by one LF.
QByteArray joinTextLines(const QStringList& lines);

} // namespace tk::multiboot
