#pragma once
// What the multiboot page knows about the box, set by each scan and kept until the next.
#include "multiboot/loader_config.h"

#include <QString>
#include <QStringList>

namespace tk::multiboot {

struct MultibootState {
    bool UsbMounted = false;
    bool HddMounted = false;
    QString UsbFree, UsbUsed; // as the space reporter printed them
    QString HddFree, HddUsed;
    int UsbImageCount = 0;    // the first entries of the image list lie on the USB stick
    int BootIndex = -1;       // see image_positions.h
    int ActiveIndex = -1;
    QString ActiveImage;      // name of the running image, or "FlashImage"
    QStringList images;       // the image list's entries, as the box listed them

    bool LoaderInstalled = false;
    bool LoaderCfgBad = false;
    LoaderCfg cfg;            // cfg.DefaultImage is the default image's name
};

} // namespace tk::multiboot
