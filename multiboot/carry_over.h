#pragma once
// Carrying the running system's settings into a new image, on the open box connection: the
// check that they can be read, the image's start script with the merge hook, and the files
// the merge program finds at the image's first start.
#include <QString>

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

class MultibootView;

// Whether the running system's configuration can be fetched; when not, the person is told
// and the carry-over is to be switched off (false).
bool SmartCopyCheck(BoxConnection& box, MultibootView& view);
// Rewrites image/etc/init.d/rcS on the box; makes it (and, for an install, image/go)
// executable.
void PatchImageRcS(BoxConnection& box, const QString& image, bool jffs2Rule, bool hookRule, bool withGo);
// Uploads the merge program and its key list into image/bin and copies the settings there.
void CopySettingsToImage(BoxConnection& box, const QString& image);

} // namespace tk::multiboot
