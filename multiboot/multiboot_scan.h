#pragma once
// The multiboot scan: which image runs, whether the loader is installed (installing it
// after asking), the firmware's kernel release, the USB stick and the hard disk with their
// free space and images, the default and the running image; the loader configuration is
// written back at the end. Needs an open box connection.
#include "multiboot/multiboot_state.h"
#include "multiboot/multiboot_view.h"

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

class MultibootScan {
public:
    MultibootScan(BoxConnection& box, MultibootState& state, MultibootView& view)
        : m_box(box), m_state(state), m_view(view) {}

    void CHECK_DEVICES();
    // Lists device + "/tkboot" into the image list; returns how many names it added.
    int CHECK_IMAGES(const QString& device);
    // The kernel release of the box, empty when it cannot be read.
    QString CHECK_KERNEL();
    // The running image's name, "FlashImage" when the box runs its flash firmware.
    QString GetActiveImageName();

private:
    // Whether the loader can be used now (installed, or installed after asking).
    bool ensureLoader();
    void checkDevice(Device device);

    BoxConnection& m_box;
    MultibootState& m_state;
    MultibootView& m_view;
};

} // namespace tk::multiboot
