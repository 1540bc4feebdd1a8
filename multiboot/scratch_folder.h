#pragma once
// The folder on a device in which the tar of an image backup or restore lies while it runs.
// Its name begins with a dot, so no listing of the page or the loader shows it, and no user
// would give a folder of theirs that name.
#include <QString>

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

inline const QString kScratchFolder = QStringLiteral("/.tunerkeeper-tar");

// Removes `scratch` when it holds only what a backup or restore put there (an empty folder, the
// tars img and img.tar as plain files): what a cut operation left behind. Anything else there
// stays, and an Error names it with what to do. Silent when the box does not answer: the mkdir
// that follows then tells.
void clearScratchLeftover(BoxConnection& box, const QString& scratch);

// The text for something in the scratch folder's place that the program may not remove.
QString scratchInTheWayText(const QString& scratch);

} // namespace tk::multiboot
