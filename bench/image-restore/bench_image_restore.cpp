// Image restore benchmark: a backup of a 20 MB image folder, made by the program itself, is
// restored into a new image folder through the multiboot page of the program's own window
// (offscreen) in each run; then the tar it holds goes up with curl and the box's tar unpacks
// it alone. What is left is what the operation adds: the login, reading the archive and its
// tar on the PC, the listing of the tar's lines, the carry-over, the rescan and the waits
// between the steps. The last line is the restore's time over curl -T plus tar.
#include "flash_bench.h"
#include "image_bench.h"

#include "archive/tunzip.h"
#include "multiboot/image_backup_rules.h"
#include "multiboot/multiboot_page.h"
#include "shell/wait_form.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

const std::string kImage = "/hdd/tkboot/bench";

using flashbench::median;
using flashbench::msSince;

// Each run's image gets a name of its own: the page lists the earlier ones until its next scan.
std::string nameOf(int run)
{
    return "restored-" + std::to_string(run);
}

// Milliseconds curl -T of the tar and then the box's tar unpacking it into a new folder take;
// negative when one failed.
double curlAndTar(const tk::FakeBox& box, const QString& tar, double& tarMs)
{
    const double upload = flashbench::curlUpload(box, {{tar, QStringLiteral("/hdd/img.tar")}});
    QElapsedTimer clock;
    clock.start();
    const int status = box.run("mkdir -p /hdd/tkboot/plain && cd /hdd/tkboot/plain && tar -xf /hdd/img.tar").status;
    tarMs = msSince(clock);
    box.run("rm -rf /hdd/img.tar /hdd/tkboot/plain");
    return upload >= 0 && status == 0 ? upload + tarMs : -1;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchStart start(argc, argv, 5);
    if (start.skipped("image restore"))
        return 0;
    const int runs = start.runs;
    imagebench::Rig rig(kImage);
    if (!rig.listed())
        return 1;
    const std::unique_ptr<tk::FakeBox>& box = rig.box;
    QTemporaryDir& work = rig.work;
    tk::ScriptedPeople& people = rig.people;
    TForm1& form = rig.program->form();
    tk::multiboot::MultibootPage* page = rig.page;

    // The backup to restore, made by the program; its tar for curl.
    const QString archive = work.filePath(QStringLiteral("bench.tkz"));
    people.answers = {tk::Question::ResultOk, tk::Question::ResultOk};
    people.choices = QStringList{archive};
    form.LB_img->setCurrentRow(0);
    form.SBbackup->click();
    tk::archive::TUnZip unzip;
    unzip.SetArcName(QFile::encodeName(archive).toStdString());
    unzip.SetExtrPath(QFile::encodeName(work.path()).toStdString());
    const QString tar = work.filePath(tk::multiboot::kImageTarEntry);
    if (!people.told.isEmpty() || !unzip.Extract() || unzip.HadProblems() || !QFile::exists(tar)) {
        std::fprintf(stderr, "the backup to restore could not be made: %s\n",
                     people.told.isEmpty() ? (QFile::exists(archive) ? "no tar in it" : "no archive") : people.told.first().text.toUtf8().constData());
        return 1;
    }

    int run = 0;
    QTimer nameDialog;
    QObject::connect(&nameDialog, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == form.WAITform && form.WAITform->ImageNameEdit->isVisible()) {
            form.WAITform->ImageNameEdit->setText(QString::fromStdString(nameOf(run)));
            form.WAITform->ImageNameOkButton->click();
        }
    });
    nameDialog.start(1);

    std::vector<double> restoreMs, plainMs, tarMs;
    for (; run < runs; ++run) {
        people.answers = {tk::Question::ResultYes, tk::Question::ResultOk};
        people.asked.clear();
        people.told.clear();
        QElapsedTimer clock;
        clock.start();
        page->Multiboot_Restore(archive);
        const double ms = msSince(clock);
        if (!people.told.isEmpty() || people.asked.size() != 3 || people.asked.last().message != form.GetStr(204)) {
            std::fprintf(stderr, "restore %d did not finish: %s\n", run + 1,
                         !people.told.isEmpty() ? people.told.first().text.toUtf8().constData()
                         : people.asked.isEmpty() ? "no question"
                                                  : people.asked.last().message.toUtf8().constData());
            return 1;
        }
        box->run("rm -rf /hdd/tkboot/" + nameOf(run));
        double tarAlone = 0;
        const double plain = curlAndTar(*box, tar, tarAlone);
        if (plain < 0)
            return 1;
        restoreMs.push_back(ms);
        plainMs.push_back(plain);
        tarMs.push_back(tarAlone);
        std::printf("run %d: restore %.0f ms, curl -T %.0f ms + tar %.0f ms\n", run + 1, ms, plain - tarAlone, tarAlone);
    }
    const double restore = median(restoreMs);
    const double plain = median(plainMs);
    std::printf("image restore (%lld-byte archive): median %.0f ms over %d runs\n",
                static_cast<long long>(QFile(archive).size()), restore, runs);
    std::printf("curl -T of the tar + box tar:      median %.0f ms (tar %.0f ms)\n", plain, median(tarMs));
    std::printf("added beyond transfer and tar:     %.0f ms\n", restore - plain);
    std::printf("ratio restore / (curl -T + tar):   %.2f\n", restore / plain);
    return 0;
}
