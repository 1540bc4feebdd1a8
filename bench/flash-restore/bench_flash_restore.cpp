// Flash restore benchmark: a backup of the simulated receiver made by the program itself is
// restored through the program's own window (offscreen) in each run, then the same two dumps
// are uploaded with curl and re runs alone on the box. The ratio is what the operation costs
// next to the two things it cannot do without.
#include "box_resources.h"
#include "flash_bench.h"
#include "flash_files.h"
#include "program_under_test.h"
#include "shell/tk_application.h"

#include <QTemporaryDir>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    tkInitBoxResources();

    if (const std::string why = tk::FakeBox::unavailableReason(); !why.empty()) {
        std::printf("flash restore benchmark skipped: %s\n", why.c_str());
        return 0;
    }
    // A second argument slows the box's flash down by that many ms per erase block, as a
    // receiver's flash is slow next to its network.
    tk::FakeBox::Options options;
    options.blockDelayMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    auto box = tk::FakeBox::up(options);
    QTemporaryDir work;
    ProgramFolder folder(work.filePath(QStringLiteral("program")));
    tk::ScriptedPeople people;
    ProgramUnderTest program(folder, box->address(), box->options().user, box->options().password);
    const QString backup = work.filePath(QStringLiteral("bench.tkz"));
    people.choices = QStringList{backup};
    program.pressBackup();
    const QString jimg = work.filePath(QStringLiteral("jimg"));
    const QString cimg = work.filePath(QStringLiteral("cimg"));
    if (!people.told.isEmpty() || !QFile::copy(QString::fromStdString(box->path("/dev/mtd/1").string()), jimg)
        || !QFile::copy(QString::fromStdString(box->path("/dev/mtd/0").string()), cimg)) {
        std::fprintf(stderr, "the backup to restore could not be made\n");
        return 1;
    }

    std::vector<double> restoreMs, curlMs, reMs;
    for (int run = 0; run < runs; ++run) {
        people.answers = {tk::Question::ResultYes};
        people.asked.clear();
        people.told.clear();
        QElapsedTimer clock;
        clock.start();
        dropOnFlashPage(program.form(), {backup});
        const double ms = flashbench::msSince(clock);
        if (!people.told.isEmpty() || people.asked.size() != 2) {
            std::fprintf(stderr, "restore %d did not finish: %s\n", run + 1,
                         people.told.isEmpty() ? "no closing message" : people.told.first().text.toUtf8().constData());
            return 1;
        }
        restoreMs.push_back(ms);
        box->waitForEvent("restart", std::chrono::seconds(5));
        box->run("rm -f /tmp/re /tmp/rb /tmp/cimg /tmp/goc");

        const double upload = flashbench::curlUpload(
            *box, {{jimg, QStringLiteral("/tmp/jimg")}, {cimg, QStringLiteral("/tmp/cimg")}});
        // The go-on signal waits already; without rb re ends after its reboot line.
        const double re = flashbench::runAlone(*box, QStringLiteral("RE"), "/tmp/re",
                                               ": > /tmp/goc && rm -f /tmp/rb /var/tmp/rb");
        box->run("rm -f /tmp/re /tmp/jimg /tmp/cimg /tmp/goc");
        if (upload < 0 || re < 0)
            return 1;
        curlMs.push_back(upload);
        reMs.push_back(re);
        std::printf("run %d: restore %.0f ms, curl -T %.0f ms, re alone %.0f ms\n", run + 1, ms, upload, re);
    }
    const double restore = flashbench::median(restoreMs);
    const double peer = flashbench::median(curlMs) + flashbench::median(reMs);
    std::printf("flash restore: median %.0f ms over %d runs\n", restore, runs);
    std::printf("curl -T of both dumps + re alone: median %.0f ms + %.0f ms\n", flashbench::median(curlMs),
                flashbench::median(reMs));
    std::printf("ratio restore / (upload + re): %.2f\n", restore / peer);
    return 0;
}
