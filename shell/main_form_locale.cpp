// The language texts of the main window: the language list, loading a language, and
// setting every caption from the loaded texts.
#include "shell/controls.h"
#include "shell/drag_drop_panel.h"
#include "shell/main_form.h"
#include "core/people.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTabWidget>

// Turns the language files in the program's folder into the captions of the window. InitLocale
// lists the files in the combo box, LoadLocale reads the selected one into LocaleTexts, and
// INIT_TEXT_LABELS hands numbered texts to the widgets through setCaption. They depend on each
// other in that order, and the pages must have been built before. A change of language repeats the
// last two steps.
QString TForm1::languageFolderPath() const { return ProgramDir + QLatin1Char('/') + QLatin1String(tk::kLanguageFolder); }

// Clearing first keeps a second call from listing the languages twice. Without any file the index
// stays at -1, which LoadLocale treats as a failed load.
void TForm1::InitLocale()
{
    LinguaComboBox->clear();
    for (const tk::LanguageFile& f : tk::findLanguageFiles(languageFolderPath()))
        LinguaComboBox->addItem(f.name, f.path);
    if (LinguaComboBox->count() > 0)
        LinguaComboBox->setCurrentIndex(0);
}

// Returns false, after showing an error, if no language is selected or its file cannot be opened.
// LocaleTexts and LocaleFolder then keep what they held before.
bool TForm1::LoadLocale()
{
    HelpFallbackShown = false;
    bool loaded = false;
    if (LinguaComboBox->currentIndex() >= 0) {
        QFile file(LinguaComboBox->currentData().toString());
        if (file.open(QIODevice::ReadOnly)) {
            LocaleTexts = tk::parseLanguageFile(file.readAll());
            // Entry 0 is not a caption but names the locale folder; the table in INIT_TEXT_LABELS
            // starts at number 1.
            LocaleFolder = LocaleTexts[0];
            loaded = true;
        }
    }
    if (!loaded) {
        const QChar cr(QLatin1Char('\r'));
        MyDlg(QStringLiteral("Locale text file not found!! Unable to run!") + cr + cr
                  + QStringLiteral("Have you correctly decompressed all the Tunerkeeper Ovix archive?") + cr
                  + QStringLiteral("You must have the \"Locale\" folder into the same Tunerkeeper's program directory."),
              tk::Question::Error, tk::Question::Ok, 0, 16);
    }
    return loaded;
}

// Picks the way to set a text by the control's real type. Check boxes, push buttons and tool
// buttons are all covered by QAbstractButton. A control of another type is passed over silently.
void TForm1::setCaption(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
        // Labels without this property count as false and keep their fixed size; the others must
        // be resized, or a longer translation would be cut off.
        if (label->property("tkAutoSize").toBool())
            label->adjustSize();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* panel = qobject_cast<TDragDropPanel*>(control)) {
        panel->setCaption(text);
    } else if (control == TabSheet5) {
        // A tab's title belongs to the tab widget, not to the page, so the page is recognised by
        // its pointer and its index looked up.
        PageControl2->setTabText(PageControl2->indexOf(TabSheet5), text);
    }
}

// The table copies the member pointers as they are at the call, so the controls in it must exist
// by then. A new translated control needs a pair here. One number may serve several controls, as
// 220 does for both Tlist boxes.
void TForm1::INIT_TEXT_LABELS()
{
    const std::pair<QWidget*, int> captions[] = {
        {LABEL_TESTODI, 1},    {LABEL_URL, 2},          {HelpLabel, 3},          {LBL_butt1, 4},
        {LBL_butt2, 5},        {LBL_butt3, 6},          {ST_flashTitle, 11},     {SB_flashBackup, 174},
        {DragDropPanel1, 12},  {LBL_recent, 13},        {LBL_step_0, 14},        {LBL_step_2, 16},
        {LBL_step_3, 17},      {LBL_step_4, 18},        {LBL_step_5, 19},        {LBL_step_6, 20},
        {SB_inviaSettings, 97}, {ST_connTitle, 86},     {ST_conn1, 87},          {ST_conn2, 88},
        {ST_conn3, 89},        {ST_Conn4, 90},          {LabelReset, 100},       {SBsoftReset, 101},
        {SBhardReset, 102},    {SB_rimuoviTkBoot, 103}, {CB_Tlist1, 220},        {CB_Tlist2, 220},
        {SB_riceviSettings, 221}, {ST_ConfSettings, 219}, {LB_scegliCartella, 222}, {ST_MB_TITLE, 50},
        {TabSheet5, 51},       {DragDropPanel2, 53},    {MB_step0, 54},          {MB_step1, 55},
        {MB_step2, 56},        {MB_step3, 57},          {MB_step5, 58},          {MB_step6, 59},
        {Label3, 60},          {Label2, 61},            {SBrimuovi, 62},         {SBrinomina, 63},
        {SBboot, 64},          {TelnetHereSB, 65},      {FormatUsbStick, 71},    {MountUsbStick, 72},
        {StandByCheckBox, 42}, {SBbackup, 173},         {SB_imageSize, 175},     {ST_Aggiornam, 216},
        {SB_checkupdate, 217}, {SBlogo, 228},           {MB_SmartCopy, 234},
    };
    for (const auto& [control, text] : captions)
        setCaption(control, GetStr(text));
    QStringList description;
    // Both ends count: 154 to 172 gives 19 texts, one line each in the description.
    for (int i = 154; i <= 172; ++i)
        description.append(GetStr(i));
    DescLabel->setText(description.join(QLatin1Char('\n')));
    // Has to follow the caption loop, because the width of LABEL_TESTODI depends on the language.
    // With x at 8 and a width of 100, the link moves to 8 + 100 + 4 = 112 on the same line.
    LABEL_URL->move(LABEL_TESTODI->x() + LABEL_TESTODI->width() + 4, LABEL_TESTODI->y());
    Refresh_Multiboot();
}

// The result of the load is not used: after a failure the captions are simply set again, with
// LocaleTexts unchanged.
void TForm1::LinguaComboBoxChange()
{
    LoadLocale();
    INIT_TEXT_LABELS();
}
