// The multiboot page's install controls: the drop panel, the open button and the two timers
// of a running install.
#include "multiboot/multiboot_page.h"

#include "multiboot/image_install.h"
#include "connection/box_connection.h"
#include "shell/main_form.h"
#include "shell/image_dialog.h"

#include <QLabel>

namespace tk::multiboot {

void MultibootPage::DragDropPanel2FileDropped(QObject*, int, int, const QString& FileName)
{
    ImageInstall(m_form, m_connection, m_state, *this, [this](const QString& backup) { Multiboot_Restore(backup); })
        .run(FileName);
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
