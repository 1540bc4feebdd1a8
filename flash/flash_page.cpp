#include "flash/flash_page.h"

#include "archive/tzip.h"
#include "flash/backup_archiver.h"
#include "flash/backup_connection.h"
#include "flash/backup_people.h"
#include "flash/backup_window.h"
#include "flash/flash_backup.h"
#include "shell/connection/box_connection.h"
#include "shell/main_form.h"
#include "shell/session/box_session.h"

#include <QPushButton>

namespace tk {

FlashPage::FlashPage(TForm1& form, BoxConnection& connection)
    : QObject(&form), m_form(form), m_connection(connection),
      Zip1(std::make_unique<archive::TZip>())
{
    Zip1->SetOverwrite(true);
    Zip1->OnProgress = [this](archive::TZipBase&, std::int16_t progress) {
        m_connection.progress().Zip1Progress(progress);
    };
}

FlashPage::~FlashPage() = default;

void FlashPage::SB_flashBackupClick()
{
    ConnectionForBackup box(m_connection);
    WaitFormBackupWindow window(*m_form.WAITform);
    ZipForBackup archiver(*Zip1);
    FormBackupPeople people(m_form);
    FlashBackup backup({box, window, archiver, people,
                        [this](int n) { return m_form.GetStr(n); }, m_form.LastBackupDir});
    backup.run();
}

FlashPage* attachFlashPage(TForm1& form, BoxConnection& connection)
{
    auto* page = new FlashPage(form, connection);
    QObject::connect(form.SB_flashBackup, &QPushButton::clicked, page,
                     &FlashPage::SB_flashBackupClick);
    return page;
}

FlashPage* attachFlashPage(TForm1& form)
{
    return attachFlashPage(form, boxSessionOf(form).connection());
}

} // namespace tk
