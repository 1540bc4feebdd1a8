// The multiboot page's image size and backup buttons, and the restore of an image backup.
#include "multiboot/multiboot_page.h"

#include "multiboot/image_backup.h"
#include "multiboot/image_restore.h"

namespace tk::multiboot {

void MultibootPage::SB_imageSizeClick()
{
    ImageBackup(m_form, m_connection, m_state).SB_imageSizeClick();
}

void MultibootPage::SBbackupClick()
{
    ImageBackup(m_form, m_connection, m_state).SBbackupClick();
}

void MultibootPage::Multiboot_Restore(const QString& FileName)
{
    ImageRestore(m_form, m_connection, m_state, *this).Multiboot_Restore(FileName);
}

} // namespace tk::multiboot
