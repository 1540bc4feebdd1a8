// Flash backup benchmark: each run backs the simulated receiver up through the program's own
// window (offscreen), then fetches the same two dumps from the same box with curl, then runs bk
// alone on the box. What is left is what the operation adds: the login, the box commands, the
// packing and the waits between the steps. The last line is the backup's time over the time of
// the plain fetch plus bk.
#include "flash_bench.h"

namespace {

// Milliseconds bk itself needs for both partitions on the same box, its go-on signal given
// beforehand; negative when it failed.
double bkAlone(const tk::FakeBox& box)
{
    const double ms = flashbench::runAlone(box, QStringLiteral("BK"), "/tmp/bk", ": > /tmp/goc");
    box.run("rm -f /tmp/bk /tmp/goc /tmp/jimg /tmp/cimg");
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchStart start(argc, argv, 5);
    if (start.skipped("flash backup"))
        return 0;
    const int runs = start.runs;
    auto box = tk::FakeBox::up();
    QTemporaryDir work;
    ProgramFolder folder(work.filePath(QStringLiteral("program")));
    tk::ScriptedPeople people;
    ProgramUnderTest program(folder, box->address(), box->options().user, box->options().password);
    const QString archive = work.filePath(QStringLiteral("bench.tkz"));

    std::vector<double> backupMs, curlMs, bkMs;
    for (int run = 0; run < runs; ++run) {
        people.choices = QStringList{archive};
        people.asked.clear();
        people.told.clear();
        QElapsedTimer clock;
        clock.start();
        program.pressBackup();
        const double ms = flashbench::msSince(clock);
        if (!people.told.isEmpty() || people.asked.size() != 1
            || people.asked.first().message != program.form().GetStr(188)) {
            std::fprintf(stderr, "backup %d did not finish: %s\n", run + 1,
                         people.told.isEmpty() ? "no closing message"
                                               : people.told.first().text.toUtf8().constData());
            return 1;
        }
        backupMs.push_back(ms);

        // The same two dumps on the same box, fetched by a plain FTP client.
        box->run("cp /dev/mtd/1 /tmp/jimg && cp /dev/mtd/0 /tmp/cimg");
        const double fetch = flashbench::curlFetch(
            *box, {{QStringLiteral("/dev/null"), QStringLiteral("/tmp/jimg")}, {QStringLiteral("/dev/null"), QStringLiteral("/tmp/cimg")}});
        box->run("rm -f /tmp/jimg /tmp/cimg");
        if (fetch < 0)
            return 1;
        curlMs.push_back(fetch);
        const double bk = bkAlone(*box);
        if (bk < 0)
            return 1;
        bkMs.push_back(bk);
        std::printf("run %d: backup %.0f ms, curl %.0f ms, bk alone %.0f ms\n", run + 1, ms, fetch,
                    bk);
    }
    const double backup = flashbench::median(backupMs);
    const double curl = flashbench::median(curlMs);
    const double bk = flashbench::median(bkMs);
    std::printf("flash backup (%lld-byte archive): median %.0f ms over %d runs\n",
                static_cast<long long>(QFile(archive).size()), backup, runs);
    std::printf("curl fetching jimg + cimg:      median %.0f ms\n", curl);
    std::printf("bk alone (both partitions):     median %.0f ms (box shell start included)\n", bk);
    std::printf("added beyond transfer and bk:   %.0f ms\n", backup - curl - bk);
    std::printf("ratio backup / (curl + bk):     %.2f\n", backup / (curl + bk));
    return 0;
}
