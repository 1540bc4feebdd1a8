#include "shell/main_form.h"

#include "shell/controls.h"
#include "core/box_bytes.h"
#include "core/folder_path.h"
#include "core/password_vault.h"
#include "core/debug_log.h"
#include "core/people.h"
#include "core/program_folders.h"
#include "shell/step_icons.h"
#include "core/temp_folder.h"
#include "core/version.h"
#include "shell/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

TForm1::TForm1(Options options) : QWidget(nullptr, Qt::Window), options_(std::move(options))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QLatin1String(tk::kProgramName));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(692, 443);
    if (options_.programDir.isEmpty())
        options_.programDir = tk::ownFilesFolder(QCoreApplication::applicationDirPath());
    if (options_.configDir.isEmpty())
        options_.configDir = tk::defaultConfigFolder();
    if (options_.dataDir.isEmpty())
        options_.dataDir = tk::defaultDataFolder();
    if (options_.systemTemp.isEmpty())
        options_.systemTemp = QDir::tempPath();
    ProgramDir = tk::withoutTrailingSeparator(QDir::cleanPath(options_.programDir));
    ConfigDir = tk::withoutTrailingSeparator(QDir::cleanPath(options_.configDir));
    DataDir = tk::withoutTrailingSeparator(QDir::cleanPath(options_.dataDir));
    SettingsDir = ProgramDir + QStringLiteral("/settings/");

    buildFrame();
    buildFlashPage();
    buildMultibootPage();
    buildConfigPage();
    buildAboutPage();
    bindHoverHelp();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(tk::centredOn(screen->availableGeometry(), frameGeometry().size()));
}

TForm1::~TForm1()
{
    // The override cursor belongs to the whole application and would otherwise outlast this
    // window.
    if (busyCursor_)
        QApplication::restoreOverrideCursor();
}

QString TForm1::keyFilePath() const
{
    return options_.keyFile.isEmpty() ? ConfigDir + QStringLiteral("/password.key") : options_.keyFile;
}

// --- services ---------------------------------------------------------------------------

int TForm1::MyDlg(const QString& Msg, int Kind, int Buttons, int /*HelpCtx*/, unsigned Beep)
{
    tk::Question q;
    // Names the box listed in another code page than UTF-8 are shown as that code page reads.
    q.message = tk::shownBoxText(Msg);
    q.kind = Kind;
    q.buttons = Buttons & ~tk::Question::NoByDefault;
    q.noByDefault = (Buttons & tk::Question::NoByDefault) != 0;
    q.beep = Beep;
    q.topLeft = tk::oneThirdInto(frameGeometry());
    return tk::people().ask(q);
}

bool TForm1::TEMP_DIR(bool Create)
{
    // Wiping reports success in every case; only creating the folder can return false.
    if (!Create) {
        tk::wipeTempFolder(TempDir);
        return true;
    }
    QString why;
    if (tk::makeTempFolder(TempDir, &why))
        return true;
    // The user sees texts 107 to 109; the system's reason goes only to TkDebug.
    MyDlg(GetStr(107) + QLatin1Char('\r') + GetStr(108) + QLatin1Char('\r') + GetStr(109), tk::Question::Error,
          tk::Question::Ok, 0, 16);
    TkDebug(QStringLiteral("TEMP_DIR: ") + TempDir + QStringLiteral(": ") + why);
    return false;
}

void TForm1::TkDebug(const QString& Msg)
{
    // No window shows the debug lines; the file of TK_DEBUG_LOG receives them when set.
    tk::appendDebugLine(Msg);
}

void TForm1::Enable_All_Panels(bool Enable)
{
    PageControl1->setEnabled(Enable);
    ButtonPanel1->setEnabled(Enable);
    AboutPanel->setEnabled(Enable);
    // busyCursor_ lets repeated calls with the same value push or pop just one cursor. Calls are
    // not counted: after two disabling calls, a single enabling call ends the busy state.
    if (!Enable && !busyCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busyCursor_ = true;
    } else if (Enable && busyCursor_) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
        // Repeats the close that closeEvent refused. busyCursor_ is already false by then, or it
        // would be refused again, and the zero timer lets the calling operation return to the
        // event loop first.
        if (CloseRequested)
            QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TForm1::setImageBitmap(TImage* Image, int Index)
{
    QPixmap pm(16, 16);
    // Filling with the label's own background means an index without an icon shows as blank rather
    // than as the previous icon.
    pm.fill(Image->palette().color(Image->backgroundRole()));
    QPainter p(&pm);
    const QPixmap icon = tk::stepIcon(Index);
    if (!icon.isNull())
        p.drawPixmap(0, 0, icon);
    // The painter must let go of the pixmap before the label takes it.
    p.end();
    Image->setPixmap(pm);
    Image->setProperty("imageIndex", Index);
    // Draws at once instead of waiting for the event loop, so the step mark changes even while an
    // operation keeps that loop from running.
    Image->repaint();
}

void TForm1::Refresh_Multiboot()
{
    // Puts the page into its state with nothing known: actions disabled, marks red, lists empty.
    // It fetches no new data itself.
    for (QPushButton* b : {SBrimuovi, SBbackup, SB_imageSize, SBlogo, SBboot, TelnetHereSB, SBrinomina})
        b->setEnabled(false);
    for (QLabel* l : {ST_immaginiUSB, USBlabel, ST_immaginiHDD, HDDlabel})
        l->clear();
    HDDled->setBrushColor(Qt::red);
    USBled->setBrushColor(Qt::red);
    HDDhaveimage->hide();
    USBhaveimage->hide();
    LB_img->clear();
    LB_inflash->clear();
}

QString TForm1::GetStr(int Index) const
{
    // Valid numbers are 0 to 237; 238 or -1 gives an empty text instead of reading outside the
    // array.
    if (Index < 0 || Index >= tk::kTextCount)
        return QString();
    return LocaleTexts[size_t(Index)];
}

// --- start, pages, end ------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events come again whenever the window is hidden and reshown, but the start may run only
    // once. The flag is set first, so a show event during FormShow does not start it again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    const QString systemTemp = tk::withoutTrailingSeparator(options_.systemTemp);
    if (systemTemp.isEmpty() || !QFileInfo(systemTemp).isDir()) {
        tk::people().tell({QStringLiteral("Unable to find system temporary directory!!"), false});
        Terminated = true;
        return;
    }
    TempDir = tk::privateTempDir(systemTemp);
    TEMP_DIR(false);
    setWindowTitle(QLatin1String(tk::kWindowTitle));
    ST_version->setText(QLatin1String(tk::kVersion));
    ST_version->adjustSize();
    RecentFiles = tk::RecentImages();
    RemoteDirList.clear();
    LOAD_INI();
    PBar_percento->setValue(0);
    Lab_percento->clear();
    if (!LoadLocale())
        Terminated = true;
    INIT_TEXT_LABELS();
    AboutPanelClick();
}

bool TForm1::FormCloseQuery()
{
    QString why;
    // A failed save is reported with its path and reason but does not keep the window open.
    if (!SAVE_INI(&why))
        MyDlg(QStringLiteral("The settings could not be saved in ") + QDir::toNativeSeparators(settingsFilePath())
                  + QStringLiteral(":\r") + why,
              tk::Question::Error, tk::Question::Ok, 0, 16);
    return true; // close all the same
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // This test comes before FormCloseQuery, so the settings are saved only when the window really
    // closes.
    if (busyCursor_) { // a box operation runs: it ends first, then the window closes
        CloseRequested = true;
        e->ignore();
        return;
    }
    if (FormCloseQuery())
        e->accept();
    else
        e->ignore();
}

void TForm1::ShowPage(int index)
{
    // The order must match the page order in PageControl1, because one index serves both.
    QToolButton* const buttons[] = {SB_Flash, SB_Multiboot, SB_configure, SB_TAB4};
    if (index < 0 || index > 3)
        return;
    // Checking a button from code emits no clicked signal, so click handlers do not run again.
    buttons[index]->setChecked(true);
    PageControl1->setCurrentIndex(index);
}

void TForm1::SB_FlashClick()
{
    ShowPage(0);
    // Keeps the second label 4 pixels behind the first at its current width: x 20 and width 100
    // put it at 124.
    LBL_step_2B->move(LBL_step_2->x() + LBL_step_2->width() + 4, LBL_step_2B->y());
}

void TForm1::AboutPanelClick() { ShowPage(3); }
