// FTP transfer benchmark: N downloads and N uploads of one small file on one FtpClient connection
// against the simulated receiver, each timed, next to a plain FTP client (curl) fetching the same
// file N times. A client that waits for something between transfers shows it here as a gap.
#include "fakebox/fakebox.h"
#include "connection/ftp_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double msSince(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Takes its own copy of the times, as it prints them in the order they were run and only then
// sorts them for the median and the maximum. With ten values the median is times[5], the sixth
// smallest; an empty list is not allowed.
void printTimes(const char* what, std::vector<double> times)
{
    std::printf("%-6s", what);
    for (double t : times)
        std::printf(" %5.0f", t);
    std::sort(times.begin(), times.end());
    std::printf("   median %.0f ms, max %.0f ms\n", times[times.size() / 2], times.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least one run, also when the argument is not a number and atoi gives 0: printTimes needs
    // a value and the uploads need the first download.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (const std::string why = tk::FakeBox::unavailableReason(); !why.empty()) {
        std::printf("FTP transfer benchmark skipped: %s\n", why.c_str());
        return 0;
    }
    auto box = tk::FakeBox::up();
    // At most 256 blocks of 1024 bytes, so a file of up to 262144 bytes.
    box->run("dd if=/dev/mtd/1 of=/tmp/probe bs=1024 count=256 2>/dev/null");
    QTemporaryDir work;
    const QString host = QString::fromStdString(box->address());
    const QString user = QString::fromStdString(box->options().user);
    const QString password = QString::fromStdString(box->options().password);

    try {
        tk::FtpClient ftp;
        QElapsedTimer clock;
        clock.start();
        ftp.connectToHost(host, user, password);
        std::printf("connect %.0f ms\n", msSince(clock));

        std::vector<double> gets, puts;
        for (int i = 0; i < count; ++i) {
            const QString local = work.filePath(QStringLiteral("get%1").arg(i));
            // Restarted after the local path is built, so that only the transfer is timed.
            clock.restart();
            ftp.get(QStringLiteral("/tmp/probe"), local);
            gets.push_back(msSince(clock));
        }
        for (int i = 0; i < count; ++i) {
            clock.restart();
            // Sends the file that the first download left, so the downloads must come first. Each
            // upload gets a target name of its own.
            ftp.put(work.filePath(QStringLiteral("get0")), QStringLiteral("/tmp/up%1").arg(i));
            puts.push_back(msSince(clock));
        }
        clock.restart();
        ftp.quit();
        // Read before the tables are printed, to keep the console output out of the figure.
        const double quitMs = msSince(clock);
        printTimes("get", gets);
        printTimes("put", puts);
        std::printf("quit %.0f ms\n", quitMs);
    } catch (const tk::FtpError& e) {
        // An FtpError at any step ends the benchmark here, before curl runs and without the tables
        // if it came before quit returned.
        std::fprintf(stderr, "FTP failed: %s\n", e.what());
        return 1;
    }

    std::vector<double> curls;
    const QString url = QStringLiteral("ftp://%1/tmp/probe").arg(host);
    for (int i = 0; i < count; ++i) {
        QProcess curl;
        QElapsedTimer clock;
        clock.start();
        // Each round starts a new curl process, so its time includes the process start, connection
        // and login, which the FtpClient figures above leave out: that client connects once, timed
        // separately.
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-S"),
                                           QStringLiteral("--user"), user + ':' + password,
                                           QStringLiteral("-o"), QStringLiteral("/dev/null"), url});
        // The exit code is only looked at once curl has ended within 60 seconds.
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
            std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
            return 1;
        }
        curls.push_back(msSince(clock));
    }
    printTimes("curl", curls);
    return 0;
}
