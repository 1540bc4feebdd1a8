// Image backup benchmark: each run backs a 20 MB image folder of the simulated receiver up
// through the program's own window (offscreen), then lets the box's tar pack the same folder
// and curl fetch that tar from the same box. What is left is what the operation adds: the
// login, the size and line counts, the listing on the command channel, packing the archive
// and the waits between the steps. The last line is the backup's time over tar plus curl.
#include "box_resources.h"
#include "fakebox/fakebox.h"
#include "multiboot/multiboot_page.h"
#include "program_under_test.h"
#include "shell/tk_application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

const std::string kImage = "/hdd/tkboot/bench";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// 20 MB in 400 files of 50 KB in 20 folders, of bytes that hardly compress.
void makeImage(const tk::FakeBox& box)
{
    std::uint32_t x = 12345;
    std::vector<char> bytes(50 * 1024);
    for (int d = 0; d < 20; ++d) {
        const std::filesystem::path folder = box.path(kImage + "/usr/lib" + std::to_string(d));
        std::filesystem::create_directories(folder);
        for (int f = 0; f < 20; ++f) {
            for (char& b : bytes) {
                x = x * 1103515245u + 12345u;
                b = static_cast<char>(x >> 24);
            }
            std::ofstream(folder / ("lib" + std::to_string(f) + ".so"), std::ios::binary).write(bytes.data(), bytes.size());
        }
    }
}

// Milliseconds the box's tar and then curl take for the same folder; negative when one failed.
double tarAndCurl(const tk::FakeBox& box, double& tarMs)
{
    QElapsedTimer clock;
    clock.start();
    if (box.run("cd " + kImage + " && tar -cf /hdd/img .").status != 0)
        return -1;
    tarMs = msSince(clock);
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--user"),
                QString::fromStdString(box.options().user + ":" + box.options().password), QStringLiteral("-o"),
                QStringLiteral("/dev/null"), QStringLiteral("ftp://%1/hdd/img").arg(QString::fromStdString(box.address()))});
    const bool fetched = curl.waitForFinished(120000) && curl.exitCode() == 0;
    const double total = msSince(clock);
    box.run("rm -f /hdd/img");
    if (!fetched) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    tkInitBoxResources();

    if (const std::string why = tk::FakeBox::unavailableReason(); !why.empty()) {
        std::printf("image backup benchmark skipped: %s\n", why.c_str());
        return 0;
    }
    tk::FakeBox::Options options;
    options.hddFreeKb = 120000;
    options.hddImages = {"bench"};
    auto box = tk::FakeBox::up(options);
    makeImage(*box);
    std::ofstream(box->path("/var/etc/tkboot"), std::ios::binary) << std::string(42312, 'L');
    std::ofstream(box->path("/var/etc/tkboot.cfg"), std::ios::binary) << "1.0\nFlashImage\nyes\nyes\n";

    QTemporaryDir work;
    ProgramFolder folder(work.filePath(QStringLiteral("program")));
    tk::ScriptedPeople people;
    ProgramUnderTest program(folder, box->address(), options.user, options.password);
    tk::multiboot::attachMultibootPage(program.form());
    program.form().SB_Multiboot->click();
    if (program.form().LB_img->count() != 1) {
        std::fprintf(stderr, "the scan did not list the image\n");
        return 1;
    }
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
