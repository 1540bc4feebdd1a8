// Image backup benchmark: each run backs a 20 MB image folder of the simulated receiver up
// through the program's own window (offscreen), then lets the box's tar pack the same folder
// and curl fetch that tar from the same box. What is left is what the operation adds: the
// login, the size and line counts, the listing on the command channel, packing the archive
// and the waits between the steps. The last line is the backup's time over tar plus curl.
#include "flash_bench.h"
#include "image_bench.h"
#include "multiboot/multiboot_page.h"

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>


namespace {

const std::string kImage = "/hdd/tkboot/bench";

using flashbench::median;
using flashbench::msSince;

// Milliseconds the box's tar and then curl take for the same folder; negative when one failed.
double tarAndCurl(const tk::FakeBox& box, double& tarMs)
{
    QElapsedTimer clock;
    clock.start();
    if (box.run("cd " + kImage + " && tar -cf /hdd/img .").status != 0)
        return -1;
    tarMs = msSince(clock);
    const bool fetched = flashbench::curlFetch(box, {{QStringLiteral("/dev/null"), QStringLiteral("/hdd/img")}}) >= 0;
    const double total = msSince(clock);
    box.run("rm -f /hdd/img");
    return fetched ? total : -1;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchStart start(argc, argv, 5);
    if (start.skipped("image backup"))
        return 0;
    const int runs = start.runs;
    imagebench::Rig rig(kImage);
    if (!rig.listed())
        return 1;
    const std::unique_ptr<tk::FakeBox>& box = rig.box;
    QTemporaryDir& work = rig.work;
    tk::ScriptedPeople& people = rig.people;
    ProgramUnderTest& program = *rig.program;
    const QString archive = work.filePath(QStringLiteral("bench.tkz"));

    std::vector<double> backupMs, plainMs, tarMs;
    for (int run = 0; run < runs; ++run) {
        people.answers = {tk::Question::ResultOk, tk::Question::ResultOk};
        people.choices = QStringList{archive};
        people.asked.clear();
        people.told.clear();
        program.form().LB_img->setCurrentRow(0);
        QElapsedTimer clock;
        clock.start();
        program.form().SBbackup->click();
        const double ms = msSince(clock);
        if (!people.told.isEmpty() || people.asked.size() != 2
            || people.asked.last().message != program.form().GetStr(188)) {
            std::fprintf(stderr, "backup %d did not finish: %s\n", run + 1,
                         people.told.isEmpty() ? "no closing message" : people.told.first().text.toUtf8().constData());
            return 1;
        }
        backupMs.push_back(ms);
        double tar = 0;
        const double plain = tarAndCurl(*box, tar);
        if (plain < 0)
            return 1;
        plainMs.push_back(plain);
        tarMs.push_back(tar);
        std::printf("run %d: backup %.0f ms, tar %.0f ms + curl %.0f ms\n", run + 1, ms, tar, plain - tar);
    }
    const double backup = median(backupMs);
    const double plain = median(plainMs);
    std::printf("image backup (%lld-byte archive): median %.0f ms over %d runs\n",
                static_cast<long long>(QFile(archive).size()), backup, runs);
    std::printf("box tar + curl fetching the tar:  median %.0f ms (tar %.0f ms)\n", plain, median(tarMs));
    std::printf("added beyond tar and transfer:    %.0f ms\n", backup - plain);
    std::printf("ratio backup / (tar + curl):      %.2f\n", backup / plain);
    return 0;
}
