// Image flash benchmark: each run drops a 6 MB cramfs image onto the flash page of the
// program's own window (offscreen) and flashes the simulated receiver, then uploads the same
// file with curl and runs er alone on the box. The ratio is what the operation costs next to
// the two things it cannot do without.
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
        std::printf("image flash benchmark skipped: %s\n", why.c_str());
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
    const QString image = makeCramfsImage(work.path(), QStringLiteral("bench.img"), 5900);

    std::vector<double> flashMs, curlMs, erMs;
    for (int run = 0; run < runs; ++run) {
        people.answers = {tk::Question::ResultYes};
        people.asked.clear();
        people.told.clear();
        QElapsedTimer clock;
        clock.start();
        dropOnFlashPage(program.form(), {image});
        const double ms = flashbench::msSince(clock);
        if (!people.told.isEmpty() || people.asked.size() != 2) {
            std::fprintf(stderr, "flash %d did not finish: %s\n", run + 1,
                         people.told.isEmpty() ? "no closing message" : people.told.first().text.toUtf8().constData());
            return 1;
        }
        flashMs.push_back(ms);
        box->waitForEvent("restart", std::chrono::seconds(5));
        box->run("rm -f /tmp/er /tmp/rb /tmp/img");

        const double upload = flashbench::curlUpload(*box, {{image, QStringLiteral("/tmp/img")}});
        // Without rb er ends after its reboot line instead of restarting the box.
        const double er = flashbench::runAlone(*box, QStringLiteral("ER"), "/tmp/er", "rm -f /tmp/rb /var/tmp/rb");
        box->run("rm -f /tmp/er /tmp/img");
        if (upload < 0 || er < 0)
            return 1;
        curlMs.push_back(upload);
        erMs.push_back(er);
        std::printf("run %d: flash %.0f ms, curl -T %.0f ms, er alone %.0f ms\n", run + 1, ms, upload, er);
    }
    const double flash = flashbench::median(flashMs);
    const double peer = flashbench::median(curlMs) + flashbench::median(erMs);
    std::printf("image flash (%lld bytes): median %.0f ms over %d runs\n", static_cast<long long>(QFile(image).size()),
                flash, runs);
    std::printf("curl -T + er alone:        median %.0f ms + %.0f ms\n", flashbench::median(curlMs),
                flashbench::median(erMs));
    std::printf("ratio flash / (upload + er): %.2f\n", flash / peer);
    return 0;
}
