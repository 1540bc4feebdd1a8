#include "settings/settings_page.h"

#include "shell/session/box_session.h"

#include "settings/folder_rules.h"
#include "settings/receive.h"
#include "settings/send.h"
#include "connection/progress_display.h"
#include "shell/form_builder.h"
#include "shell/main_form.h"
#include "core/error_text.h"
#include "core/people.h"
#include "shell/wait_form.h"
#include "shell/tk_application.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QStackedWidget>

namespace tk::settings {

namespace {
constexpr int kConfigurationPage = 2;
constexpr int kLabelMargin = 8;
}

SettingsPage::SettingsPage(TForm1& form, BoxConnection& connection)
    : QObject(&form), m_form(form), m_link(connection)
{
    connect(form.SB_ScegliSettings, &QAbstractButton::clicked, this,
            [this] { tk::guarded([this] { SB_ScegliSettingsClick(); }); });
    connect(form.SB_riceviSettings, &QAbstractButton::clicked, this,
            [this] { tk::guarded([this] { SB_riceviSettingsClick(); }); });
    connect(form.SB_inviaSettings, &QAbstractButton::clicked, this,
            [this] { tk::guarded([this] { SB_inviaSettingsClick(); }); });
    // However the configuration page comes to the front, it shows the folder as it is now.
    connect(form.PageControl1, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index == kConfigurationPage)
            showFolder();
    });
    // currentChanged reports later page changes only, so the first state is set here.
    showFolder();
}

void SettingsPage::SB_ScegliSettingsClick()
{
    SB_SETTINGSDIRClick();
    // Runs second, so that the configuration page ends up in front and shows the folder just
    // chosen or cleared.
    SB_configureClick();
}

void SettingsPage::SB_SETTINGSDIRClick()
{
    FileChoice choice;
    choice.kind = FileChoice::OpenFile;
    choice.title = GetStr(111);
    choice.initialFolder = firstFolderToOffer();
    choice.filter = QStringLiteral("Dreambox Bouquets & Settings (*.xml *.tv *.radio *.epl)");
    const QString chosen = people().choose(choice);
    if (chosen.isEmpty()) {
        m_form.SettingsFolder.clear();
        SB_SETTINGS1Click();
        return;
    }

    QString folder = QFileInfo(chosen).absolutePath();
    m_form.LastSettingsDir = folder.endsWith(u'/') ? folder : folder + u'/';
    m_form.SettingsFolder = folder;

    const FolderCheck check = checkFolder(folder);
    if (check.hasChannelLists) {
        if (!check.hasSatelliteList)
            MyDlg(GetStr(93), kWarning, kButtonOk, 0, kBeepInfo);
        m_form.SettingsDir = m_form.LastSettingsDir;
    } else {
        MyDlg(GetStr(91) + u'\r' + GetStr(92), kError, kButtonOk, 0, kBeepError);
        m_form.SettingsFolder.clear();
        SB_SETTINGS1Click();
    }
}

// The folder chosen last; else the folder the last receive filled, where there is one.
QString SettingsPage::firstFolderToOffer() const
{
    if (!m_form.LastSettingsDir.isEmpty())
        return m_form.LastSettingsDir;
    const QString received = m_form.DataDir + u'/' + QLatin1String(kLastSettingsFolder);
    return QFileInfo(received).isDir() ? received + u'/' : QDir::homePath();
}

void SettingsPage::SB_SETTINGS1Click()
{
    m_form.DefaultSettingsDir = true;
    m_form.SettingsDir = m_form.ProgramDir + QStringLiteral("/settings/");
    m_form.SB_FlashClick();
}

void SettingsPage::SB_configureClick()
{
    m_form.ShowPage(kConfigurationPage);
    // QStackedWidget signals only a real page change; this call covers the case where the
    // configuration page is already in front.
    showFolder();
}

void SettingsPage::showFolder()
{
    const QString& folder = m_form.SettingsFolder;
    if (!folder.isEmpty()) {
        // The label grows with its text up to the page's edge; a longer text loses its middle,
        // so the folder's own name at the end always shows.
        QLabel* label = m_form.LB_cartellaSettings;
        // The room from the label's left edge to the parent's right edge, less the margin: a
        // parent 400 wide and a label at x = 100 leave 292.
        const int room = label->parentWidget()->width() - label->x() - kLabelMargin;
        label->setText(label->fontMetrics().elidedText(shortFolderDisplay(folder), Qt::ElideMiddle, room));
        label->adjustSize();
        label->setToolTip(folder);
        m_form.SB_inviaSettings->setEnabled(true);
    } else {
        m_form.SB_inviaSettings->setEnabled(false);
    }
}

void SettingsPage::SB_riceviSettingsClick()
{
    openWaitWindow(23, 23);
    try {
        if (m_link.connect()) {
            const QString target = m_form.DataDir + u'/' + QLatin1String(kLastSettingsFolder);
            // QTemporaryDir does not create missing parent folders, so DataDir must exist before
            // the fresh folder is made in it.
            QDir().mkpath(m_form.DataDir);
            receiveIntoFolder(m_link.ftp(), *this, target, m_form.CB_Tlist2->isChecked(), m_form.RemoteDirList);
            // Comes before the message, so the connection is not held while the message is up.
            m_link.disconnect();
            MyDlg(GetStr(223) + u'\r' + QDir::toNativeSeparators(target), kInformation, kButtonOk, 0, kBeepDefault);
        } else {
            m_link.disconnect();
        }
    } catch (...) {
        // disconnect() may run in any state, so this one handler serves a failure at any point of
        // the bracket.
        m_link.disconnect();
        closeWaitWindow();
        throw;
    }
    closeWaitWindow();
}

void SettingsPage::SB_inviaSettingsClick()
{
    openWaitWindow(113, 114);
    try {
        if (m_link.connect()) {
            if (RESTORE_SETTINGS(m_link, *this, m_form.SettingsDir, QStringLiteral("/"), m_form.CB_Tlist1->isChecked()))
                MyDlg(GetStr(115), kInformation, kButtonOk, 0, kBeepDefault);
        }
    } catch (const SentButNotLoaded&) {
        // Its text says what the box holds and what is left to do.
        closeWaitWindow();
        m_link.disconnect();
        throw;
    } catch (const std::exception& e) {
        closeWaitWindow();
        m_link.disconnect();
        // The user learns which operation failed, then why.
        throw Error(QStringLiteral("Settings not sent: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        closeWaitWindow();
        m_link.disconnect();
        throw;
    }
    closeWaitWindow();
    m_link.disconnect();
}

int SettingsPage::MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep)
{
    return m_form.MyDlg(msg, kind, buttons, helpCtx, beep);
}

QString SettingsPage::GetStr(int index) const
{
    return m_form.GetStr(index);
}

void SettingsPage::setProgress(int value, const QString& label)
{
    m_form.WAITform->GA->setValue(onBar(value));
    form::showText(m_form.WAITform->GALabel, label);
}

void SettingsPage::setStatus(const QString& text)
{
    m_form.WAITform->LBL1->setText(text);
}

void SettingsPage::processEvents()
{
    QCoreApplication::processEvents();
}

void SettingsPage::openWaitWindow(int caption, int message)
{
    TWAITform* w = m_form.WAITform;
    w->setWindowTitle(GetStr(caption));
    w->LBL1->setText(GetStr(message));
    // The same window serves both transfers, so the value and label of the last one are cleared
    // before it shows.
    w->GA->setValue(0);
    w->GALabel->clear();
    w->GA->setVisible(true);
    w->GALabel->setVisible(true);
    w->show();
    // Gives the window a chance to appear before connect() blocks this thread.
    QCoreApplication::processEvents();
}

void SettingsPage::closeWaitWindow()
{
    TWAITform* w = m_form.WAITform;
    // Hidden again after the transfer; openWaitWindow turns both on for the next one.
    w->GA->setVisible(false);
    w->GALabel->setVisible(false);
    w->close();
}

SettingsPage* attachSettingsPage(TForm1& form)
{
    // The form, as QObject parent, deletes the page, so the caller must not.
    return new SettingsPage(form, boxSessionOf(form).connection());
}

} // namespace tk::settings
