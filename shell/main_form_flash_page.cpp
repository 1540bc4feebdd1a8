// The flash page: drop area, open button, recent images, backup button, the steps of an
// image flash and its percentage. What the controls do is connected by the flash feature.
#include "shell/drag_drop_panel.h"
#include "shell/form_builder.h"
#include "shell/paced_progress_bar.h"
#include "shell/main_form.h"
#include "shell/recent_list.h"
#include "shell/step_icons.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

using namespace tk::form;

void TForm1::buildFlashPage()
{
    QWidget* page = TabSheet1;
    ST_flashTitle = autoLabel(page, "ST_flashTitle", 8, 4);
    setBold(ST_flashTitle, 16);
    HelpButt_flash = pictureButton(page, "HelpButt_flash", 532, 0, 21, 25, tk::pictureIcon(tk::Picture::Help, 16), 16);
    HelpButt_flash->setAutoRaise(true);
    HelpButt_flash->setToolTip(QStringLiteral("HELP!"));
    HelpButt_flash->setCursor(Qt::WhatsThisCursor);
    LB_flash = autoLabel(page, "LB_flash", 9, 23);
    LB_flash->setStyleSheet(QStringLiteral("color: blue;"));
    ST_conn2 = autoLabel(page, "ST_conn2", 9, 38);
    ST_conn2->hide();

    DragDropPanel1 = place(new TDragDropPanel(page), "DragDropPanel1", 8, 58, 263, 73);
    DragDropPanel1->setActive(true);
    SB_FlashOpenImage = pictureButton(page, "SB_FlashOpenImage", 272, 58, 57, 73,
                                      tk::pictureIcon(tk::Picture::OpenImage, 36), 36);
    LBL_recent = autoLabel(page, "LBL_recent", 336, 38);
    LB_recent = place(new TRecentList(page), "LB_recent", 334, 58, 219, 73);
    LB_recent->setEnabled(false);
    // Its captions stay as they are in every language.
    Popup_Recent = new QMenu(this);
    Popup_Recent->setObjectName(QStringLiteral("Popup_Recent"));
    Cancella1 = Popup_Recent->addAction(QStringLiteral("Rimuovi dalla lista"));
    Cancella1->setObjectName(QStringLiteral("Cancella1"));
    Aprilacartelladiorigine1 = Popup_Recent->addAction(QStringLiteral("Apri la cartella di origine"));
    Aprilacartelladiorigine1->setObjectName(QStringLiteral("Aprilacartelladiorigine1"));

    SB_flashBackup = button(page, "SB_flashBackup", 119, 143, 321, 37);
    setBold(SB_flashBackup);
    StandByCheckBox = checkBox(page, "StandByCheckBox", 22, 206, 235, 17, false);
    LBL_step_0B = fixedLabel(page, "LBL_step_0B", 322, 210, 201, 21, Qt::AlignCenter);
    LBL_step_0B->setStyleSheet(QStringLiteral("color: green;"));
    setBold(LBL_step_0B);

    placeStepRows(page,
                  {{&IM_step0, "IM_step0", &LBL_step_0, "LBL_step_0", 236},
                   {&IM_step2, "IM_step2", &LBL_step_2, "LBL_step_2", 259},
                   {&IM_step3, "IM_step3", &LBL_step_3, "LBL_step_3", 283},
                   {&IM_step4, "IM_step4", &LBL_step_4, "LBL_step_4", 306},
                   {&IM_step5, "IM_step5", &LBL_step_5, "LBL_step_5", 330},
                   {&IM_step6, "IM_step6", &LBL_step_6, "LBL_step_6", 354}},
                  16, 40);
    LBL_step_2B = autoLabel(page, "LBL_step_2B", 40, 260);

    PBar_percento = place(new tk::PacedProgressBar(page), "PBar_percento", 523, 216, 17, 129);
    PBar_percento->setOrientation(Qt::Vertical);
    PBar_percento->setRange(0, 100);
    PBar_percento->setTextVisible(false);
    Lab_percento = autoLabel(page, "Lab_percento", 509, 353);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    flashtimer = new QTimer(this);
    flashtimer->setObjectName(QStringLiteral("flashtimer"));
    flashtimer->setInterval(500);
}
