// Image flash benchmark: each run drops a 6 MB firmware image (a cramfs, then a squashfs at
// 0x120000, as the receiver's images are laid out) onto the flash page of the
// program's own window (offscreen) and flashes the simulated receiver, then uploads the same
// file with curl and runs er alone on the box. The ratio is what the operation costs next to
// the two things it cannot do without.
#include "box/flash_image_fixture.h"
#include "flash_bench.h"

int main(int argc, char** argv)
{
    benchsupport::BenchStart start(argc, argv, 5);
    if (start.skipped("image flash"))
        return 0;
    const int runs = start.runs;
    flashbench::Rig rig(argc, argv);
    const std::string imagePath = rig.work.filePath(QStringLiteral("bench.img")).toStdString();
    tkbox::makeFlashImage(rig.work.path().toStdString(),
                          {{"etc/init.d/rcS", "#!/bin/sh\n"}, {"bin/kernel", tkbox::incompressibleBytes(900 * 1024, 5)}},
                          {{"lib/libtuner.so", tkbox::incompressibleBytes(6 * 1024 * 1024 - 0x120000 - 8192, 6)}},
                          imagePath);
    const QString image = QString::fromStdString(imagePath);

    std::vector<double> flashMs, curlMs, erMs;
    for (int run = 0; run < runs; ++run) {
        const double ms = rig.dropAndTime(image);
        rig.box->run("rm -f /tmp/er /tmp/rb /tmp/img");
        const double upload = flashbench::curlUpload(*rig.box, {{image, QStringLiteral("/tmp/img")}});
        // Without rb er ends after its reboot line instead of restarting the box.
        const double er = flashbench::runAlone(*rig.box, QStringLiteral("ER"), "/tmp/er", "rm -f /tmp/rb /var/tmp/rb");
        rig.box->run("rm -f /tmp/er /tmp/img");
        if (ms < 0 || upload < 0 || er < 0)
            return 1;
        flashMs.push_back(ms);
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
