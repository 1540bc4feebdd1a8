// Flash restore benchmark: a backup of the simulated receiver made by the program itself is
// restored through the program's own window (offscreen) in each run, then the same two dumps
// are uploaded with curl and re runs alone on the box. The ratio is what the operation costs
// next to the two things it cannot do without.
#include "box_resources.h"
#include "flash_bench.h"
#include "shell/tk_application.h"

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
    flashbench::Rig rig(argc, argv);
    const QString backup = rig.work.filePath(QStringLiteral("bench.tkz"));
    rig.people.choices = QStringList{backup};
    rig.program->pressBackup();
    const QString jimg = rig.work.filePath(QStringLiteral("jimg"));
    const QString cimg = rig.work.filePath(QStringLiteral("cimg"));
    if (!rig.people.told.isEmpty() || !QFile::copy(QString::fromStdString(rig.box->path("/dev/mtd/1").string()), jimg)
        || !QFile::copy(QString::fromStdString(rig.box->path("/dev/mtd/0").string()), cimg)) {
        std::fprintf(stderr, "the backup to restore could not be made\n");
        return 1;
    }

    std::vector<double> restoreMs, curlMs, reMs;
    for (int run = 0; run < runs; ++run) {
        const double ms = rig.dropAndTime(backup);
        rig.box->run("rm -f /tmp/re /tmp/rb /tmp/cimg /tmp/goc");
        const double upload = flashbench::curlUpload(
            *rig.box, {{jimg, QStringLiteral("/tmp/jimg")}, {cimg, QStringLiteral("/tmp/cimg")}});
        // The go-on signal waits already; without rb re ends after its reboot line.
        const double re = flashbench::runAlone(*rig.box, QStringLiteral("RE"), "/tmp/re",
                                               ": > /tmp/goc && rm -f /tmp/rb /var/tmp/rb");
        rig.box->run("rm -f /tmp/re /tmp/jimg /tmp/cimg /tmp/goc");
        if (ms < 0 || upload < 0 || re < 0)
            return 1;
        restoreMs.push_back(ms);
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
