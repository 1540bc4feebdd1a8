#pragma once
// What makes a file a boot logo: an MPEG still picture, known by the sequence header start
// code 00 00 01 B3 at its beginning. Nothing else of the file is looked at.
#include <QByteArray>
#include <QString>

namespace tk::multiboot {

// Whether `head` (the file's first bytes) begins with the start code.
bool hasBootLogoSignature(const QByteArray& head);
// The same for a file on the PC; a file that cannot be read is no logo.
bool isBootLogoFile(const QString& path);

// Where an image keeps its boot logo, below its folder.
inline constexpr char kBootLogoFolder[] = "/root/platform/kernel";
inline constexpr char kBootLogoName[] = "/bild";

} // namespace tk::multiboot
