#pragma once
// What the multiboot page shows for a state: the marks of the list entries, how an entry's
// name is drawn, which image buttons a selection enables, the image count texts.
#include <QString>

#include <functional>

namespace tk::multiboot {

struct EntryMarks {
    bool running = false;   // red arrow at the left
    bool isDefault = false; // arrowhead and R at the right
};

// Marks of entry `row` of the flash list (flashList) or of the image list.
EntryMarks marksFor(bool flashList, int row, int activeIndex, int bootIndex);
// An entry's name as drawn: as people read it (core/box_bytes.h), "-" and "_" shown as blanks.
QString drawnImageText(const QString& name);

struct ImageButtonStates {
    bool SBboot = false;
    bool TelnetHereSB = false;
    bool SBrinomina = false;
    bool SBrimuovi = false;
    bool SBbackup = false;
    bool SB_imageSize = false;
    bool SBlogo = false;
    bool USBhaveimage = false; // the selected image lies on the USB stick
    bool HDDhaveimage = false; // ... on the hard disk

    bool operator==(const ImageButtonStates&) const = default;
};

// After a click on the flash entry.
ImageButtonStates afterFlashClick(int bootIndex, int activeIndex);
// After a click on entry `row` of the image list.
ImageButtonStates afterImageClick(int row, int usbImageCount, int bootIndex);

// The image count line of a device ("USB" or "HDD"), from language texts 69 and 70; one
// image is "1 image on USB".
QString imageCountText(int count, const QString& device, const std::function<QString(int)>& text);

} // namespace tk::multiboot
