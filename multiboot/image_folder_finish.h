#pragma once
// The last files an image folder gets from the program, after un or tar filled it: the
// start script go, which the loader runs, and the name file imagename, by which the program
// knows which image runs. Needs an open box connection.
#include <QString>

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

// Before anything is written, removed or fetched in a new image folder: fails, with the folder
// removed, when a part of a path the program writes there (the files below, the start script,
// the carry-over's) is a link the tar or image put in place; fails with the folder kept when
// the box never tells.
void requireNoLinksInNewImage(BoxConnection& box, const QString& image);
// Uploads go into `image` (the folder's full box path) and makes it executable, then uploads
// image/imagename holding `name` and a line end. Errors of the uploads propagate.
void finishImageFolder(BoxConnection& box, const QString& image, const QString& name);

} // namespace tk::multiboot
