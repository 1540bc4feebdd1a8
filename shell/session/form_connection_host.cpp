#include "shell/session/form_connection_host.h"

#include "shell/form_builder.h"
#include "shell/main_form.h"
#include "shell/wait_form.h"
#include "connection/progress_display.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace tk {

// The form becomes the QObject parent, so it deletes this host together with its other children.
FormConnectionHost::FormConnectionHost(TForm1& form) : QObject(&form), m_form(form) {}

int FormConnectionHost::MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep)
{
    return m_form.MyDlg(msg, kind, buttons, helpCtx, beep);
}

QString FormConnectionHost::GetStr(int n) const { return m_form.GetStr(n); }
bool FormConnectionHost::TEMP_DIR(bool create) { return m_form.TEMP_DIR(create); }
QString FormConnectionHost::TempDir() const { return m_form.TempDir; }
void FormConnectionHost::TkDebug(const QString& msg) { m_form.TkDebug(msg); }
// Address, login name and password come straight from the edits, so a changed text counts from the
// next call on.
QString FormConnectionHost::boxAddress() const { return m_form.IP->text(); }
QString FormConnectionHost::loginName() const { return m_form.Login->text(); }
QString FormConnectionHost::password() const { return m_form.Password->text(); }

void FormConnectionHost::Enable_All_Panels(bool enable) { m_form.Enable_All_Panels(enable); }
bool FormConnectionHost::closeRequested() const { return m_form.CloseRequested; }

namespace {

void showOnBar(QProgressBar* bar, int value) { bar->setValue(onBar(value)); }

} // namespace

void FormConnectionHost::setWaitBar(int percent) { showOnBar(m_form.WAITform->GA, percent); }
void FormConnectionHost::setWaitLabel(const QString& text) { m_form.WAITform->LBL1->setText(text); }
void FormConnectionHost::setFlashBar(int percent) { showOnBar(m_form.PBar_percento, percent); }
void FormConnectionHost::setFlashLabel(const QString& text) { form::showText(m_form.Lab_percento, text); }
void FormConnectionHost::setFlashBytesLabel(const QString& text) { form::showText(m_form.LBL_step_2B, text); }
void FormConnectionHost::setMultibootBar(int percent) { showOnBar(m_form.MB_PBar_percento, percent); }
void FormConnectionHost::setMultibootLabel(const QString& text) { form::showText(m_form.MB_LB_percento, text); }
void FormConnectionHost::setMultibootKbytesLabel(const QString& text) { form::showText(m_form.LBL_MB_transf, text); }
bool FormConnectionHost::multibootInFront() const { return m_form.SB_Multiboot->isChecked(); }

} // namespace tk
