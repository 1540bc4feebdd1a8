#pragma once
// The USB stick tools of the configuration page: mount the stick at /mnt/usb and tell its
// kind and free space, or format it (unmount, wipe its start, one partition or none, ext3,
// mount again). The questions of the box's partitioning and formatting tools are answered
// by the line parser while these wait.
#include <QString>

class TForm1;

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

class MultibootPage;
struct MultibootState;

// On the open connection: mounts the stick (its first partition, else the whole stick),
// sets UsbFree and UsbUsed from df, returns "disc", "part1" or empty (nothing mounted).
QString MOUNT_USB_STICK(BoxConnection& box, MultibootState& state);
// On the open connection: unmounts the stick; true when nothing of it is mounted afterwards.
bool SMONTA_USB_STICK(BoxConnection& box);

void MountUsbStickClick(TForm1& form, MultibootPage& page);
void FormatUsbStickClick(TForm1& form, MultibootPage& page);
// Connects MountUsbStick and FormatUsbStick to the two operations.
void attachUsbStickTools(TForm1& form, MultibootPage& page);

} // namespace tk::multiboot
