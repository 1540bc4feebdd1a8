#include "multiboot/image_install.h"

#include "multiboot/box_steps.h"
#include "multiboot/carry_over.h"
#include "multiboot/image_dialogs.h"
#include "multiboot/image_folder_finish.h"
#include "multiboot/image_names.h"
#include "multiboot/install_rules.h"
#include "multiboot/loader_files.h"
#include "multiboot/multiboot_scan.h"
#include "multiboot/multiboot_state.h"
#include "multiboot/multiboot_view.h"
#include "connection/box_connection.h"
#include "connection/ftp_client.h"
#include "connection/line_watch.h"
#include "connection/visible_text.h"
#include "flash/image_structure.h"
#include "flash/upload_room.h"
#include "core/error_text.h"
#include "connection/connection_errors.h"
#include "shell/main_form.h"
#include "restart/box_restart.h"
#include "shell/tk_application.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <limits>
#include <optional>

namespace tk::multiboot {

namespace {

// The values are the numbers of the language texts given to GetStr, so they cannot be renumbered
// here alone.
enum Text {
    kTextInstallThisImage = 26,
    kTextNotValid = 27,
    kTextInstalling = 35,
    kTextInstalled = 73,
    kTextNoDevice = 77,
    kTextNoDeviceFound = 80,
    kTextTooLittleSpace = 116,
    kTextTooLittleSpaceAdvice = 117,
    kTextUnpackFailed = 122,
    kTextFlashBackupHere = 189,
    kTextFlashBackupAdvice = 190,
};


const QString kDQ = QStringLiteral("\"");
constexpr qsizetype kUnLinesKept = 4; // un's last lines told after its error line

// The unpack script failed; the text is what the person is told.
class UnpackFailed : public Error {
public:
    using Error::Error;
};

} // namespace

ImageInstall::ImageInstall(TForm1& form, BoxConnection& connection, MultibootState& state, MultibootView& view,
                           std::function<void(const QString&)> restore)
    : m_form(form), m_conn(connection), m_state(state), m_view(view), m_restore(std::move(restore)),
      m_rows(form)
{
}

void ImageInstall::run(const QString& FileName)
{
    m_rows.clear({{m_form.MB_img0, m_form.MB_step0},
                  {m_form.MB_img1, m_form.MB_step1},
                  {m_form.MB_img2, m_form.MB_step2},
                  {m_form.MB_img3, m_form.MB_step3}});
    m_form.LBL_MB_transf->clear();
    if (!m_state.HddMounted && !m_state.UsbMounted) {
        m_view.MyDlg(m_view.GetStr(kTextNoDevice) + u'\r' + m_view.GetStr(kTextNoDeviceFound), kError, kButtonOk, 0,
                     kBeepError);
        return;
    }
    const QString shown = kDQ + QFileInfo(FileName).fileName() + kDQ;
    std::exception_ptr error;
    try {
        switch (classifyInstallFile(FileName)) {
        case InstallFileKind::Image:
            install(FileName);
            break;
        case InstallFileKind::ImageBackup:
            m_restore(FileName);
            break;
        case InstallFileKind::FlashBackup:
            m_view.MyDlg(shown + u'\r' + m_view.GetStr(kTextFlashBackupHere) + u'\r'
                             + m_view.GetStr(kTextFlashBackupAdvice),
                         kError, kButtonOk, 0, kBeepError);
            break;
        case InstallFileKind::Other:
            m_view.MyDlg(shown + u' ' + m_view.GetStr(kTextNotValid), kError, kButtonOk, 0, kBeepError);
            break;
        }
    } catch (const UnpackFailed& failed) {
        closeBracket();
        m_view.MyDlg(failed.text(), kError, kButtonOk, 0, kBeepError);
        return;
    } catch (...) {
        error = std::current_exception();
    }
    closeBracket();
    if (error)
        showUnhandledError(error);
}

void ImageInstall::closeBracket()
{
    RunState& s = m_conn.state();
    s.ShowTransfer = false;
    s.InstallPhase = 0;
    m_form.TaroccoTimer1->stop();
    m_conn.TempDirAndConnect(1);
    m_form.ST_mbinstall->clear();
    m_form.MBFlashTimer->stop();
    // Comes after the timer has stopped, so the label ends visible whatever the timer did last.
    m_form.ST_mbinstall->show();
}

void ImageInstall::install(const QString& FileName)
{
    const QString fileName = QFileInfo(FileName).fileName();
    if (const QString problem = imageStructureProblem(FileName, ImageUse::MultibootInstall); !problem.isEmpty()) {
        m_view.MyDlg(kDQ + fileName + kDQ + u' ' + m_view.GetStr(kTextNotValid) + u'\r' + problem, kError, kButtonOk, 0,
                     kBeepError);
        return;
    }
    if (m_view.MyDlg(m_view.GetStr(kTextInstallThisImage) + u' ' + kDQ + fileName + kDQ + u'?', kConfirmation,
                     kButtonsYesNo, 0, kBeepDefault)
        != kAnswerYes)
        return;
    const QString dev = ScegliIlDevice(m_form, m_state);
    if (dev.isEmpty())
        return;
    const qint64 imageBytes = QFileInfo(FileName).size();
    const qint64 uploadBytes = imageBytes + resourceSize(QStringLiteral("UN")) + resourceSize(QStringLiteral("UNC"));
    const QString& freeKb = dev == QLatin1String("/mnt/usb") ? m_state.UsbFree : m_state.HddFree;
    if (!roomForInstall(freeKb, uploadBytes)) {
        m_view.MyDlg(m_view.GetStr(kTextTooLittleSpace) + u'\r' + m_view.GetStr(kTextTooLittleSpaceAdvice), kError,
                     kButtonOk, 0, kBeepError);
        return;
    }
    const QString name = DialogNomeImmagine(m_form, m_state.images, fileName.left(kSuggestionLength));
    if (name.isEmpty())
        return;

    m_form.ST_mbinstall->setText(m_view.GetStr(kTextInstalling) + u' ' + kDQ + fileName + kDQ);
    m_form.MBFlashTimer->start();
    m_rows.begin(m_form.MB_img0, m_form.MB_step0);
    bool uploading = false; // from the first upload on, a failure clears the device's top folder
    try {
        if (!m_conn.TempDirAndConnect(0)) {
            m_rows.fail(m_form.MB_img0);
            return;
        }
        m_rows.end(m_form.MB_img0, m_form.MB_step0);
        m_rows.begin(m_form.MB_img1, m_form.MB_step1);
        placeTransferLabel();

        // The room on the device now, so that an upload that does not fit is told as such.
        const UploadRoom room(m_conn, dev, dev == QLatin1String("/mnt/usb") ? QStringLiteral("The USB stick")
                                                                           : QStringLiteral("The hard disk"),
                              QStringLiteral("the install needs %1 KB (the image and the unpack tools)"), uploadBytes);
        const auto upload = [&](qint64 bytes, qint64 onDevice, const std::function<void()>& step) {
            try {
                step();
            } catch (const FtpError& failed) {
                const QString full = room.whyFailed(bytes, onDevice);
                if (full.isEmpty())
                    throw;
                throw Error(QString::fromUtf8(failed.what()) + u'\r' + full);
            }
        };
        const qint64 unBytes = resourceSize(QStringLiteral("UN"));
        const qint64 uncBytes = resourceSize(QStringLiteral("UNC"));
        uploading = true;
        upload(unBytes, unBytes,
               [&] { m_conn.uploadResource(QStringLiteral("UN"), QStringLiteral("un"), dev + QStringLiteral("/un")); });
        upload(uncBytes, unBytes + uncBytes, [&] {
            m_conn.uploadResource(QStringLiteral("UNC"), QStringLiteral("unc"), dev + QStringLiteral("/unc"));
        });
        QFile::remove(m_conn.tempFile(QStringLiteral("un")));
        QFile::remove(m_conn.tempFile(QStringLiteral("unc")));
        m_conn.sendCommand(QStringLiteral("chmod 755 ") + dev + QStringLiteral("/un ") + dev + QStringLiteral("/unc"));
        m_conn.sendCommand(QStringLiteral("mkdir ") + dev + QStringLiteral("/tkboot"));

        RunState& s = m_conn.state();
        m_conn.MB_SetPercento(0);
        // A size the progress cannot count in shows no percentage.
        s.ExpectedBytes = imageBytes <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(imageBytes) : 0;
        s.ShowTransfer = true;
        upload(imageBytes, uploadBytes, [&] { m_conn.IdFTP1().put(FileName, dev + QStringLiteral("/img")); });
        s.ShowTransfer = false;
        requireNoImageNamed(dev, name);
        m_rows.end(m_form.MB_img1, m_form.MB_step1);
        placeTransferLabel();
        m_rows.begin(m_form.MB_img2, m_form.MB_step2);

        m_conn.bringIntoStep();
        s.InstallCode = 0;
        s.InstallPhase = 1;
        s.PromptSeen = false;
        const QString command = unCommand(dev, name);
        m_conn.TelnetString(command, true);
        s.InstallProgress = 0;
        m_form.TaroccoTimer1->start();
        awaitUnpack(command);
        m_form.TaroccoTimer1->stop();

        finishFolder(dev + QStringLiteral("/tkboot/") + name, name);
        m_rows.end(m_form.MB_img3, m_form.MB_step3);

        MultibootScan(m_conn, m_state, m_view).CHECK_DEVICES();
        if (m_form.MB_chkbox5->isChecked()) {
            m_state.BootIndex = bootIndexOf(m_state.images, name);
            LoaderFiles(m_conn, m_state).Save_TkBootCfg();
            m_view.repaintLists();
        }
        m_view.MyDlg(m_view.GetStr(kTextInstalled), kInformation, kButtonOk, 0, kBeepDefault);
        if (m_form.MB_chkbox6->isChecked()) {
            if (BoxRestart* restart = boxRestartOf(m_form))
                restart->RIAVVIASOFT(true);
        }
    } catch (const UnpackFailed& failed) {
        m_rows.failRunning();
        if (!uploading)
            throw;
        throw UnpackFailed(failed.text() + leftoversAfterFailure(dev));
    } catch (const ConnectionLost&) {
        m_rows.failRunning();
        throw;
    } catch (const std::exception& e) {
        m_rows.failRunning();
        const QString left = uploading ? leftoversAfterFailure(dev) : QString();
        if (left.isEmpty())
            throw;
        throw Error(QString::fromUtf8(e.what()) + left);
    } catch (...) {
        m_rows.failRunning();
        throw;
    }
}

// A folder of that name made since the last scan is never the install's to fill: the device's
// listing, read right before un starts, is asked.
void ImageInstall::requireNoImageNamed(const QString& dev, const QString& name)
{
    if (const QString why = nameTakenOnDevice(m_conn, dev, name, QString()); !why.isEmpty())
        throw UnpackFailed(m_view.GetStr(kTextUnpackFailed) + u'\r' + why);
}

// Removes the uploads and un's scratch file from the device's top folder; names, as a line to
// add to the failure text, what stayed there (empty when nothing did, or the box is gone).
QString ImageInstall::leftoversAfterFailure(const QString& dev)
{
    QStringList files;
    for (const char* name : {"/img", "/un", "/unc", "/sqsh.tmp"})
        files << shellQuote(dev + QLatin1String(name));
    std::optional<QStringList> left;
    try {
        // un's own prompt first, when its last line came before it.
        if (!m_conn.state().PromptSeen)
            m_conn.WaitPrompt(10000);
        m_conn.sendCommand(QStringLiteral("rm -f ") + files.join(u' '));
        m_conn.sendCommand(QStringLiteral("for f in ") + files.join(u' ')
                           + QStringLiteral("; do if [ -e \"$f\" ] || [ -L \"$f\" ]; then echo \"$f\"; fi; done > /tmp/rc"));
        ignoringErrors([&] { left = m_conn.fetchReplyFile(QStringLiteral("/tmp/rc"), 0, QStringLiteral("rc")); });
        m_conn.sendCommand(QStringLiteral("rm -f /tmp/rc"));
    } catch (const std::exception&) {
        return {}; // the connection is gone: nothing more can be removed or asked
    }
    if (!left)
        return QStringLiteral("\rWhat is left on the device could not be read.");
    QStringList names;
    for (const QString& line : *left)
        if (!line.trimmed().isEmpty())
            names << line.trimmed();
    return names.isEmpty() ? QString() : QStringLiteral("\rLeft on the device: ") + names.join(QStringLiteral(", "));
}

// Waits for the unpack script's end line, showing its progress. Its error line, the prompt
// coming back without the end line (the script has ended) or a lost connection fail the
// install.
void ImageInstall::awaitUnpack(const QString& command)
{
    RunState& s = m_conn.state();
    // What un and the tools it runs print besides its step lines; the last few go with its
    // error line into the message.
    QStringList said;
    const LineWatch watch(m_conn.parser(), [&](const std::string& line) {
        const QString text = visibleLine(line);
        if (text.isEmpty() || text.contains(QLatin1String("TK>")) || text.endsWith(command)
            || text.startsWith(QLatin1String("--- ")))
            return;
        said << text;
        if (said.size() > kUnLinesKept)
            said.removeFirst();
    });
    const auto show = [&] {
        const int p = shownInstallPercent(s.InstallProgress);
        showPercent(p);
        if (s.InstallCode == 2) {
            s.InstallCode = 3;
            m_rows.end(m_form.MB_img2, m_form.MB_step2);
            m_rows.begin(m_form.MB_img3, m_form.MB_step3);
        }
    };
    QString why;
    try {
        m_conn.waitForBoxProgram([&] {
            show();
            return s.InstallPhase == 0 || m_conn.programEnded();
        }, BoxConnection::ProgramWait::copy());
    } catch (const ConnectionLost& lost) {
        why = QString::fromUtf8(lost.what());
    } catch (const WaitAbandoned& silent) {
        why = QString::fromUtf8(silent.what());
    }
    show();
    if (why.isEmpty() && s.InstallPhase != 0) {
        // The prompt came back early. A box going away ends the script first and its
        // connections a moment later: one more prompt tells the two apart.
        why = QStringLiteral("The unpack script ended before it had made the image folder.");
        s.InstallPhase = 0;
        try {
            m_conn.sendCommand(QString());
        } catch (const ConnectionLost& lost) {
            why = QString::fromUtf8(lost.what());
        }
    }
    s.InstallPhase = 0;
    if (why.isEmpty() && s.InstallCode != -1) {
        // The script ends right after its end line: its prompt comes before the next command.
        if (!s.PromptSeen)
            m_conn.waitUntil([&] { return s.PromptSeen; });
        return;
    }
    m_form.TaroccoTimer1->stop();
    m_rows.fail(m_form.MB_img3);
    const QString text = m_view.GetStr(kTextUnpackFailed);
    if (why.isEmpty() && !said.isEmpty()) // un's error line: with what it printed before
        why = said.join(u'\r');
    throw UnpackFailed(why.isEmpty() ? text : text + u'\r' + why);
}

void ImageInstall::finishFolder(const QString& image, const QString& name)
{
    showPercent(100);
    requireNoLinksInNewImage(m_conn, image);
    if (m_form.CB_smartCopy->isChecked() && !SmartCopyCheck(m_conn, m_view))
        m_form.CB_smartCopy->setChecked(false);
    finishImageFolder(m_conn, image, name);
    const bool carryOver = m_form.CB_smartCopy->isChecked();
    PatchImageRcS(m_conn, image, true, carryOver, true);
    if (carryOver)
        CopySettingsToImage(m_conn, image);
}

// The page's percentage; unlike MB_SetPercento it lets no events run, so that the waits may
// call it.
void ImageInstall::showPercent(int percent)
{
    m_form.MB_LB_percento->setText(QString::number(percent) + QStringLiteral(" %"));
    // The label needs a new size because "100 %" is wider than "0 %".
    m_form.MB_LB_percento->adjustSize();
    m_form.MB_PBar_percento->setValue(percent);
}

void ImageInstall::placeTransferLabel()
{
    QLabel* step = m_form.MB_step1;
    // With step 1 at x 20 and 100 wide, the label moves to 124. install calls this after each
    // change of step 1's weight, since that changes the width.
    m_form.LBL_MB_transf->move(step->x() + step->width() + 4, m_form.LBL_MB_transf->y());
}

} // namespace tk::multiboot
