// The multiboot page's install controls: the drop panel, the open button and the two timers
// of a running install.
#include "multiboot/multiboot_page.h"

#include "multiboot/image_install.h"
#include "shell/connection/box_connection.h"
#include "shell/main_form.h"
#include "shell/image_dialog.h"

#include <QFileInfo>
#include <QLabel>

namespace tk::multiboot {

void MultibootPage::DragDropPanel2FileDropped(QObject*, int, int, const QString& FileName)
{
    // Image backups are restored by an operation of their own, which this program does not
    // have yet: refused, and nothing is done on the box.
    const auto restore = [this](const QString& backup) {
        MyDlg(u'"' + QFileInfo(backup).fileName() + QStringLiteral("\"\rImage backups cannot be restored by this version."),
              kError, kButtonOk, 0, kBeepError);
    };
    ImageInstall(m_form, m_connection, m_state, *this, restore).run(FileName);
}

void MultibootPage::SB_MBopenImageClick()
{
    const QString chosen = chooseImageFile(m_form);
    if (!chosen.isEmpty())
        DragDropPanel2FileDropped(&m_form, 0, 0, chosen);
}

void MultibootPage::MBFlashTimerTimer()
{
    m_form.ST_mbinstall->setVisible(!m_form.ST_mbinstall->isVisible());
}

void MultibootPage::TaroccoTimer1Timer()
{
    ++m_connection.state().InstallProgress;
}

} // namespace tk::multiboot
