#include "help/help_and_links.h"

#include "help/help_pages.h"
#include "shell/main_form.h"
#include "core/people.h"
#include "core/version.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QPushButton>

namespace tk {

HelpAndLinks::HelpAndLinks(TForm1& form, WebAddresses webAddresses)
    : QObject(&form), addresses(std::move(webAddresses)), form_(form)
{
    setObjectName(QStringLiteral("HelpAndLinks"));
}

void HelpAndLinks::HelpButt_flashClick() { openHelpPage(QStringLiteral("flash.htm")); }
void HelpAndLinks::HelpButt_multibootClick() { openHelpPage(QStringLiteral("multiboot.htm")); }
void HelpAndLinks::HelpButt_configClick() { openHelpPage(QStringLiteral("config.htm")); }

void HelpAndLinks::openHelpPage(const QString& page)
{
    const HelpPage help = helpPageFor(form_.ProgramDir + QStringLiteral("/docs"), form_.LocaleFolder, page);
    if (help.fallback)
        No_Help_File();
    openOrTellWhere(QUrl::fromLocalFile(QFileInfo(help.path).absoluteFilePath()));
}

void HelpAndLinks::No_Help_File()
{
    if (form_.HelpFallbackShown)
        return;
    form_.HelpFallbackShown = true;
    form_.MyDlg(QStringLiteral("Sorry, help file is not available for the selected language.\r"
                               "Showing English help file by default."),
                Question::Warning, Question::Ok, 0, 64);
}

void HelpAndLinks::openWebAddress(const QString& address)
{
    if (isWebAddress(address))
        openOrTellWhere(QUrl(address.trimmed()));
}

void HelpAndLinks::LABEL_URLClick() { openWebAddress(form_.GetStr(2)); }
void HelpAndLinks::Image2Click() { openWebAddress(addresses.SiteAddress); }
void HelpAndLinks::IMAGE_orvantaClick() { openWebAddress(addresses.ProductPageAddress); }

void HelpAndLinks::SB_checkupdateClick()
{
    const QString own = QString::fromLatin1(kVersion);
    bool reached = false;
    LatestVersion = IdHTTP1.get(addresses.VersionFileAddress, &reached);
    if (LatestVersion.isEmpty()) {
        // Only a server that names this version may say it is the newest.
        form_.MyDlg((reached ? QStringLiteral("The update server did not answer with a version.")
                             : QStringLiteral("The update check could not reach the update server."))
                        + QStringLiteral("\rAddress tried: ") + addresses.VersionFileAddress,
                    Question::Warning, Question::Ok, 0, 64);
        return;
    }
    if (LatestVersion == own) {
        form_.MyDlg(form_.GetStr(218), Question::Information, Question::Ok, 0, 0);
        return;
    }
    const QString question = QStringLiteral("Tunerkeeper ") + LatestVersion + QLatin1Char('\r') + form_.GetStr(105)
                             + QLatin1Char('\r') + form_.GetStr(106);
    if (form_.MyDlg(question, Question::Confirmation, Question::YesNo, 0, 64) != Question::ResultYes)
        return;
    openWebAddress(addresses.ProductPageAddress);
    // The ordinary way out: the main window's close keeps the settings.
    form_.close();
}

bool HelpAndLinks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_.LABEL_URL) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            form_.LABEL_URL->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
        } else if (event->type() == QEvent::Leave) {
            form_.LABEL_URL->setStyleSheet(QStringLiteral("color: black; text-decoration: none;"));
        }
    }
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == form_.LABEL_URL)
            LABEL_URLClick();
        else if (watched == form_.Image2)
            Image2Click();
        else if (watched == form_.IMAGE_orvanta || watched == form_.StaticText7 || watched == form_.StaticText1)
            IMAGE_orvantaClick();
    }
    return QObject::eventFilter(watched, event);
}

HelpAndLinks& attachHelpAndLinks(TForm1& form, WebAddresses addresses)
{
    auto* links = new HelpAndLinks(form, std::move(addresses));
    QObject::connect(form.HelpButt_flash, &QToolButton::clicked, links, &HelpAndLinks::HelpButt_flashClick);
    QObject::connect(form.HelpButt_multiboot, &QToolButton::clicked, links, &HelpAndLinks::HelpButt_multibootClick);
    QObject::connect(form.HelpButt_config, &QToolButton::clicked, links, &HelpAndLinks::HelpButt_configClick);
    QObject::connect(form.SB_checkupdate, &QPushButton::clicked, links, &HelpAndLinks::SB_checkupdateClick);
    for (QWidget* w : {static_cast<QWidget*>(form.LABEL_URL), static_cast<QWidget*>(form.Image2),
                       static_cast<QWidget*>(form.IMAGE_orvanta), static_cast<QWidget*>(form.StaticText7),
                       static_cast<QWidget*>(form.StaticText1)})
        w->installEventFilter(links);
    form.LABEL_URL->setMouseTracking(true);
    return *links;
}

HelpAndLinks* helpAndLinksOf(TForm1& form)
{
    return form.findChild<HelpAndLinks*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace tk
