#include "flash/flash_backup.h"

#include "connection/connection_errors.h"
#include "flash/running_flasher.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>

namespace tk {

namespace {

enum Text {
    kTextPleaseWait = 54,
    kTextBackupTitle = 176,
    kTextCompressing = 187,
    kTextBackupFinished = 188,
    kTextDumpingJffs = 206,
    kTextTransfer = 207,
    kTextDumpingRoot = 208,
};

const QString kDefaultName = QStringLiteral("My_Flash_Image_Backup.flash");

// Everything the backup puts into the box's /tmp (the box's RAM).
const QStringList kBoxFiles = {QStringLiteral("/tmp/bk"), QStringLiteral("/tmp/goc"), QStringLiteral("/tmp/jimg"),
                               QStringLiteral("/tmp/cimg")};

class BackupFailed : public std::runtime_error {
public:
    explicit BackupFailed(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

// A flash program of an earlier run still runs on the box; the files in /tmp are its own.
class FlasherStillRuns : public BackupFailed {
public:
    using BackupFailed::BackupFailed;
};

// The line that tells why bk stopped: its "***" line, else whatever the shell said in its
// place (bk could not run at all), else the plain fact.
QString whyBkStopped(const QStringList& said)
{
    for (const QString& line : said)
        if (line.contains(QLatin1String("***")))
            return line;
    if (!said.isEmpty())
        return said.join(QLatin1Char('\r'));
    return QStringLiteral("bk ended without its end line");
}

} // namespace

DumpSizeRange dumpSizesForCount(int percent, qint64 base)
{
    if (percent < 0 || base <= 0)
        return {};
    return {(percent * base + 99) / 100, ((percent + 1) * base - 1) / 100};
}

FlashBackup::FlashBackup(FlashBackupParts parts) : m(std::move(parts)) {}

void FlashBackup::run()
{
    SaveImageDialog dialog(m.people, m.lastBackupDir, m.text);
    if (!dialog.run(kDefaultName))
        return;

    m.window.open(m.text(kTextBackupTitle), m.text(kTextPleaseWait));

    std::optional<QString> failure;
    bool finished = false;
    bool otherFlasher = false;
    try {
        finished = backUp(dialog.fileName());
    } catch (const ConnectionLost&) {
        // bk only reads the flash: the box is as it was.
        failure = QStringLiteral("The connection to the box was lost during the backup. Nothing on the box was "
                                 "changed: try the backup again once the box answers.");
    } catch (const FlasherStillRuns& error) {
        failure = QString::fromUtf8(error.what());
        otherFlasher = true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QString();
    }

    m.box.setTransfer(0, false);
    if (failure && !otherFlasher)
        m.box.removeFromBox(kBoxFiles);
    m.window.close();
    m.box.disconnect();
    m.box.setBackupState(0);

    if (failure) {
        QString text = QString::fromLatin1(kBackupErrorText);
        if (!failure->isEmpty())
            text += QStringLiteral(":\r") + *failure;
        m.people.tellError(text);
    }
    else if (finished)
        m.people.tellFinished(m.text(kTextBackupFinished));
}

bool FlashBackup::backUp(const QString& archive)
{
    if (!m.box.connect())
        return false;
    // Before anything is removed or sent: an er or re may still be writing the flash.
    if (const QString running = m.box.runningFlashProgram(); !running.isEmpty())
        throw FlasherStillRuns(flashProgramRunningText(running));

    for (const char* stale : {"/tmp/jimg", "/tmp/cimg", "/tmp/goc", "/tmp/bk"})
        m.box.sendCommand(QStringLiteral("rm -rf ") + QLatin1String(stale));

    const QString localBk = m.box.writeResource(QStringLiteral("BK"), QStringLiteral("bk"));
    const QString localJimg = m.box.tempFile(QStringLiteral("jimg"));
    const QString localCimg = m.box.tempFile(QStringLiteral("cimg"));

    const qint64 bkBytes = QFileInfo(localBk).size();
    m.box.readRoomInTmp(QStringLiteral("the backup needs %1 KB (the flash dumper, its go-on copy and the root "
                                       "partition's dump)"),
                        2 * bkBytes + kRootDumpSize);
    uploadIntoTmp(localBk, QStringLiteral("/tmp/bk"), bkBytes, bkBytes, true);
    m.box.sendCommand(QStringLiteral("chmod 755 /tmp/bk"));

    m.window.showBar();
    m.window.setMessage(m.text(kTextDumpingJffs));
    m.box.setBackupState(1);
    m.box.startCommand(QStringLiteral("/tmp/bk"));
    awaitBk(1);

    fetchDump(QStringLiteral("/tmp/jimg"), localJimg, QStringLiteral("Bkj"), kJffsDumpSize);
    m.box.deleteFile(QStringLiteral("/tmp/jimg"));

    // The go-on signal; the jffs2 dump is already gone, so the box never holds both dumps.
    uploadIntoTmp(localBk, QStringLiteral("/tmp/goc"), bkBytes, 2 * bkBytes, false); // bk waits for it
    QFile::remove(localBk);

    m.window.setMessage(m.text(kTextDumpingRoot));
    awaitBk(2);

    fetchDump(QStringLiteral("/tmp/cimg"), localCimg, QStringLiteral("Bkc"), kRootDumpSize);
    m.box.setBackupState(0);

    for (const char* done : {"/tmp/cimg", "/tmp/goc", "/tmp/bk"})
        m.box.sendCommand(QStringLiteral("rm -rf ") + QLatin1String(done));

    m.window.setMessage(m.text(kTextCompressing));
    m.box.pumpEvents();
    pack(archive, {localJimg, localCimg});
    return true;
}

// An upload into the box's /tmp (its RAM): one that failed for want of room says so.
void FlashBackup::uploadIntoTmp(const QString& localPath, const QString& boxPath, qint64 bytes, qint64 onBox,
                                bool shellFree)
{
    try {
        m.box.upload(localPath, boxPath);
    } catch (const ConnectionLost&) {
        throw;
    } catch (const std::exception& error) {
        const QString full = m.box.whyTmpUploadFailed(bytes, onBox, shellFree);
        if (full.isEmpty())
            throw;
        throw BackupFailed(QString::fromUtf8(error.what()) + u'\r' + full);
    }
}

// Waits while bk is in the given phase. Its end line moves the state on; an error line sets
// -1; the shell prompt coming back first means bk ended without either.
void FlashBackup::awaitBk(int whileState)
{
    m.box.waitUntil(
        [&] { return m.box.backupState() != whileState || m.box.promptSeen(); });
    const int state = m.box.backupState();
    if (state == -1 || state == whileState)
        throw BackupFailed(whyBkStopped(m.box.boxSaid()));
}

// Fetches one dump. Partitions differ in size from box to box, so the dump is checked against
// what bk counted while it wrote it: the dump on the box must have a size its last count line
// allows, and the copy on the PC exactly that size.
void FlashBackup::fetchDump(const QString& boxPath, const QString& localPath, const QString& tag, qint64 base)
{
    const int count = m.box.lastCount(tag);
    if (count < 0)
        throw BackupFailed(QStringLiteral("bk counted no bytes of %1").arg(boxPath));
    const qint64 onBox = m.box.boxFileSize(boxPath);
    const DumpSizeRange counted = dumpSizesForCount(count, base);
    if (!counted.holds(onBox))
        throw BackupFailed(QStringLiteral("%1 holds %2 bytes, but bk counted %3 %")
                               .arg(boxPath).arg(onBox).arg(count));
    const int expected = onBox <= std::numeric_limits<int>::max() ? static_cast<int>(onBox) : 0;
    m.box.setTransfer(expected, true);
    m.window.setMessage(m.text(kTextTransfer));
    m.box.pumpEvents();
    m.box.download(boxPath, localPath);
    m.box.setTransfer(expected, false);
    const qint64 got = QFileInfo(localPath).size();
    if (got != onBox)
        throw BackupFailed(QStringLiteral("%1 arrived with %2 of its %3 bytes").arg(boxPath).arg(got).arg(onBox));
}

void FlashBackup::pack(const QString& archive, const QStringList& files)
{
    if (!m.archiver.packFlashBackup(archive, files))
        throw BackupFailed(QStringLiteral("not every dump could be packed into ") + archive);
}

} // namespace tk
