#pragma once
// The last files an image folder gets from the program, after un or tar filled it: the
// start script go, which the loader runs, and the name file imagename, by which the program
// knows which image runs. Needs an open box connection.
#include <QString>

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

// Uploads go into `image` (the folder's full box path) and makes it executable, then uploads
// image/imagename holding `name` and a line end. Errors of the uploads propagate.
void finishImageFolder(BoxConnection& box, const QString& image, const QString& name);

} // namespace tk::multiboot
