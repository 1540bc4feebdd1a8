#include "multiboot/image_backup.h"

#include "archive/tzip.h"
#include "flash/backup_people.h"
#include "flash/save_image_dialog.h"
#include "multiboot/box_steps.h"
#include "multiboot/image_backup_rules.h"
#include "multiboot/image_names.h"
#include "multiboot/image_positions.h"
#include "multiboot/multiboot_state.h"
#include "multiboot/multiboot_view.h"
#include "multiboot/tar_listing.h"
#include "connection/box_connection.h"
#include "connection/line_watch.h"
#include "core/box_bytes.h"
#include "core/error_text.h"
#include "shell/main_form.h"
#include "shell/simple_wait_form.h"
#include "shell/tk_application.h"
#include "shell/wait_form.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>

#include <cstring>

namespace tk::multiboot {

namespace {

constexpr int kOkCancel = 12;
constexpr int kCancel = 2;
const QString kReplyFile = QStringLiteral("/tmp/rc");

// The first line of a reply file as a number; nothing when it holds none.
std::optional<int> firstNumber(const std::optional<QStringList>& lines)
{
    if (!lines || lines->isEmpty())
        return std::nullopt;
    bool ok = false;
    // toInt also gives 0 for text that is no number, so ok has to tell tar's success status 0 from
    // an unreadable reply.
    const int value = lines->first().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString withStatusInReplyFile(const QString& command)
{
    // $? is the status of the last command that ran. For "cd X && tar ..." a failed cd skips tar,
    // and the nonzero status of cd is what gets stored.
    return command + QStringLiteral("; echo $? > ") + kReplyFile;
}

void requireSuccess(BoxConnection& box, const QString& what)
{
    std::optional<int> status;
    // A lost connection leaves at once, since no further command can be sent. After any other
    // failed fetch status stays empty, which is reported as a command that did not end.
    try {
        status = firstNumber(box.fetchReplyFile(kReplyFile, 0, QStringLiteral("rc")));
    } catch (const ConnectionLost&) {
        throw;
    } catch (const std::exception&) {
    }
    // Deleted before the status is judged, so neither throw below leaves an old number for the
    // next reader of /tmp/rc.
    box.sendCommand(QStringLiteral("rm -f ") + kReplyFile);
    if (!status)
        throw Error(what + QStringLiteral(" on the box did not end"));
    if (*status != 0)
        throw Error(what + QStringLiteral(" on the box failed (exit status %1)").arg(*status));
}

void makeScratchFolder(BoxConnection& box, const QString& scratch)
{
    clearScratchLeftover(box, scratch);
    box.sendCommand(withStatusInReplyFile(QStringLiteral("mkdir ") + shellQuote(scratch)));
    try {
        requireSuccess(box, QStringLiteral("mkdir"));
    } catch (const ConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        throw Error(scratchInTheWayText(scratch));
    }
}

void removingTarOnFailure(BoxConnection& box, const QString& tarPath, const std::function<void()>& work)
{
    try {
        work();
    } catch (const ConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        RunState& s = box.state();
        s.TarPhase = 0;
        s.ShowTransfer = false;
        box.sendCommand(QStringLiteral("rm -rf ") + shellQuote(tarPath));
        throw;
    }
}

QString ImageBackup::imageName(int index) const
{
    return m_state.images[index];
}

QString ImageBackup::imageFolder(int index) const
{
    return GetDevice(index, m_state.UsbImageCount) + QStringLiteral("/tkboot/") + imageName(index);
}

int ImageBackup::selectedImage() const
{
    const int i = m_form.LB_img->currentRow();
    // currentRow is -1 without a selection, so the range is tested before the name is read. Both
    // button handlers take -1 as nothing to do.
    return i >= 0 && i < m_state.images.size() && isActionableName(m_state.images[i]) ? i : -1;
}

int ImageBackup::GetImageSize(int Index)
{
    // du -s prints the size, then the path. set -- splits that into words, so of "5120
    // /hdd/tkboot/a" only $1, 5120, reaches the reply file.
    m_box.sendCommand(QStringLiteral("set -- $(du -s ") + shellQuote(imageFolder(Index)) + QStringLiteral("); echo $1 > ")
                      + kReplyFile);
    int kb = 0;
    ignoringErrors([&] {
        // A reply of two bytes or fewer holds no number.
        kb = firstNumber(m_box.fetchReplyFile(kReplyFile, 3, QStringLiteral("rc"))).value_or(0);
    });
    m_box.sendCommand(QStringLiteral("rm -f ") + kReplyFile);
    return kb;
}

void ImageBackup::SB_imageSizeClick()
{
    const int i = selectedImage();
    if (i < 0)
        return;
    TSimpleWaitForm* wait = m_form.SimpleWaitForm;
    wait->LBL_simplewait->setText(m_form.GetStr(179));
    wait->show();
    QCoreApplication::processEvents();
    int kb = 0;
    std::exception_ptr error;
    try {
        if (m_box.TempDirAndConnect(0))
            kb = GetImageSize(i);
    } catch (...) {
        // Kept rather than shown here, so that the connection is closed and the wait window hidden
        // before a dialog opens.
        error = std::current_exception();
    }
    m_box.TempDirAndConnect(1);
    wait->hide();
    if (error) {
        showUnhandledError(error);
        return;
    }
    m_form.MyDlg(imageName(i) + u'\r' + QString::number(kb) + QStringLiteral(" Kb"), kInformation, kButtonOk, 0,
                 kBeepDefault);
}

int ImageBackup::DialogInizioBackup(int Index, int SizeKb)
{
    const QString name = imageName(Index);
    return m_form.MyDlg(m_form.GetStr(183) + QStringLiteral(" \"") + name + QStringLiteral("\"\r\r") + m_form.GetStr(184)
                            + QStringLiteral(" \"") + imageFolder(Index) + QStringLiteral("\"\r\r") + m_form.GetStr(185)
                            + QStringLiteral(": ") + QString::number(SizeKb) + QStringLiteral(" Kb"),
                        kInformation, kOkCancel, 0, kBeepDefault);
}

void ImageBackup::SBbackupClick()
{
    const int index = selectedImage();
    if (index < 0)
        return;
    TSimpleWaitForm* wait = m_form.SimpleWaitForm;
    TWAITform* window = m_form.WAITform;
    wait->LBL_simplewait->setText(m_form.GetStr(182));
    wait->show();
    std::exception_ptr error;
    bool finished = false;
    try {
        if (m_box.TempDirAndConnect(0)) {
            QCoreApplication::processEvents();
            const long usb = freeKbOf(m_state.UsbMounted, m_state.UsbFree);
            const long hdd = freeKbOf(m_state.HddMounted, m_state.HddFree);
            const int sizeKb = GetImageSize(index);
            wait->hide();
            if (usb < 0 && hdd < 0) {
                // nothing to pack the tar on
            } else if (!backupFits(sizeKb, usb, hdd)) {
                m_form.MyDlg(m_form.GetStr(177) + u'\r' + m_form.GetStr(178) + u' ' + QString::number(sizeKb)
                                 + QStringLiteral(" Kb"),
                             kError, kButtonOk, 0, kBeepError);
            } else if (DialogInizioBackup(index, sizeKb) != kCancel) {
                FormBackupPeople chooser(m_form);
                SaveImageDialog dialog(chooser, m_form.LastBackupDir, [this](int n) { return m_form.GetStr(n); });
                if (dialog.run(shownBoxText(imageName(index)) + QStringLiteral(".multiboot"),
                               QStringLiteral("Save the image backup as"))) {
                    window->setWindowTitle(m_form.GetStr(176));
                    window->show();
                    backUp(index, TarDevice(usb, hdd) + kScratchFolder, dialog.fileName());
                    finished = true;
                }
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    window->GA->hide();
    window->close();
    m_box.TempDirAndConnect(1);
    wait->hide();
    if (error)
        showUnhandledError(error);
    else if (finished)
        m_form.MyDlg(m_form.GetStr(188), kInformation, kButtonOk, 0, kBeepDefault);
}

void ImageBackup::backUp(int index, const QString& scratch, const QString& archive)
{
    makeScratchFolder(m_box, scratch);
    const QString tarPath = scratch + QStringLiteral("/img");
    RunState& s = m_box.state();
    const auto idle = qScopeGuard([&s] {
        s.TarPhase = 0;
        s.TarLinesSeen = s.TarLinesExpected = 0;
        s.ShowTransfer = false;
        s.ExpectedBytes = 0;
    });
    // The tar does not stay on the device; then the person learns why there is no backup.
    removingTarOnFailure(m_box, scratch, [&] {
        const TarListing listing = runTar(imageFolder(index), tarPath);
        const std::int32_t size = imageSizeField(m_box.IdFTP1().size(tarPath));
        s.ExpectedBytes = size;

        TWAITform* window = m_form.WAITform;
        window->LBL1->setText(m_form.GetStr(186));
        s.TarPhase = 2;
        window->GA->setValue(0);
        QCoreApplication::processEvents();
        const QString tarFile = m_box.tempFile(kImageTarEntry);
        s.ShowTransfer = true;
        QFile::remove(tarFile);
        m_box.IdFTP1().get(tarPath, tarFile);
        s.ShowTransfer = false;
        requireListedMembers(listing, tarFile);

        pack(index, tarFile, archive);
        window->hide();
        s.TarPhase = 0;
        m_box.sendCommand(QStringLiteral("rm -rf ") + shellQuote(scratch));
    });
}

void requireListedMembers(const TarListing& listing, const QString& tarFile)
{
    QFile tar(tarFile);
    if (!tar.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("the tar made on the box cannot be read on this computer"));
    if (const QString problem = tarListingProblem(listing, readImageTar(tar)); !problem.isEmpty())
        throw Error(problem);
}

TarListing ImageBackup::runTar(const QString& folder, const QString& tarPath)
{
    RunState& s = m_box.state();
    QProgressBar* bar = m_form.WAITform->GA;
    m_box.sendCommand(QStringLiteral("cd ") + shellQuote(folder + u'/'));
    bar->setValue(0);
    bar->show();

    // The line count of a listing of the folder estimates tar's; without it there is no
    // percentage, and tar still runs.
    int count = 0;
    ignoringErrors([&] {
        m_box.sendCommand(QStringLiteral("ls -1R > /tmp/totls; TOT=0; while read line; do TOT=$(($TOT + 1)); "
                                         "done < /tmp/totls; echo $TOT > /tmp/totfi"));
        count = firstNumber(m_box.fetchReplyFile(QStringLiteral("/tmp/totfi"), 0, QStringLiteral("totfi"))).value_or(0);
    });
    m_box.sendCommand(QStringLiteral("rm -f /tmp/tot*"));

    m_box.bringIntoStep();
    s.TarLinesExpected = count > 0 ? count - 150 : 0;
    s.TarLinesSeen = 0;
    s.TarPhase = 1;
    // Every line tar prints is kept: each must name a member the tar then holds.
    const QString tarCommand = withStatusInReplyFile(QStringLiteral("cd ") + shellQuote(folder)
                                                     + QStringLiteral(" && tar -cvf ") + shellQuote(tarPath)
                                                     + QStringLiteral(" ."));
    TarListing listing(withStatusInReplyFile(QStringLiteral(" .")).toStdString());
    const LineWatch watch(m_box.parser(), [&listing](const std::string& line) { listing.line(line); });
    ignoringErrors([&] {
        s.PromptSeen = false;
        m_box.TelnetString(tarCommand, true);
        m_box.waitForBoxProgram([&] {
            if (const std::optional<int> p = tarPercent(s.TarLinesExpected, s.TarLinesSeen))
                bar->setValue(*p);
            return s.TarPhase <= 0;
        }, BoxConnection::ProgramWait::copy());
    });
    s.TarPhase = 0;
    bar->setValue(100);
    requireSuccess(m_box, QStringLiteral("tar"));
    return listing;
}

void ImageBackup::pack(int index, const QString& tarFile, const QString& archive)
{
    RunState& s = m_box.state();
    s.LastZipProgress = -1;
    m_form.WAITform->LBL1->setText(m_form.GetStr(187));
    QCoreApplication::processEvents();

    archive::TZip zip;
    zip.SetOverwrite(true);
    zip.OnProgress = [this](archive::TZipBase&, std::int16_t progress) { m_box.Zip1Progress(progress); };
    // Copies as many bytes as the field holds, without the literal's closing zero. The signature
    // has 16 characters, and parseImageBackupHeader reads the name from byte 16 on.
    std::memcpy(zip.Signature.data(), kImageBackupSignature, zip.Signature.size());
    zip.ImageName = imageNameField(imageName(index));
    zip.ImageSize = s.ExpectedBytes;
    // Compress reports failure by its return value. Throwing makes backUp remove the tar on the
    // box and keeps SBbackupClick from announcing success.
    if (!zip.Compress(QFile::encodeName(archive).toStdString(), {QFile::encodeName(tarFile).toStdString()},
                      std::string()))
        throw Error(QStringLiteral("the image backup could not be written completely"));
}

} // namespace tk::multiboot
