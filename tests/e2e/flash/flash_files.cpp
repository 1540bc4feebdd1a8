/*
 * Helpers for flash tests: they read back files and archive entries, build a cramfs image, imitate
 * drags onto the flash page, and run an action once while a progress bar moves. Both drag helpers
 * only prepare the mime data and share one routine that delivers the events. The bar hooks stay
 * connected as long as the bar lives, so whatever they refer to must last as long.
 */
#include "flash_files.h"

#include "shell/drag_drop_panel.h"
#include "shell/main_form.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QUrl>
#include <memory>
#include <stdexcept>

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray unzipEntry(const QString& archive, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

QString makeCramfsImage(const QString& folder, const QString& name, int kbytes)
{
    const QString tree = folder + QStringLiteral("/tree-") + name;
    QDir().mkpath(tree + QStringLiteral("/bin"));
    QRandomGenerator random(42);
    // Always one file more than the whole 64 KiB blocks in kbytes, so the content exceeds the size
    // asked for: 1000 gives 15 + 1 = 16 files, 1024 KiB.
    for (int i = 0; i < kbytes / 64 + 1; ++i) {
        QByteArray bytes(64 * 1024, '\0');
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);  // does not shrink
        QFile f(tree + QStringLiteral("/bin/part%1").arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the image's files");
    }
    const QString image = folder + '/' + name;
    QProcess mkfs;
    // -N big writes the image in big-endian byte order, whatever the PC's own is.
    mkfs.start(QStringLiteral("/usr/sbin/mkfs.cramfs"), {QStringLiteral("-N"), QStringLiteral("big"), tree, image});
    if (!mkfs.waitForFinished(60000) || mkfs.exitCode() != 0)
        throw std::runtime_error("mkfs.cramfs failed: " + mkfs.readAllStandardError().toStdString());
    return image;
}

namespace {

void dropData(TForm1& form, QMimeData& data)
{
    TDragDropPanel* panel = form.DragDropPanel1;
    const QPoint at(20, 30);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    // As in a real drag, a panel that refuses the enter event never gets the drop; the caller sees
    // no error.
    if (!enter.isAccepted())
        return;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
    QApplication::processEvents();
}

} // namespace

void dropOnFlashPage(TForm1& form, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    dropData(form, data);
}

void dragRecentEntry(TForm1& form, int row)
{
    QListWidget* list = form.LB_recent;
    list->setCurrentRow(row);
    // mimeData() hands over ownership, and the data must outlive both events, which are delivered
    // synchronously.
    std::unique_ptr<QMimeData> data(list->model()->mimeData({list->model()->index(row, 0)}));
    if (!data)
        throw std::runtime_error("the recent list gives no drag data");
    dropData(form, *data);
}

tk::FakeBox::Options slowBox(int ms)
{
    tk::FakeBox::Options options;
    options.blockDelayMs = ms;
    return options;
}

void actWhenBarMoves(QProgressBar* bar, std::function<bool(int)> when, std::function<void()> act, bool& done)
{
    done = false;
    QObject::connect(bar, &QProgressBar::valueChanged, bar,
                     [when = std::move(when), act = std::move(act), &done](int value) {
                         if (done || !when(value))
                             return;
                         // Set before act() runs: if the action moves the bar again, the nested
                         // signal returns above instead of starting it twice.
                         done = true;
                         act();
                     });
}

void dieWhenBarMoves(QProgressBar* bar, tk::FakeBox& box, std::function<bool(int)> when, bool& died)
{
    actWhenBarMoves(bar, std::move(when), [&box] {
        // What counts is that the program sees its connections go; how long the box's servers
        // take to stop listening afterwards is the simulated receiver's own business.
        try {
            box.die();
        } catch (const std::exception&) {
        }
    }, died);
}
