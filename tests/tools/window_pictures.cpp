// Renders the main window on each of its pages and each small window into PNG files, and,
// where a simulated receiver can run, the terminal window after a listing on the box.
// Usage: window_pictures OUTPUT_FOLDER LOCALE_FOLDER
#include "box_resources.h"
#include "fakebox/fakebox.h"
#include "flash/flash_page.h"
#include "flash_files.h"
#include "multiboot/usb_stick.h"
#include "shell/session/box_session.h"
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
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Starts the real program on a temporary folder, brings its windows one after another into a
// chosen state and grabs each into a PNG file. The main function drives this and passes the same
// main form, and where questions come up the same scripted answers, to the helpers for the
// terminal, the flash and the USB question. Pictures share windows, so what one shows has to be
// hidden again before the next. A failed picture is remembered while the later ones are still
// tried, and the exit code is 0 only if none failed.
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

// A small window with a title strip above it: offscreen windows have no frame to show it.
bool saveWithTitle(QWidget* w, const QDir& out, const char* name)
{
    // A window that was never shown may not have its style applied yet; this does it before the
    // size and font are used.
    w->ensurePolished();
    const QPixmap inside = w->grab();
    const int strip = 22;
    // The picture grows by the strip alone: a window 300 x 100 gives 300 x 122, with the window's
    // own content starting at row 22.
    QPixmap framed(inside.width(), inside.height() + strip);
    framed.fill(QColor(60, 90, 150));
    QPainter p(&framed);
    p.setPen(Qt::white);
    QFont font = w->font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(8, 0, inside.width() - 16, strip), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    p.drawPixmap(0, strip, inside);
    // Painting has to end before the pixmap is saved.
    p.end();
    const QString path = out.filePath(QLatin1String(name) + QStringLiteral(".png"));
    if (!framed.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Copies the files directly inside the folder, not its subfolders. QFile::copy does not overwrite,
// so a name already present in the target makes this fail; a folder without files succeeds.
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
    // The condition is tested before each pass, so one that already holds costs no wait. The sleep
    // gives the limit its length: processEvents returns at once when nothing is pending, and 1000
    // passes would be over in a moment.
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
    // A machine that cannot run the simulated receiver skips this picture and still counts as a
    // success.
    if (!why.empty()) {
        std::printf("no terminal picture: %s\n", why.c_str());
        return true;
    }
    auto box = tk::FakeBox::up();
    // The form is the only thing handed to the terminal, so it must hold the box's address and
    // login before the terminal opens.
    form.IP->setText(QString::fromStdString(box->address()));
    form.Login->setText(QString::fromStdString(box->options().user));
    form.Password->setText(QString::fromStdString(box->options().password));
    TTelnetForm& terminal = tk::attachTerminalWindow(form);
    tk::openTerminal(form, QStringLiteral("/"));
    const auto atPrompt = [&] {
        const tk::TerminalScreen& screen = terminal.session().screen();
        // The whole line must equal the bare prompt: once a command is typed behind it, the row no
        // longer matches.
        return screen.lineText(screen.cursorRow()) == QStringLiteral("tkbox:/ >");
    };
    if (!waitFor([&] { return terminal.AutoLoginDone() && atPrompt(); })) {
        std::fprintf(stderr, "the terminal did not reach the box's shell\n");
        return false;
    }
    // The carriage return stands for the Enter key. With --color=auto, ls colours its output only
    // when it writes to a terminal.
    terminal.session().sendToBox("ls -l --color=auto\r");
    const auto listed = [&] {
        const tk::TerminalScreen& screen = terminal.session().screen();
        for (int row = 0; row < screen.cursorRow(); ++row)
            if (screen.lineText(row).startsWith(QStringLiteral("tkbox:/ > ls -l")))
                return row + 1 < screen.cursorRow();
        return false;
    };
    // The prompt alone proves nothing here, since the old one is still on the screen just after
    // sending. Both conditions together mean that output came and the shell is ready again.
    if (!waitFor([&] { return listed() && atPrompt(); })) {
        std::fprintf(stderr, "the listing did not come\n");
        return false;
    }
    // Keyboard focus needs an active window, and the focus events must be handled before the
    // window is grabbed.
    QApplication::setActiveWindow(&terminal);
    terminal.TnEmulVT1->setFocus();
    QCoreApplication::processEvents();
    // The result is kept so that the terminal is closed whether or not the picture could be
    // written.
    const bool ok = save(&terminal, out, "terminal_ls");
    terminal.close();
    return ok;
}

// The flash page while a slow simulated receiver writes an image, and after it.
bool saveFlashing(TForm1& form, tk::ScriptedPeople& people, const QDir& out)
{
    const std::string why = tk::FakeBox::unavailableReason();
    if (!why.empty()) {
        std::printf("no flash pictures: %s\n", why.c_str());
        return true;
    }
    tk::FakeBox::Options options;
    // The delay for each block stretches the writing, which leaves time to catch the page in the
    // middle of it.
    options.blockDelayMs = 40;
    auto box = tk::FakeBox::up(options);
    // Holds the image file and is deleted with it on return, so it has to live until the flash is
    // over.
    QTemporaryDir work;
    const QString image = makeCramfsImage(work.path(), QStringLiteral("my new image.img"), 900);
    form.IP->setText(QString::fromStdString(box->address()));
    form.Login->setText(QString::fromStdString(box->options().user));
    form.Password->setText(QString::fromStdString(box->options().password));
    form.ShowPage(0);
    bool during = false, ok = true;
    // The flash runs inside the drop call further down, so a picture of its progress can only be
    // taken from a signal it sends on the way.
    const auto connection = QObject::connect(form.PBar_percento, &QProgressBar::valueChanged, [&](int value) {
        // The label blinks while the flash runs: the picture waits for it to show.
        const bool writing = form.IM_step5->property("imageIndex").toInt() == 0;
        // Takes one picture, at the first value from 40 up that finds the label visible. If the
        // label is blinked off at 40, the next change of value tries again.
        if (!during && writing && value >= 40 && form.LB_flash->isVisible()) {
            during = true;
            ok &= save(&form, out, "main_flash_writing");
        }
    });
    // The answers must be in place before the drop, because the questions come up while that call
    // runs.
    people.answers = {tk::Question::ResultYes, tk::Question::ResultOk};
    people.asked.clear();
    dropOnFlashPage(form, {image});
    // The handler refers to local variables of this function, so it is detached before they go
    // away.
    QObject::disconnect(connection);
    // Any message told to the user counts as a failure, as does a flash that ended without the
    // picture.
    if (!during || !people.told.isEmpty()) {
        std::fprintf(stderr, "the flash did not run through: %s\n",
                     people.told.isEmpty() ? "no picture while writing" : qPrintable(people.told.first().text));
        return false;
    }
    return ok && save(&form, out, "main_flash_written");
}

// The USB stick's layout question as the format button asks it, right after a restore used
// the window: it has a title of its own. Nothing listens at the address, so the format ends at
// the connection.
bool saveUsbLayoutQuestion(TForm1& form, tk::multiboot::MultibootPage& page, tk::ScriptedPeople& people,
                           const QDir& out)
{
    TWAITform* wait = form.WAITform;
    wait->setWindowTitle(form.GetStr(201));
    form.IP->setText(QStringLiteral("127.0.0.1"));
    bool asked = false, ok = false;
    // The format call stays inside the modal question until it is answered. The timer keeps firing
    // in that question's event loop, which is where the picture is taken and the button pressed.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Until the wait window is the active modal one, each tick does nothing; after the first
        // hit, asked keeps later ticks from repeating the work.
        if (asked || QApplication::activeModalWidget() != wait)
            return;
        asked = true;
        ok = saveWithTitle(wait, out, "wait_usb_layout");
        // Answers the question, which lets the format call go on and return.
        wait->ImageNameOkButton->click();
    });
    poll.start(5);
    people.answers = {tk::Question::ResultYes};
    tk::multiboot::FormatUsbStickClick(form, page);
    poll.stop();
    if (!asked)
        std::fprintf(stderr, "the layout question did not come\n");
    return asked && ok;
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
    tkInitBoxResources();  // the box programs the flash runs, as built for this machine
    tk::ScriptedPeople people;
    QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    // Serves as program, settings and data folder at once, so the run leaves the user's own
    // settings alone. It is declared before the form and therefore removed after the form is
    // destroyed.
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
    // Closing writes out buffered data, so the program finds the whole file when it starts.
    ini.close();

    TForm1::Options options;
    options.programDir = program.path();
    options.configDir = program.path();
    options.dataDir = program.path();
    options.keyFile = program.filePath(QStringLiteral("key"));
    auto form = tk::startProgram(options);
    // A question at start means the prepared settings did not suffice, and the pictures would not
    // show the expected state.
    if (form->Terminated || !people.asked.isEmpty()) {
        std::fprintf(stderr, "the program did not start cleanly\n");
        return 1;
    }
    tk::attachBoxSession(*form);
    tk::attachFlashPage(*form);
    bool ok = true;
    // The order follows the page numbers: entry i names the picture of ShowPage(i), so a new page
    // needs its name here and a higher loop limit.
    const char* pages[] = {"main_flash", "main_multiboot", "main_configuration", "main_about"};
    for (int i = 0; i < 4; ++i) {
        form->ShowPage(i);
        app.processEvents();
        // The &= operator does not short-circuit, so the picture is taken even when an earlier one
        // failed.
        ok &= save(form.get(), out, pages[i]);
    }

    // The multiboot page as a scan leaves it: images on both devices, one running, one the
    // default.
    tk::multiboot::MultibootPage* multiboot = tk::multiboot::attachMultibootPage(*form);
    tk::multiboot::MultibootState& state = multiboot->state();
    state.images = {QStringLiteral("stick-one"), QStringLiteral("my_new-image"), QStringLiteral("alpha"),
                    QStringLiteral("beta")};
    // The stick's images come first in the list: with a count of 2, stick-one and my_new-image are
    // on USB, alpha and beta on the hard disk.
    state.UsbImageCount = 2;
    state.ActiveIndex = 1;
    // Counts from 1, so 4 is the last image, beta, in list row 3.
    state.BootIndex = 4;
    form->ShowPage(1);
    form->LB_inflash->addItem(QStringLiteral("FlashImage (2.4.21)"));
    form->LB_img->addItems(state.images);
    form->USBlabel->setText(QStringLiteral("50000 free\n12% used"));
    form->HDDlabel->setText(QStringLiteral("120000 free\n3% used"));
    form->USBled->setBrushColor(QColor(0, 255, 0));
    form->HDDled->setBrushColor(QColor(0, 255, 0));
    // The counts in these two texts are written by hand and have to agree with the list and
    // UsbImageCount above.
    form->ST_immaginiUSB->setText(QStringLiteral("2 ") + form->GetStr(70) + QStringLiteral(" USB"));
    form->ST_immaginiHDD->setText(QStringLiteral("2 ") + form->GetStr(70) + QStringLiteral(" HDD"));
    // List rows count from 0, so this selects alpha and leaves the default image's row unselected.
    form->LB_img->setCurrentRow(2);
    app.processEvents();
    ok &= save(form.get(), out, "main_multiboot_images");
    {
        // The default image's row, enlarged: its mark shows whole at the list's right edge.
        const QRect row = form->LB_img->visualItemRect(form->LB_img->item(state.BootIndex - 1));
        // Item rectangles are in the viewport's coordinates, so the viewport is grabbed and not
        // the list with its frame.
        const QPixmap list = form->LB_img->viewport()->grab();
        // right() is the last column inside the row: if it is 199, the cut starts at 139 and its
        // 61 columns end exactly there. Scaling both sides by 6 keeps the proportions.
        const QPixmap mark = list.copy(row.right() - 60, row.top(), 61, row.height()).scaled(61 * 6, row.height() * 6);
        const QString path = out.filePath(QStringLiteral("main_multiboot_default_mark.png"));
        ok &= mark.save(path);
        std::printf("%s\n", qPrintable(path));
    }
    form->Refresh_Multiboot();

    TWAITform* wait = form->WAITform;
    wait->setWindowTitle(form->GetStr(176));
    wait->LBL1->setText(form->GetStr(206));
    wait->GA->setValue(42);
    wait->GA->show();
    wait->GALabel->setText(QStringLiteral("42"));
    // The label does not belong to a layout that is relied on here; it is fitted to its new text
    // before it is shown.
    wait->GALabel->adjustSize();
    wait->GALabel->show();
    ok &= save(wait, out, "wait_progress");
    // The same window serves the next pictures, where the bar and its number would otherwise still
    // be seen.
    wait->GA->hide();
    wait->GALabel->hide();
    wait->setWindowTitle(form->GetStr(118));
    wait->LBL1->setText(form->GetStr(120));
    wait->ImageNameEdit->setText(QStringLiteral("my-new-image"));
    wait->ImageNameEdit->show();
    wait->ImageNameOkButton->show();
    ok &= save(wait, out, "wait_image_name");
    // Hidden again so that the layout question starts from a window without the name field and
    // button.
    wait->ImageNameEdit->hide();
    wait->ImageNameOkButton->hide();
    ok &= saveUsbLayoutQuestion(*form, *multiboot, people, out);

    form->SimpleWaitForm->LBL_simplewait->setText(form->GetStr(66));
    ok &= save(form->SimpleWaitForm, out, "simple_wait");
    ok &= save(form->DeviceForm, out, "device_chooser");
    form->StartForm->StaticText1->setText(QLatin1String(tk::kWindowTitle));
    // The start window gets the languages the main form already lists, in the same order.
    for (int i = 0; i < form->LinguaComboBox->count(); ++i)
        form->StartForm->LinguaComboBox->addItem(form->LinguaComboBox->itemText(i));
    ok &= save(form->StartForm, out, "start_window");
    ok &= save(form->DebugWindow, out, "debug_window");
    // This and the flash pictures each start a box of their own and overwrite the form's address
    // and login with its values.
    ok &= saveTerminal(*form, out);
    ok &= saveFlashing(*form, people, out);
    return ok ? 0 : 1;
}
