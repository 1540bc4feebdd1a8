#pragma once
// The settings part of the configuration page: the choice of the folder to send, the
// receive into "My Last Settings" and the send of the chosen folder. Attached to the main
// window, whose controls it drives.
#include "settings/settings_host.h"

#include <QObject>
#include <QStringList>

#include "settings/box_link.h"

class TForm1;

namespace tk {
class BoxConnection;
}

namespace tk::settings {

class SettingsPage : public QObject, private SettingsHost {
    Q_OBJECT
public:
    // Connects the page's buttons; the page lives as long as the form (its child).
    SettingsPage(TForm1& form, BoxConnection& connection);

    void SB_ScegliSettingsClick();
    void SB_SETTINGSDIRClick();
    void SB_SETTINGS1Click();
    QString firstFolderToOffer() const;
    // Shows the configuration page with the folder display and the send button's state.
    void SB_configureClick();
    void SB_riceviSettingsClick();
    void SB_inviaSettingsClick();

    // The folder display and the send button, as the configuration page shows them.
    void showFolder();

private:
    int MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep) override;
    QString GetStr(int index) const override;
    void setProgress(int value, const QString& label) override;
    void setStatus(const QString& text) override;
    void processEvents() override;

    void openWaitWindow(int caption, int message);
    void closeWaitWindow();

    TForm1& m_form;
    BoxConnectionLink m_link;
};

// Attaches the page to the form's box session (see shell/session/box_session.h).
SettingsPage* attachSettingsPage(TForm1& form);

} // namespace tk::settings
