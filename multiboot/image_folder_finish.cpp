#include "multiboot/image_folder_finish.h"

#include "multiboot/box_steps.h"
#include "core/box_bytes.h"
#include "multiboot/carry_over_rules.h"
#include "multiboot/image_names.h"
#include "connection/box_connection.h"

#include <QStringList>

namespace tk::multiboot {

void requireNoLinksInNewImage(BoxConnection& box, const QString& image)
{
    try {
        requireNoLinksBelow(box, image,
                            QStringList{QStringLiteral("Image.info"), QStringLiteral("imagename"), QStringLiteral("go"),
                                        QLatin1String(kStartScript)}
                                + carryOverPaths());
    } catch (const LinkInTheWay&) {
        // Only a link the tar or image put there makes the folder not the program's to keep.
        box.sendCommand(QStringLiteral("rm -rf ") + shellQuote(image));
        throw;
    }
}

void finishImageFolder(BoxConnection& box, const QString& image, const QString& name)
{
    const QString go = image + QStringLiteral("/go");
    box.uploadResource(QStringLiteral("GO"), QStringLiteral("go"), go);
    box.sendCommand(QStringLiteral("chmod 755 ") + shellQuote(go));
    // Written on the PC and uploaded: the name never passes through the box's shell.
    putBoxFile(box, toBoxBytes(name) + '\n', QStringLiteral("imagename"), image + QStringLiteral("/imagename"));
}

} // namespace tk::multiboot
