#include "multiboot/page_rules.h"

#include "core/box_bytes.h"

namespace tk::multiboot {

EntryMarks marksFor(bool flashList, int row, int activeIndex, int bootIndex)
{
    // A negative position marks nothing; position 3 marks row 2 of the image list, since 3 - 1 ==
    // 2.
    auto marked = [&](int index) { return flashList ? index == 0 : index > 0 && index - 1 == row; };
    return {marked(activeIndex), marked(bootIndex)};
}

QString drawnImageText(const QString& name)
{
    QString text = shownBoxText(name);
    text.replace(u'-', u' ');
    text.replace(u'_', u' ');
    return text;
}

ImageButtonStates afterFlashClick(int bootIndex, int activeIndex)
{
    ImageButtonStates s;
    s.SBboot = bootIndex > 0;
    s.TelnetHereSB = activeIndex == 0;
    return s;
}

ImageButtonStates afterImageClick(int row, int usbImageCount, int bootIndex)
{
    ImageButtonStates s;
    s.USBhaveimage = row < usbImageCount;
    s.HDDhaveimage = !s.USBhaveimage;
    // The default image itself gets no SBboot: row 2 with bootIndex 3 leaves it off.
    s.SBboot = row + 1 != bootIndex;
    s.TelnetHereSB = s.SBrinomina = s.SBrimuovi = s.SBbackup = s.SB_imageSize = s.SBlogo = true;
    return s;
}

QString imageCountText(int count, const QString& device, const std::function<QString(int)>& text)
{
    if (count == 0)
        return text(69) + u' ' + device;
    if (count == 1) // the language texts have only the plural
        return QStringLiteral("1 image on ") + device;
    return QString::number(count) + u' ' + text(70) + u' ' + device;
}

} // namespace tk::multiboot
