#pragma once
// The main window's outward-facing controls: the three help buttons, the link label of the
// configuration page, the about page's pictures and texts that open web pages, and the
// update check. Pages and addresses open through the people seam.
#include "help/update_check.h"
#include "help/web_addresses.h"

#include <QObject>

class TForm1;

namespace tk {

// The update check's HTTP client: the address and trust it asks with.
struct HttpVersionClient {
    QString caFile;  // certificates to trust in place of the system's (tests)
    std::chrono::milliseconds timeout{8000};
    QString get(const QString& address, bool* reached = nullptr) const
    {
        return fetchLatestVersion({address, caFile, timeout}, reached);
    }
};

class HelpAndLinks : public QObject {
    Q_OBJECT
public:
    HelpAndLinks(TForm1& form, WebAddresses addresses);

    WebAddresses addresses;
    HttpVersionClient IdHTTP1;
    QString LatestVersion;  // what the last update check fetched

    void HelpButt_flashClick();
    void HelpButt_multibootClick();
    void HelpButt_configClick();
    void No_Help_File();
    void LABEL_URLClick();
    void Image2Click();
    void IMAGE_orvantaClick();
    void SB_checkupdateClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openHelpPage(const QString& page);
    void openWebAddress(const QString& address);
    TForm1& form_;
};

HelpAndLinks& attachHelpAndLinks(TForm1& form, WebAddresses addresses = defaultWebAddresses());
HelpAndLinks* helpAndLinksOf(TForm1& form);

} // namespace tk
