// Image install benchmark: each run drops a 6 MB firmware image (cramfs, then squashfs) onto
// the multiboot page of the program's own window (offscreen), which installs it on the
// simulated receiver's hard disk; then the same file goes up with curl and the unpack script
// runs alone on the box. The ratio is what the operation costs next to the two things it
// cannot do without.
#include "box/flash_image_fixture.h"
#include "box_resources.h"
#include "flash_bench.h"
#include "multiboot/multiboot_page.h"
#include "shell/drag_drop_panel.h"
#include "shell/tk_application.h"
#include "shell/wait_form.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <fstream>

namespace {

// Each run's image gets a name of its own: the page lists the earlier ones until its next scan.
std::string nameOf(int run)
{
    return "bench-image-" + std::to_string(run);
}


// Milliseconds the unpack script of the program's resources takes for the image already at
// /hdd/img; negative when it did not end with its end line.
double unAlone(const tk::FakeBox& box, const std::string& name)
{
    for (const char* name : {"UN", "UNC"}) {
        QFile resource(QStringLiteral(":/box/") + QLatin1String(name));
        QFile copy(QString::fromStdString(box.path(std::string("/hdd/") + (name[2] ? "unc" : "un")).string()));
        if (!resource.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)
            || copy.write(resource.readAll()) != resource.size())
            return -1;
    }
    box.run("chmod 755 /hdd/un /hdd/unc && mkdir -p /hdd/tkboot");
    QElapsedTimer clock;
    clock.start();
    const tk::RunResult run = box.run("/hdd/un tkboot/" + name + " /hdd");
    const double ms = flashbench::msSince(clock);
    if (run.output.find("--- DONE!") == std::string::npos)
        std::fprintf(stderr, "un alone failed: %s%s\n", run.output.c_str(), run.errors.c_str());
    return run.output.find("--- DONE!") == std::string::npos ? -1 : ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    tkInitBoxResources();
    if (const std::string why = tk::FakeBox::unavailableReason(); !why.empty()) {
        std::printf("image install benchmark skipped: %s\n", why.c_str());
        return 0;
    }
    tk::FakeBox::Options options;
    options.hddFreeKb = 60000;
    auto box = tk::FakeBox::up(options);
    QTemporaryDir work;
    ProgramFolder folder(work.filePath(QStringLiteral("program")));
    tk::ScriptedPeople people;
    ProgramUnderTest program(folder, box->address(), options.user, options.password);
    TForm1& form = program.form();
    tk::multiboot::attachMultibootPage(form);
    std::ofstream(box->path("/var/etc/tkboot"), std::ios::binary) << std::string(42312, 'L');
    std::ofstream(box->path("/var/etc/tkboot.cfg"), std::ios::binary) << "1.0\nFlashImage\nyes\nyes\n";
    form.SB_Multiboot->click();
    int run = 0;
    QTimer nameDialog;
    QObject::connect(&nameDialog, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == form.WAITform) {
            form.WAITform->ImageNameEdit->setText(QString::fromStdString(nameOf(run)));
            form.WAITform->ImageNameOkButton->click();
        }
    });
    nameDialog.start(1);

    const std::string imagePath = work.filePath(QStringLiteral("bench.img")).toStdString();
    tkbox::makeFlashImage(work.path().toStdString(),
                          {{"etc/init.d/rcS", "#!/bin/sh\nmount -t jffs2 /dev/mtdblock/1 /var\n/var/etc/init\n"},
                           {"bin/tool", "cramfs tool\n"}},
                          {{"lib/libtuner.so", tkbox::incompressibleBytes(6 * 1024 * 1024 - 0x120000 - 8192, 6)}}, imagePath);
    const QString image = QString::fromStdString(imagePath);

    std::vector<double> installMs, curlMs, unMs;
    for (; run < runs; ++run) {
        people.answers = {tk::Question::ResultYes};
        people.asked.clear();
        people.told.clear();
        QElapsedTimer clock;
        clock.start();
        form.DragDropPanel2->OnFileDropped(form.DragDropPanel2, 0, 0, image);
        const double ms = flashbench::msSince(clock);
        if (!people.told.isEmpty() || people.asked.size() != 2 || people.asked.last().message != form.GetStr(73)) {
            std::fprintf(stderr, "the install did not finish: %s\n",
                         people.asked.isEmpty() ? "no question" : people.asked.last().message.toUtf8().constData());
            return 1;
        }
        box->run("rm -rf /hdd/tkboot/" + nameOf(run));
        const double upload = flashbench::curlUpload(*box, {{image, QStringLiteral("/hdd/img")}});
        const double un = unAlone(*box, nameOf(run));
        box->run("rm -rf /hdd/tkboot/" + nameOf(run));
        if (upload < 0 || un < 0)
            return 1;
        installMs.push_back(ms);
        curlMs.push_back(upload);
        unMs.push_back(un);
        std::printf("run %d: install %.0f ms, curl -T %.0f ms, un alone %.0f ms\n", run + 1, ms, upload, un);
    }
    const double install = flashbench::median(installMs);
    const double peer = flashbench::median(curlMs) + flashbench::median(unMs);
    std::printf("image install (%lld bytes): median %.0f ms over %d runs\n",
                static_cast<long long>(QFile(image).size()), install, runs);
    std::printf("curl -T + un alone:          median %.0f ms + %.0f ms\n", flashbench::median(curlMs),
                flashbench::median(unMs));
    std::printf("ratio install / (upload + un): %.2f\n", install / peer);
    return 0;
}
