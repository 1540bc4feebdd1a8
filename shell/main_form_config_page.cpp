// The configuration page: the box's address and login, the language, restart, terminal,
// update check, loader removal, USB stick tools, the web link and the settings transfer.
// What the buttons do is connected by the features that own them.
#include "shell/form_builder.h"
#include "shell/main_form.h"
#include "shell/step_icons.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

using namespace tk::form;

namespace {

// Builds the configuration page on TabSheet3, with a thin line helper to divide its groups. The
// login fields and the language box filled in here are the working store of those settings:
// LOAD_INI writes into them and SAVE_INI reads them back. Most captions come later from
// INIT_TEXT_LABELS, so the page has to be built before the settings and the texts are loaded.
QFrame* separator(QWidget* parent, int x, int y, int width)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(x, y, width, 2);
    return line;
}

} // namespace

void TForm1::buildConfigPage()
{
    QWidget* page = TabSheet3;
    ST_connTitle = autoLabel(page, "ST_connTitle", 8, 4);
    setBold(ST_connTitle, 16);
    HelpButt_config = pictureButton(page, "HelpButt_config", 532, 0, 21, 25, tk::pictureIcon(tk::Picture::Help, 16), 16);
    HelpButt_config->setAutoRaise(true);
    HelpButt_config->setToolTip(QStringLiteral("HELP!"));
    HelpButt_config->setCursor(Qt::WhatsThisCursor);

    ST_conn1 = fixedLabel(page, "ST_conn1", 8, 32, 100, 21);
    IP = place(new QLineEdit(page), "IP", 110, 32, 136, 21);
    ST_conn3 = fixedLabel(page, "ST_conn3", 8, 58, 100, 21);
    Login = place(new QLineEdit(page), "Login", 110, 58, 136, 21);
    ST_Conn4 = fixedLabel(page, "ST_Conn4", 8, 84, 100, 21);
    Password = place(new QLineEdit(page), "Password", 110, 84, 136, 21);
    // This hides the characters on screen only; text() still returns the real password, which
    // SAVE_INI relies on.
    Password->setEchoMode(QLineEdit::Password);
    // Stays empty here. InitLocale adds one item for each language file, with the name shown and
    // the path as item data.
    LinguaComboBox = place(new QComboBox(page), "LinguaComboBox", 110, 110, 136, 21);
    LinguaComboBox->setEditable(false);

    // The left column runs from 8 to 246: the line is 238 wide and the input fields end at 110 +
    // 136 = 246.
    separator(page, 8, 138, 238);
    LabelReset = autoLabel(page, "LabelReset", 8, 144);
    setBold(LabelReset);
    SBsoftReset = button(page, "SBsoftReset", 8, 162, 116, 24);
    SBhardReset = button(page, "SBhardReset", 130, 162, 116, 24);
    SBrivarIrovoz = button(page, "SBrivarIrovoz", 8, 194, 238, 24);
    // This button is not in the caption table of INIT_TEXT_LABELS, so its text is set here and
    // does not follow the language.
    SBrivarIrovoz->setText(QStringLiteral("RivarIrovoz"));
    setBold(SBrivarIrovoz);
    separator(page, 8, 226, 238);
    ST_Aggiornam = autoLabel(page, "ST_Aggiornam", 8, 232);
    setBold(ST_Aggiornam);
    SB_checkupdate = button(page, "SB_checkupdate", 8, 250, 238, 24);
    separator(page, 8, 282, 238);
    SB_rimuoviTkBoot = button(page, "SB_rimuoviTkBoot", 8, 290, 238, 24);
    FormatUsbStick = button(page, "FormatUsbStick", 8, 320, 116, 24);
    MountUsbStick = button(page, "MountUsbStick", 130, 320, 116, 24);
    separator(page, 8, 352, 560);
    LABEL_TESTODI = autoLabel(page, "LABEL_TESTODI", 8, 362);
    // This place below LABEL_TESTODI is temporary: INIT_TEXT_LABELS moves the label to the right
    // of LABEL_TESTODI once that one's width is known.
    LABEL_URL = autoLabel(page, "LABEL_URL", 8, 378);
    LABEL_URL->setCursor(Qt::PointingHandCursor);

    ST_ConfSettings = autoLabel(page, "ST_ConfSettings", 258, 140);
    setBold(ST_ConfSettings);
    SB_ScegliSettings = pictureButton(page, "SB_ScegliSettings", 262, 170, 37, 37,
                                      tk::pictureIcon(tk::Picture::Folder, 28), 28);
    LB_scegliCartella = autoLabel(page, "LB_scegliCartella", 310, 171);
    LB_cartellaSettings = autoLabel(page, "LB_cartellaSettings", 310, 192);
    CB_Tlist1 = checkBox(page, "CB_Tlist1", 262, 214, 273, 17, true);
    SB_inviaSettings = button(page, "SB_inviaSettings", 262, 235, 221, 24);
    SB_riceviSettings = button(page, "SB_riceviSettings", 262, 309, 221, 24);
    CB_Tlist2 = checkBox(page, "CB_Tlist2", 262, 336, 273, 17, true);

    // The activated signal comes from a choice by the user, not from setCurrentIndex. InitLocale
    // and LOAD_INI can therefore change the selection without loading texts, and LoadLocale must
    // be called after them.
    connect(LinguaComboBox, &QComboBox::activated, this, [this] { LinguaComboBoxChange(); });
}
