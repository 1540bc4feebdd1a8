#pragma once
// Where the default and the running image stand among the listed images.
//
// Positions: -1 not determined, 0 the firmware in flash, k > 0 entry k - 1 of the image list
// (the USB stick's images first, then the hard disk's).
#include <QString>
#include <QStringList>

namespace tk::multiboot {

struct ImagePositions {
    int BootIndex = -1;   // the default image (the loader configuration's)
    int ActiveIndex = -1; // the image that runs now
};

// Appends the names of one device's listing to `images` (names that cannot be acted on are
// skipped) and moves the positions on each name: "FlashImage" gives 0, an exactly equal name
// its position, so a later match wins. Returns how many names were added.
int addListedImages(QStringList& images, const QStringList& listing, const QString& defaultImage,
                    const QString& activeImage, ImagePositions& positions);

// Mount point of the device that holds image list entry `index`.
QString GetDevice(int index, int usbImageCount);

} // namespace tk::multiboot
