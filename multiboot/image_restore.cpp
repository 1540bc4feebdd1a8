#include "multiboot/image_restore.h"

#include "archive/tunzip.h"
#include "multiboot/box_steps.h"
#include "multiboot/carry_over.h"
#include "multiboot/image_backup.h"
#include "multiboot/image_backup_rules.h"
#include "multiboot/image_dialogs.h"
#include "multiboot/image_folder_finish.h"
#include "multiboot/image_names.h"
#include "multiboot/loader_files.h"
#include "multiboot/multiboot_scan.h"
#include "multiboot/multiboot_state.h"
#include "multiboot/multiboot_view.h"
#include "multiboot/tar_members.h"
#include "connection/box_connection.h"
#include "connection/connection_errors.h"
#include "core/error_text.h"
#include "shell/main_form.h"
#include "restart/box_restart.h"
#include "shell/simple_wait_form.h"
#include "shell/tk_application.h"
#include "shell/wait_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>

namespace tk::multiboot {

namespace {

constexpr int kOkCancel = 12;
constexpr int kOk = 1;

} // namespace

QString damagedImageBackupText(const QString& fileName, const QString& why)
{
    // Both values go in with one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return QStringLiteral("\"%1\" cannot be restored: %2.").arg(QFileInfo(fileName).fileName(), why);
}

void ImageRestore::refuseDamaged(const QString& fileName, const QString& why)
{
    m_view.MyDlg(damagedImageBackupText(fileName, why), kError, kButtonOk, 0, kBeepError);
}

void ImageRestore::Multiboot_Restore(const QString& FileName)
{
    QFile file(FileName);
    // A file that does not open and a header that does not parse both end as an empty header, so
    // one refusal covers both.
    const std::optional<ImageBackupHeader> header =
        file.open(QIODevice::ReadOnly) ? parseImageBackupHeader(file.read(kArchiveHeaderSize)) : std::nullopt;
    file.close();
    if (!header) {
        refuseDamaged(FileName, QStringLiteral("its header cannot be read"));
        return;
    }
    const int sizeKb = sizeKbOf(header->size);
    if (m_view.MyDlg(m_view.GetStr(193) + QStringLiteral(" \"") + header->name + QStringLiteral("\"?\r")
                         + m_view.GetStr(194) + u' ' + QString::number(sizeKb) + QStringLiteral(" Kb"),
                     kConfirmation, kButtonsYesNo, 0, kBeepInfo)
        != kAnswerYes)
        return;

    TWAITform* window = m_form.WAITform;
    std::exception_ptr error;
    bool finished = false;
    // An error is kept rather than shown at once, because the wait window must be closed and
    // TempDirAndConnect(1) run first on every outcome. The success message needs restore to have
    // returned true; a refusal or a cancelled question ends without it.
    try {
        if (m_box.TempDirAndConnect(0))
            finished = restore(FileName, header->name, header->size);
    } catch (...) {
        error = std::current_exception();
    }
    if (window->isVisible())
        window->close();
    window->GA->hide();
    m_box.TempDirAndConnect(1);
    if (error)
        showUnhandledError(error);
    else if (finished)
        m_view.MyDlg(m_view.GetStr(204), kInformation, kButtonOk, 0, kBeepDefault);
}

bool ImageRestore::restore(const QString& fileName, const QString& suggestedName, std::int32_t size)
{
    const int sizeKb = sizeKbOf(size);
    TSimpleWaitForm* wait = m_form.SimpleWaitForm;
    wait->LBL_simplewait->setText(m_view.GetStr(123));
    wait->show();
    QCoreApplication::processEvents();
    const long usb = freeKbOf(m_state.UsbMounted, m_state.UsbFree);
    const long hdd = freeKbOf(m_state.HddMounted, m_state.HddFree);
    wait->hide();

    const QString name = DialogNomeImmagine(m_form, m_state.images, suggestedName);
    if (name.isEmpty())
        return false;
    const QString device = ScegliIlDevice(m_form, m_state);
    if (device.isEmpty())
        return false;
    switch (restoreRoom(device, sizeKb, usb, hdd)) {
    case RestoreRoom::ChosenDeviceFull:
        m_view.MyDlg(m_view.GetStr(195)
                         + (device == QLatin1String("/hdd") ? QStringLiteral(" hard disk.") : QStringLiteral(" usb stick."))
                         + u'\r' + m_view.GetStr(196) + u' ' + QString::number(sizeKb) + QStringLiteral(" Kb ")
                         + m_view.GetStr(197),
                     kError, kButtonOk, 0, kBeepError);
        return false;
    case RestoreRoom::NoRoomForTar:
        m_view.MyDlg(m_view.GetStr(200), kError, kButtonOk, 0, kBeepError);
        return false;
    case RestoreRoom::Fits:
        break;
    }
    if (m_view.MyDlg(m_view.GetStr(198) + QStringLiteral(" \"") + name + QStringLiteral("\"\r\r") + m_view.GetStr(199)
                         + QStringLiteral(": ") + QString::number(sizeKb) + QStringLiteral(" Kb"),
                     kInformation, kOkCancel, 0, usb >= 0 && hdd >= 0 ? kBeepDefault : kBeepError)
        != kOk)
        return false;

    TWAITform* window = m_form.WAITform;
    window->setWindowTitle(m_view.GetStr(201));
    window->LBL1->setText(m_view.GetStr(202));
    window->show();
    QCoreApplication::processEvents();
    const QString tarFile = extractedTar(fileName);
    if (tarFile.isEmpty())
        return false;

    RunState& s = m_box.state();
    const auto idle = qScopeGuard([&s] {
        s.TarPhase = 0;
        s.TarLinesSeen = 0;
        s.ShowTransfer = false;
        s.ExpectedBytes = 0;
    });
    const QString scratch = TarDevice(usb, hdd) + kScratchFolder;
    const QString tarPath = scratch + QStringLiteral("/img.tar");
    window->LBL1->setText(m_view.GetStr(186));
    window->GA->setValue(0);
    QCoreApplication::processEvents();
    const QString image = device + QStringLiteral("/tkboot/") + name;
    // The tar does not stay on the device, whatever went wrong.
    makeScratchFolder(m_box, scratch);
    removingTarOnFailure(m_box, scratch, [&] {
        s.TarPhase = 2;
        s.ExpectedBytes = size;
        s.ShowTransfer = true;
        m_box.IdFTP1().put(tarFile, tarPath);
        s.ShowTransfer = false;
        window->GA->hide();
        s.TarPhase = 0;
        makeImageFolder(image);
        removingFolderOnFailure(m_box, image, [&] { unpack(image, tarPath); });
    });
    finish(image, name);
    return true;
}

QString ImageRestore::extractedTar(const QString& fileName)
{
    m_box.state().LastZipProgress = -1;
    archive::TUnZip unzip;
    unzip.SetArcName(QFile::encodeName(fileName).toStdString());
    unzip.SetExtrPath(QFile::encodeName(m_box.tempFile(QString())).toStdString());
    unzip.Files() = {kImageTarEntry.toStdString()};
    unzip.OnProgress = [this](archive::TZipBase&, std::int16_t progress) { m_box.Zip1Progress(progress); };
    m_form.WAITform->GA->show();
    const bool ran = unzip.Extract();
    const QString tarFile = m_box.tempFile(kImageTarEntry);
    // Extraction can return true and still have had problems, so both are checked. The incomplete
    // tar is deleted before the refusal is shown.
    if (!ran || unzip.HadProblems()) {
        QFile::remove(tarFile);
        refuseDamaged(fileName, QStringLiteral("the archive is damaged"));
        return {};
    }
    QFile tar(tarFile);
    // An archive can extract without problems and still lack the expected entry; the missing file
    // shows up here.
    if (!tar.open(QIODevice::ReadOnly)) {
        refuseDamaged(fileName, QStringLiteral("it holds no image tar"));
        return {};
    }
    // The check yields a reason, or an empty text when the tar is acceptable. It runs on the PC
    // copy, before anything is uploaded or created on the box.
    if (const QString why = unsafeTarMember(tar); !why.isEmpty()) {
        refuseDamaged(fileName, why);
        return {};
    }
    return tarFile;
}

void ImageRestore::makeImageFolder(const QString& image)
{
    const QString tkboot = image.section(u'/', 0, -2);
    m_box.sendCommand(QStringLiteral("mkdir ") + shellQuote(tkboot));
    m_box.sendCommand(QStringLiteral("cd ") + shellQuote(tkboot));
    // A folder of that name made since the scan is not the restore's to fill.
    m_box.sendCommand(withStatusInReplyFile(QStringLiteral("mkdir ") + shellQuote(image)));
    try {
        requireSuccess(m_box, QStringLiteral("mkdir"));
    } catch (const ConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        throw Error(QStringLiteral("\"%1\" is already on the device").arg(image));
    }
}

void ImageRestore::unpack(const QString& image, const QString& tarPath)
{
    m_box.sendCommand(QStringLiteral("cd ") + shellQuote(image));

    m_box.bringIntoStep();
    RunState& s = m_box.state();
    s.TarLinesSeen = 0;
    s.TarPhase = 1;
    s.PromptSeen = false;
    m_box.TelnetString(withStatusInReplyFile(QStringLiteral("cd ") + shellQuote(image) + QStringLiteral(" && tar -xvf ")
                                             + shellQuote(tarPath)),
                       true);
    m_box.waitForBoxProgram([&s] { return s.TarPhase <= 0; }, BoxConnection::ProgramWait::copy());
    s.TarPhase = 0;

    m_form.WAITform->LBL1->setText(m_view.GetStr(203));
    m_box.sendCommand(QStringLiteral("rm -rf ") + shellQuote(tarPath.section(u'/', 0, -2))); // the scratch folder
    requireSuccess(m_box, QStringLiteral("tar"));
}

void ImageRestore::finish(const QString& image, const QString& name)
{
    requireNoLinksInNewImage(m_box, image);
    for (const char* stale : {"/Image.info", "/imagename", "/go"})
        m_box.sendCommand(QStringLiteral("rm -f ") + shellQuote(image + QLatin1String(stale)));
    finishImageFolder(m_box, image, name);

    QCheckBox* smartCopy = m_form.CB_smartCopy;
    if (smartCopy->isChecked() && !SmartCopyCheck(m_box, m_view)) {
        smartCopy->setChecked(false);
        QCoreApplication::processEvents();
    }
    if (smartCopy->isChecked()) {
        PatchImageRcS(m_box, image, false, true, false);
        CopySettingsToImage(m_box, image);
    }

    MultibootScan(m_box, m_state, m_view).CHECK_DEVICES();
    if (m_form.MB_chkbox5->isChecked()) {
        m_state.BootIndex = 0;
        for (int i = 0; i < m_state.images.size(); ++i)
            if (namesClash(m_state.images[i], name)) {
                m_state.BootIndex = i + 1;
                break;
            }
        LoaderFiles(m_box, m_state).Save_TkBootCfg();
        m_view.repaintLists();
    }
    m_form.WAITform->close();
    if (m_form.MB_chkbox6->isChecked())
        if (BoxRestart* restart = boxRestartOf(m_form))
            restart->RIAVVIASOFT(true);
}

} // namespace tk::multiboot
