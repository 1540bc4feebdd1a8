/*
 * Builds the combined image list one device at a time and keeps the default and running positions
 * in step with it; GetDevice later turns an entry back into its mount point.
 */
#include "multiboot/image_positions.h"

#include "multiboot/image_names.h"
#include "multiboot/loader_config.h"

namespace tk::multiboot {

namespace {

void follow(int& index, const QString& wanted, const QString& name, int position)
{
    if (wanted == kFlashImage)
        index = 0;
    else if (wanted == name)
        index = position;
}

} // namespace

int addListedImages(QStringList& images, const QStringList& listing, const QString& defaultImage,
                    const QString& activeImage, ImagePositions& positions)
{
    int count = 0;
    for (const QString& name : listing) {
        if (!isActionableName(name))
            continue;
        images << name;
        // The size after appending is the position counted from 1: the third name gives 3.
        follow(positions.BootIndex, defaultImage, name, int(images.size()));
        follow(positions.ActiveIndex, activeImage, name, int(images.size()));
        ++count;
    }
    return count;
}

QString GetDevice(int index, int usbImageCount)
{
    return index < usbImageCount ? QStringLiteral("/mnt/usb") : QStringLiteral("/hdd");
}

} // namespace tk::multiboot
