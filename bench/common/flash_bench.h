#pragma once
// What the flash benchmarks share: a plain FTP upload or fetch by curl, and a box program of
// the program's resources run alone on the simulated receiver.
#include "bench_support.h"
#include "fakebox/fakebox.h"
#include "flash_files.h"
#include "program_under_test.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

namespace flashbench {

using benchsupport::median;
using benchsupport::msSince;

// Milliseconds curl takes for each transfer: `upload` sends each local file to its box path,
// otherwise each box path is fetched into the local file. Negative when one failed.
inline double curlTransfer(const tk::FakeBox& box, const std::vector<std::pair<QString, QString>>& files, bool upload)
{
    const QString base = QStringLiteral("ftp://%1").arg(QString::fromStdString(box.address()));
    const QString user = QString::fromStdString(box.options().user + ":" + box.options().password);
    QElapsedTimer clock;
    clock.start();
    for (const auto& [local, boxPath] : files) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--user"), user,
                                           upload ? QStringLiteral("-T") : QStringLiteral("-o"), local,
                                           base + boxPath});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
            return -1;
        }
    }
    return msSince(clock);
}

inline double curlUpload(const tk::FakeBox& box, const std::vector<std::pair<QString, QString>>& files)
{
    return curlTransfer(box, files, true);
}

inline double curlFetch(const tk::FakeBox& box, const std::vector<std::pair<QString, QString>>& files)
{
    return curlTransfer(box, files, false);
}

// Milliseconds the box program of resource `name`, put at `boxPath`, runs on the box after
// `prepare`; negative when it did not end with status 0.
inline double runAlone(const tk::FakeBox& box, const QString& name, const std::string& boxPath,
                       const std::string& prepare)
{
    QFile program(QStringLiteral(":/box/") + name);
    QFile copy(QString::fromStdString(box.path(boxPath).string()));
    if (!program.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)
        || copy.write(program.readAll()) != program.size())
        return -1;
    copy.close();
    box.run("chmod 755 " + boxPath + " && " + prepare);
    QElapsedTimer clock;
    clock.start();
    const tk::RunResult run = box.run(boxPath + " > /dev/null");
    const double ms = msSince(clock);
    if (run.status != 0)
        std::fprintf(stderr, "%s alone failed: %s\n", boxPath.c_str(), run.errors.c_str());
    return run.status == 0 ? ms : -1;
}

// The simulated receiver and the program's window, as every run of a flash benchmark uses
// them. A second command-line argument slows the box's flash down by that many ms per erase
// block, as a receiver's flash is slow next to its network.
struct Rig {
    Rig(int argc, char** argv)
    {
        tk::FakeBox::Options options;
        options.blockDelayMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
        box = tk::FakeBox::up(options);
        folder = std::make_unique<ProgramFolder>(work.filePath(QStringLiteral("program")));
        program = std::make_unique<ProgramUnderTest>(*folder, box->address(), box->options().user,
                                                     box->options().password);
    }

    // Drops `file` onto the flash page, says Yes and times the operation up to its closing
    // message; negative when it did not finish. Waits for the box's restart afterwards.
    double dropAndTime(const QString& file)
    {
        people.answers = {tk::Question::ResultYes};
        people.asked.clear();
        people.told.clear();
        QElapsedTimer clock;
        clock.start();
        dropOnFlashPage(program->form(), {file});
        const double ms = msSince(clock);
        if (!people.told.isEmpty() || people.asked.size() != 2) {
            QString asked;
            for (const tk::Question& q : people.asked)
                asked += QStringLiteral(" | ") + q.message;
            std::fprintf(stderr, "the operation did not finish: %s; asked%s\n",
                         people.told.isEmpty() ? "no closing message" : people.told.first().text.toUtf8().constData(),
                         asked.toUtf8().constData());
            return -1;
        }
        box->waitForEvent("restart", std::chrono::seconds(5));
        return ms;
    }

    std::unique_ptr<tk::FakeBox> box;
    QTemporaryDir work;
    std::unique_ptr<ProgramFolder> folder;
    tk::ScriptedPeople people;
    std::unique_ptr<ProgramUnderTest> program;
};

} // namespace flashbench
