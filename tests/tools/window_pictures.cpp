// Renders the main window on each of its pages and each small window into PNG files, and,
// where a simulated receiver can run, the terminal window after a listing on the box.
// Usage: window_pictures OUTPUT_FOLDER LOCALE_FOLDER
#include "fakebox/fakebox.h"
#include "multiboot/multiboot_page.h"
#include "shell/controls.h"
#include "shell/debug_window.h"
#include "shell/device_form.h"
#include "shell/program_start.h"
#include "core/settings_file.h"
#include "shell/simple_wait_form.h"
#include "shell/start_form.h"
#include "terminal/attach_terminal.h"
#include "terminal/telnet_form.h"
#include "shell/testing/scripted_people.h"
#include "shell/tk_application.h"
#include "core/version.h"
#include "shell/wait_form.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>

namespace {

bool save(QWidget* w, const QDir& out, const char* name)
{
    w->ensurePolished();
    const QString path = out.filePath(QLatin1String(name) + QStringLiteral(".png"));
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
}

// Pumps events until done() holds or about ten seconds have passed.
bool waitFor(const std::function<bool()>& done)
{
    for (int pass = 0; pass < 1000 && !done(); ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return done();
}

// The terminal logged in on a simulated receiver, after a listing of the box's root.
bool saveTerminal(TForm1& form, const QDir& out)
{
    const std::string why = tk::FakeBox::unavailableReason();
    if (!why.empty()) {
        std::printf("no terminal picture: %s\n", why.c_str());
        return true;
    }
    auto box = tk::FakeBox::up();
    form.IP->setText(QString::fromStdString(box->address()));
    form.Login->setText(QString::fromStdString(box->options().user));
    form.Password->setText(QString::fromStdString(box->options().password));
    TTelnetForm& terminal = tk::attachTerminalWindow(form);
    tk::openTerminal(form, QStringLiteral("/"));
    const auto atPrompt = [&] {
        const tk::TerminalScreen& screen = terminal.session().screen();
        return screen.lineText(screen.cursorRow()) == QStringLiteral("tkbox:/ >");
    };
    if (!waitFor([&] { return terminal.AutoLoginDone() && atPrompt(); })) {
        std::fprintf(stderr, "the terminal did not reach the box's shell\n");
        return false;
    }
    terminal.session().sendToBox("ls -l --color=auto\r");
    const auto listed = [&] {
        const tk::TerminalScreen& screen = terminal.session().screen();
        for (int row = 0; row < screen.cursorRow(); ++row)
            if (screen.lineText(row).startsWith(QStringLiteral("tkbox:/ > ls -l")))
                return row + 1 < screen.cursorRow();
        return false;
    };
    if (!waitFor([&] { return listed() && atPrompt(); })) {
        std::fprintf(stderr, "the listing did not come\n");
        return false;
    }
    QApplication::setActiveWindow(&terminal);
    terminal.TnEmulVT1->setFocus();
    QCoreApplication::processEvents();
    const bool ok = save(&terminal, out, "terminal_ls");
    terminal.close();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_pictures OUTPUT_FOLDER LOCALE_FOLDER\n");
        return 2;
    }
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    tk::ScriptedPeople people;
    QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QTemporaryDir program;
    if (!copyFolder(QString::fromLocal8Bit(argv[2]), program.filePath(QStringLiteral("Locale")))) {
        std::fprintf(stderr, "cannot copy the language files\n");
        return 1;
    }
    // A settings file of this version keeps the start window from asking.
    tk::SettingsValues values;
    values.user = QStringLiteral("root");
    values.address = QStringLiteral("192.168.0.12");
    QFile ini(program.filePath(QLatin1String(tk::kSettingsFileName)));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(tk::writeSettingsFile(values, QString())) < 0)
        return 1;
    ini.close();

    TForm1::Options options;
    options.programDir = program.path();
    options.configDir = program.path();
    options.dataDir = program.path();
    options.keyFile = program.filePath(QStringLiteral("key"));
    auto form = tk::startProgram(options);
    if (form->Terminated || !people.asked.isEmpty()) {
        std::fprintf(stderr, "the program did not start cleanly\n");
        return 1;
    }
    bool ok = true;
    const char* pages[] = {"main_flash", "main_multiboot", "main_configuration", "main_about"};
    for (int i = 0; i < 4; ++i) {
        form->ShowPage(i);
        app.processEvents();
        ok &= save(form.get(), out, pages[i]);
    }

    // The multiboot page as a scan leaves it: images on both devices, one running, one the
    // default.
    tk::multiboot::MultibootPage* multiboot = tk::multiboot::attachMultibootPage(*form);
    tk::multiboot::MultibootState& state = multiboot->state();
    state.images = {QStringLiteral("stick-one"), QStringLiteral("my_new-image"), QStringLiteral("alpha"),
                    QStringLiteral("beta")};
    state.UsbImageCount = 2;
    state.ActiveIndex = 1;
    state.BootIndex = 4;
    form->ShowPage(1);
    form->LB_inflash->addItem(QStringLiteral("FlashImage (2.4.21)"));
    form->LB_img->addItems(state.images);
    form->USBlabel->setText(QStringLiteral("50000 free\n12% used"));
    form->HDDlabel->setText(QStringLiteral("120000 free\n3% used"));
    form->USBled->setBrushColor(QColor(0, 255, 0));
    form->HDDled->setBrushColor(QColor(0, 255, 0));
    form->ST_immaginiUSB->setText(QStringLiteral("2 ") + form->GetStr(70) + QStringLiteral(" USB"));
    form->ST_immaginiHDD->setText(QStringLiteral("2 ") + form->GetStr(70) + QStringLiteral(" HDD"));
    form->LB_img->setCurrentRow(2);
    app.processEvents();
    ok &= save(form.get(), out, "main_multiboot_images");
    form->Refresh_Multiboot();

    TWAITform* wait = form->WAITform;
    wait->setWindowTitle(form->GetStr(176));
    wait->LBL1->setText(form->GetStr(206));
    wait->GA->setValue(42);
    wait->GA->show();
    wait->GALabel->setText(QStringLiteral("42"));
    wait->GALabel->adjustSize();
    wait->GALabel->show();
    ok &= save(wait, out, "wait_progress");
    wait->GA->hide();
    wait->GALabel->hide();
    wait->setWindowTitle(form->GetStr(118));
    wait->LBL1->setText(form->GetStr(120));
    wait->ImageNameEdit->setText(QStringLiteral("my-new-image"));
    wait->ImageNameEdit->show();
    wait->ImageNameOkButton->show();
    ok &= save(wait, out, "wait_image_name");
    wait->ImageNameEdit->hide();
    wait->LBL1->setText(form->GetStr(99) + QLatin1Char(':'));
    wait->RGFormatusb->show();
    ok &= save(wait, out, "wait_usb_layout");

    form->SimpleWaitForm->LBL_simplewait->setText(form->GetStr(66));
    ok &= save(form->SimpleWaitForm, out, "simple_wait");
    ok &= save(form->DeviceForm, out, "device_chooser");
    form->StartForm->StaticText1->setText(QLatin1String(tk::kWindowTitle));
    for (int i = 0; i < form->LinguaComboBox->count(); ++i)
        form->StartForm->LinguaComboBox->addItem(form->LinguaComboBox->itemText(i));
    ok &= save(form->StartForm, out, "start_window");
    ok &= save(form->DebugWindow, out, "debug_window");
    ok &= saveTerminal(*form, out);
    return ok ? 0 : 1;
}
