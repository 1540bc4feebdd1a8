#include "multiboot/boot_logo.h"

#include "multiboot/boot_logo_rules.h"
#include "multiboot/box_steps.h"
#include "connection/connection_errors.h"
#include "multiboot/image_names.h"
#include "multiboot/image_positions.h"
#include "multiboot/multiboot_page.h"
#include "multiboot/multiboot_view.h"
#include "connection/box_connection.h"
#include "shell/main_form.h"
#include "core/people.h"
#include "shell/session/box_session.h"
#include "terminal/attach_terminal.h"
#include "shell/tk_application.h"

#include <QListWidget>
#include <QPushButton>

namespace tk::multiboot {

namespace {

// The folder of LB_img entry `index`, or empty when there is no such entry to act on.
QString imageFolderAt(const MultibootState& state, int index)
{
    // A list without a selection gives row -1, which ends here as an empty folder, so callers need
    // only test for empty.
    if (index < 0 || index >= state.images.size() || !isActionableName(state.images[index]))
        return {};
    return GetDevice(index, state.UsbImageCount) + QStringLiteral("/tkboot/") + state.images[index];
}

// Whether the image folder is a real folder on the box, not a link to somewhere else; when
// not (or the box cannot tell), the person is told.
bool isNoLink(TForm1& form, const QString& folder)
{
    BoxConnection& box = boxSessionOf(form).connection();
    QString why;
    try {
        if (box.TempDirAndConnect(0))
            requireNoLinksBelow(box, folder.section(u'/', 0, -2), {folder.section(u'/', -1)});
        else
            why = QStringLiteral("no connection to the box");
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    box.TempDirAndConnect(1);
    if (why.isEmpty())
        return true;
    form.MyDlg(why, kError, kButtonOk, 0, kBeepError);
    return false;
}

} // namespace

void SBlogoClick(TForm1& form, MultibootPage& page)
{
    const QString folder = imageFolderAt(page.state(), form.LB_img->currentRow());
    if (folder.isEmpty())
        return;
    FileChoice choice;
    choice.kind = FileChoice::OpenFile;
    choice.title = form.GetStr(229);
    choice.initialFolder = form.ProgramDir;
    choice.filter = QStringLiteral("All files (*)");
    const QString chosen = people().choose(choice);
    if (chosen.isEmpty())
        return;
    if (!isBootLogoFile(chosen)) {
        form.MyDlg(form.GetStr(230), kError, kButtonOk, 0, kBeepError);
        return;
    }
    BoxConnection& box = boxSessionOf(form).connection();
    bool connected = false;
    try {
        connected = box.TempDirAndConnect(0);
    } catch (...) {
        box.TempDirAndConnect(1); // a failed FTP login: the error is shown by the caller
        throw;
    }
    if (!connected) {
        box.TempDirAndConnect(1);
        return;
    }
    bool uploaded = false;
    QString refused;
    try {
        const QString kernelDir = folder + QLatin1String(kBootLogoFolder);
        try {
            requireNoLinksBelow(box, folder, {QLatin1String(kBootLogoFolder) + QLatin1String(kBootLogoName)});
        } catch (const ConnectionLost&) {
            throw;
        } catch (const std::exception& e) {
            refused = QString::fromUtf8(e.what());
            throw;
        }
        // Only inside an image folder that is there: a vanished image is not made anew.
        box.sendCommand(QStringLiteral("[ -d ") + shellQuote(folder) + QStringLiteral(" ] && mkdir -p ")
                        + shellQuote(kernelDir));
        box.IdFTP1().put(chosen, kernelDir + QLatin1String(kBootLogoName));
        uploaded = true;
    } catch (const std::exception& e) {
        form.TkDebug(QStringLiteral("boot logo: ") + QString::fromUtf8(e.what()));
    }
    box.TempDirAndConnect(1);
    if (uploaded)
        form.MyDlg(form.GetStr(231), kInformation, kButtonOk, 0, kBeepDefault);
    else
        form.MyDlg(refused.isEmpty() ? form.GetStr(232) : form.GetStr(232) + u'\r' + refused, kError, kButtonOk, 0,
                   kBeepError);
}

void TelnetHereSBClick(TForm1& form, MultibootPage& page)
{
    QListWidget* list = page.LastImageList;
    if (!list)
        return;
    const int index = list->currentRow();
    QString startDir;
    if (list == form.LB_inflash) {
        if (page.state().ActiveIndex != 0 || index != 0)
            return;
        startDir = QStringLiteral("/");
    } else {
        startDir = imageFolderAt(page.state(), index);
        if (startDir.isEmpty() || !isNoLink(form, startDir))
            return;
    }
    openTerminal(form, startDir);
}

void attachBootLogoAndTerminal(TForm1& form, MultibootPage& page)
{
    // The page is the connection's context object, so Qt drops the connection when the page is
    // destroyed and the captured reference is not used afterwards.
    QObject::connect(form.SBlogo, &QPushButton::clicked, &page,
                     [&form, &page] { guarded([&] { SBlogoClick(form, page); }); });
    QObject::connect(form.TelnetHereSB, &QPushButton::clicked, &page,
                     [&form, &page] { guarded([&] { TelnetHereSBClick(form, page); }); });
}

} // namespace tk::multiboot
