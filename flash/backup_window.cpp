/*
 * Shows the flash backup's progress in a wait form that it borrows.
 */
#include "flash/backup_window.h"

#include "shell/wait_form.h"

#include <QLabel>
#include <QProgressBar>

namespace tk {

void WaitFormBackupWindow::open(const QString& caption, const QString& message)
{
    m_form.setWindowTitle(caption);
    m_form.LBL1->setText(message);
    m_form.show();
}

void WaitFormBackupWindow::setMessage(const QString& message)
{
    m_form.LBL1->setText(message);
}

void WaitFormBackupWindow::showBar()
{
    // Reset before showing, so the value of an earlier run does not appear.
    m_form.GA->setValue(0);
    m_form.GA->show();
}

void WaitFormBackupWindow::close()
{
    // open() does not hide the bar, so it is hidden here for the next use.
    m_form.GA->hide();
    m_form.GALabel->hide();
    m_form.close();
}

} // namespace tk
