#include "multiboot/image_folder_finish.h"

#include "multiboot/box_steps.h"
#include "multiboot/image_names.h"
#include "connection/box_connection.h"

namespace tk::multiboot {

void finishImageFolder(BoxConnection& box, const QString& image, const QString& name)
{
    const QString go = image + QStringLiteral("/go");
    box.uploadResource(QStringLiteral("GO"), QStringLiteral("go"), go);
    box.sendCommand(QStringLiteral("chmod 755 ") + shellQuote(go));
    // Written on the PC and uploaded: the name never passes through the box's shell.
    putBoxFile(box, name.toUtf8() + '\n', QStringLiteral("imagename"), image + QStringLiteral("/imagename"));
}

} // namespace tk::multiboot
