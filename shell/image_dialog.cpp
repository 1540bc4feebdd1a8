#include "shell/image_dialog.h"

#include "shell/main_form.h"
#include "core/people.h"

#include <QDir>
#include <QFileInfo>

namespace tk {

QString chooseImageFile(TForm1& form)
{
    FileChoice choice;
    choice.kind = FileChoice::OpenFile;
    choice.title = form.GetStr(112);
    choice.initialFolder = form.LastImageDir;
    choice.filter = QStringLiteral("Dreambox Images & backups (*.img *.tkz)");
    const QString chosen = people().choose(choice);
    // Cancelling keeps the old folder. path() drops the trailing separator that LastImageDir is
    // meant to carry, so it is added back.
    if (!chosen.isEmpty())
        form.LastImageDir = QFileInfo(chosen).path() + QDir::separator();
    return chosen;
}

} // namespace tk
