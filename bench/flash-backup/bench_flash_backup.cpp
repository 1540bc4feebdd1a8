// Flash backup benchmark: each run backs the simulated receiver up through the program's own
// window (offscreen), then fetches the same two dumps from the same box with curl, then runs bk
// alone on the box. What is left is what the operation adds: the login, the box commands, the
// packing and the waits between the steps. The last line is the backup's time over the time of
// the plain fetch plus bk.
#include "box_resources.h"
#include "fakebox/fakebox.h"
#include "program_under_test.h"
#include "shell/tk_application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds curl takes to fetch both dumps; negative when it failed.
double curlFetch(const tk::FakeBox& box)
{
    const QString base = QStringLiteral("ftp://%1/tmp/").arg(QString::fromStdString(box.address()));
    const QString user = QString::fromStdString(box.options().user + ":" + box.options().password);
    QElapsedTimer clock;
    clock.start();
    for (const char* dump : {"jimg", "cimg"}) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-S"),
                                           QStringLiteral("--user"), user, QStringLiteral("-o"),
                                           QStringLiteral("/dev/null"),
                                           base + QLatin1String(dump)});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
            return -1;
        }
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Milliseconds bk itself needs for both partitions on the same box, its go-on signal given
// beforehand; negative when it failed.
double bkAlone(const tk::FakeBox& box)
{
    QFile bk(QStringLiteral(":/box/BK"));
    QFile copy(QString::fromStdString(box.path("/tmp/bk").string()));
    if (!bk.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)
        || copy.write(bk.readAll()) != bk.size())
        return -1;
    copy.close();
    box.run("chmod 755 /tmp/bk && : > /tmp/goc");
    QElapsedTimer clock;
    clock.start();
    const tk::RunResult run = box.run("/tmp/bk > /dev/null");
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    box.run("rm -f /tmp/bk /tmp/goc /tmp/jimg /tmp/cimg");
    return run.status == 0 ? ms : -1;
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
        std::printf("flash backup benchmark skipped: %s\n", why.c_str());
        return 0;
    }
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
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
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
        const double fetch = curlFetch(*box);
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
    const double backup = median(backupMs);
    const double curl = median(curlMs);
    const double bk = median(bkMs);
    std::printf("flash backup (%lld-byte archive): median %.0f ms over %d runs\n",
                static_cast<long long>(QFile(archive).size()), backup, runs);
    std::printf("curl fetching jimg + cimg:      median %.0f ms\n", curl);
    std::printf("bk alone (both partitions):     median %.0f ms (box shell start included)\n", bk);
    std::printf("added beyond transfer and bk:   %.0f ms\n", backup - curl - bk);
    std::printf("ratio backup / (curl + bk):     %.2f\n", backup / (curl + bk));
    return 0;
}
