// The program's simulated build as a newcomer uses it, with a scripted person at the window:
// started by scripts/with-simulated-box in place of tunerkeeper-simulated, it backs the box
// up into the file named by TK_DRIVER_BACKUP, receives the box's settings, opens the multiboot
// page (installing the loader when asked), closes the window and prints what it saw, among it
// its command line as every local user sees it (/proc/self/cmdline) and the page's devices and
// images. Exit 0 when both operations ended with their closing messages.
#include "multiboot/multiboot_page.h"
#include "shell/testing/scripted_people.h"
#include "simulated_box.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void say(const QString& line) { std::printf("%s\n", line.toLocal8Bit().constData()); }

} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<tk::ScriptedPeople> people;
    bool done = false;
    const int status = tk::runAgainstSimulatedBox(argc, argv, [&](TForm1& form) {
        QFile cmdline(QStringLiteral("/proc/self/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly))
            say(QStringLiteral("command line: ") + QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' ')));
        say(QStringLiteral("password in the environment: ")
            + (qEnvironmentVariableIsSet(tk::SimulatedBoxPasswordVariable) ? QStringLiteral("yes") : QStringLiteral("no")));
        people = std::make_unique<tk::ScriptedPeople>();
        people->choices << qEnvironmentVariable("TK_DRIVER_BACKUP");
        QTimer::singleShot(0, &form, [&] {
            form.SB_flashBackup->click();
            form.SB_riceviSettings->click();
            for (const tk::Question& q : people->asked)
                say(QStringLiteral("asked: ") + QString(q.message).replace(u'\r', u'|'));
            for (const tk::PlainMessage& m : people->told)
                say(QStringLiteral("told: ") + QString(m.text).replace(u'\r', u'|'));
            const QString received = form.DataDir + QStringLiteral("/My Last Settings");
            say(QStringLiteral("received: ") + QDir(received).entryList(QDir::Files).join(u' '));
            done = people->told.isEmpty() && people->asked.size() == 2
                   && people->asked[0].message == form.GetStr(188)
                   && people->asked[1].message.startsWith(form.GetStr(223));

            // The multiboot page: its first scan offers the loader, which is taken.
            people->answers << tk::Question::ResultYes;
            form.SB_Multiboot->click();
            const tk::multiboot::MultibootState& mb = tk::multiboot::multibootPageOf(form)->state();
            say(QStringLiteral("devices:") + (mb.UsbMounted ? QStringLiteral(" usb ") + mb.UsbFree : QString())
                + (mb.HddMounted ? QStringLiteral(" hdd ") + mb.HddFree : QString()));
            say(QStringLiteral("images: ") + mb.images.join(u' '));
            form.close();
        });
    });
    return status == 0 && done ? 0 : 1;
}
