#pragma once
// The main window: four pages (flash, multiboot, configuration, about) switched by the page
// buttons, the hover help line, the settings file, the language texts, and the small
// services every operation uses (MyDlg, TEMP_DIR, Enable_All_Panels, TkDebug).
//
// Every control is a public member named as in the window's layout (also its objectName),
// so the feature folders can connect their handlers to them.
#include "core/language_texts.h"
#include "core/recent_images.h"

#include <QHash>
#include <QWidget>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class TClickPanel;
class TDebugWindow;
class TDeviceForm;
class TDragDropPanel;
class TShape;
class TSimpleWaitForm;
class TStartForm;
class TWAITform;

using TImage = QLabel; // a picture control; setImageBitmap draws into it

class TForm1 : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString programDir;   // folder of Locale/ and docs/; default: beside the executable or its prefix
        QString configDir;    // folder of the settings file; default: the user's configuration folder
        QString dataDir;      // folder of "My Last Settings"; default: the user's data folder
        QString systemTemp;   // the system's temporary folder; default: QDir::tempPath()
        QString keyFile;      // key of the password line; default: in configDir
    };

    explicit TForm1(Options options = {});
    ~TForm1() override;

    // --- frame -------------------------------------------------------------------------
    QWidget* ButtonPanel1;
    QToolButton* SB_Flash;
    QToolButton* SB_Multiboot;
    QToolButton* SB_configure;
    QToolButton* SB_TAB4;
    QButtonGroup* PageButtons;
    QLabel* LBL_butt1;
    QLabel* LBL_butt2;
    QLabel* LBL_butt3;
    TClickPanel* AboutPanel;
    QStackedWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QLabel* HelpLabel;

    // --- flash page (TabSheet1) --------------------------------------------------------
    QLabel* ST_flashTitle;
    QToolButton* HelpButt_flash;
    QLabel* LB_flash;
    TDragDropPanel* DragDropPanel1;
    QToolButton* SB_FlashOpenImage;
    QLabel* LBL_recent;
    QListWidget* LB_recent;           // a TRecentList
    QMenu* Popup_Recent;              // opened by the flash feature on a right click
    QAction* Cancella1;
    QAction* Aprilacartelladiorigine1;
    QPushButton* SB_flashBackup;
    QCheckBox* StandByCheckBox;
    QLabel* LBL_step_0B;
    TImage* IM_step0;
    TImage* IM_step2;
    TImage* IM_step3;
    TImage* IM_step4;
    TImage* IM_step5;
    TImage* IM_step6;
    QLabel* LBL_step_0;
    QLabel* LBL_step_2;
    QLabel* LBL_step_3;
    QLabel* LBL_step_4;
    QLabel* LBL_step_5;
    QLabel* LBL_step_6;
    QLabel* LBL_step_2B;
    QProgressBar* PBar_percento;
    QLabel* Lab_percento;
    QLabel* ST_conn2;         // a caption line of the flash page that stays hidden
    QTimer* Timer1;
    QTimer* flashtimer;

    // --- multiboot page (TabSheet2) ----------------------------------------------------
    QLabel* ST_MB_TITLE;
    QToolButton* HelpButt_multiboot;
    QLabel* Label3;
    QListWidget* LB_inflash;
    QLabel* Label2;
    QListWidget* LB_img;
    QPushButton* SBboot;
    QPushButton* SBrinomina;
    QPushButton* SBrimuovi;
    QPushButton* SBbackup;
    QPushButton* SB_imageSize;
    QPushButton* SBlogo;
    QPushButton* TelnetHereSB;
    TImage* IM_usbpen;
    TImage* IM_hdd;
    QToolButton* MB_RefreshSB;
    TShape* USBled;
    TShape* HDDled;
    TShape* USBhaveimage;
    TShape* HDDhaveimage;
    QLabel* USBlabel;
    QLabel* HDDlabel;
    QLabel* ST_immaginiUSB;
    QLabel* ST_immaginiHDD;
    TImage* Image3;           // running mark, never shown itself
    TImage* Image4;           // default mark, never shown itself
    QTabWidget* PageControl2;
    QWidget* TabSheet5;
    TDragDropPanel* DragDropPanel2;
    QToolButton* SB_MBopenImage;
    TImage* MB_img0;
    TImage* MB_img1;
    TImage* MB_img2;
    TImage* MB_img3;
    QLabel* MB_step0;
    QLabel* MB_step1;
    QLabel* MB_step2;
    QLabel* MB_step3;
    QLabel* LBL_MB_transf;
    QLabel* ST_mbinstall;
    QCheckBox* CB_smartCopy;
    QLabel* MB_SmartCopy;
    QCheckBox* MB_chkbox5;
    QLabel* MB_step5;
    QCheckBox* MB_chkbox6;
    QLabel* MB_step6;
    QProgressBar* MB_PBar_percento;
    QLabel* MB_LB_percento;
    QTimer* MBFlashTimer;
    QTimer* TaroccoTimer1;

    // --- configuration page (TabSheet3) ------------------------------------------------
    QLabel* ST_connTitle;
    QToolButton* HelpButt_config;
    QLabel* ST_conn1;
    QLineEdit* IP;
    QLabel* ST_conn3;
    QLineEdit* Login;
    QLabel* ST_Conn4;
    QLineEdit* Password;
    QComboBox* LinguaComboBox;
    QLabel* LabelReset;
    QPushButton* SBsoftReset;
    QPushButton* SBhardReset;
    QPushButton* SBrivarIrovoz;
    QLabel* ST_Aggiornam;
    QPushButton* SB_checkupdate;
    QPushButton* SB_rimuoviTkBoot;
    QPushButton* FormatUsbStick;
    QPushButton* MountUsbStick;
    QLabel* LABEL_TESTODI;
    QLabel* LABEL_URL;
    QLabel* ST_ConfSettings;
    QToolButton* SB_ScegliSettings;
    QLabel* LB_scegliCartella;
    QLabel* LB_cartellaSettings;
    QCheckBox* CB_Tlist1;
    QPushButton* SB_inviaSettings;
    QPushButton* SB_riceviSettings;
    QCheckBox* CB_Tlist2;

    // --- about page (TabSheet4) --------------------------------------------------------
    QLabel* ST_productName;
    QLabel* ST_version;
    QLabel* DescLabel;
    QLabel* ST_credits;
    QLabel* ST_forum;
    QWidget* ST_logoPanel;
    TImage* IMAGE_orvanta;
    QLabel* StaticText7;
    QLabel* StaticText1;
    TImage* Image2;

    // --- the other windows, created after the main window (see program_start.h) ---------
    TStartForm* StartForm = nullptr;
    TDebugWindow* DebugWindow = nullptr;
    TWAITform* WAITform = nullptr;
    TSimpleWaitForm* SimpleWaitForm = nullptr;
    TDeviceForm* DeviceForm = nullptr;

    // --- state -------------------------------------------------------------------------
    QString ProgramDir;                // the program's own files, no trailing separator
    QString ConfigDir;                 // the settings file's folder, no trailing separator
    QString DataDir;                   // the folder of "My Last Settings", no trailing separator
    QString TempDir;                   // the private temporary folder, no trailing separator
    tk::RecentImages RecentFiles;
    QStringList RemoteDirList;
    QString SettingsFolder;            // no trailing separator; empty = none
    QString SettingsDir;               // with trailing separator
    bool DefaultSettingsDir = true;
    QString LastImageDir;              // with trailing separator
    QString LastBackupDir;
    QString LastSettingsDir;
    QString IniVersion;                // line 4 of the settings file as read
    tk::LanguageTexts LocaleTexts;
    QString LocaleFolder;              // text 0: the help folder of the language
    bool HelpFallbackShown = false;
    bool Terminated = false;           // the start decided the program ends
    // The user closed the window while a box operation ran: the close waits until the
    // operation has ended (its waits see this and give up).
    bool CloseRequested = false;
    bool PasswordNotSavedTold = false; // the user has heard that no key could be made

    // --- services ----------------------------------------------------------------------
    int MyDlg(const QString& Msg, int Kind, int Buttons, int HelpCtx, unsigned Beep);
    bool TEMP_DIR(bool Create);
    void TkDebug(const QString& Msg);
    void Enable_All_Panels(bool Enable);
    void setImageBitmap(TImage* Image, int Index);
    void Refresh_Multiboot();
    QString GetStr(int Index) const;

    // --- settings file -----------------------------------------------------------------
    QString settingsFilePath() const;
    void LOAD_INI();
    bool SAVE_INI(QString* why = nullptr);
    void FirmRecenti(const QString& Path, bool Add);

    // --- language texts ----------------------------------------------------------------
    QString languageFolderPath() const;
    void InitLocale();
    bool LoadLocale();
    void INIT_TEXT_LABELS();
    void LinguaComboBoxChange();

    // --- start, pages, end -------------------------------------------------------------
    void FormShow();
    bool FormCloseQuery();
    void SB_FlashClick();
    void AboutPanelClick();
    // Shows page `index` (0 flash, 1 multiboot, 2 configuration, 3 about) with its page
    // button down. The multiboot and configuration buttons do this on their own; what
    // those pages do when shown is connected by their features.
    void ShowPage(int index);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void buildFlashPage();
    void buildMultibootPage();
    void buildConfigPage();
    void buildAboutPage();
    void bindHoverHelp();
    void setCaption(QWidget* control, const QString& text);
    QString keyFilePath() const;

    Options options_;
    bool shown_ = false;
    bool busyCursor_ = false;
    QHash<QObject*, int> hoverTexts_;
    QList<QWidget*> hoverClearers_;
};
