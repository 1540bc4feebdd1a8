/*
 * A small window on top of the main form, with a raised frame and one centred bold label that the
 * operation fills through the public LBL_simplewait.
 */
#include "shell/simple_wait_form.h"

#include "shell/form_builder.h"
#include "shell/main_form.h"

#include <QFrame>
#include <QLabel>

using namespace tk::form;

TSimpleWaitForm::TSimpleWaitForm(TForm1* main)
    : SmallWindow(main, QSize(279, 45), tk::Placement::CentredOnMain, Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SimpleWaitForm"));
    auto* bevel = place(new QFrame(this), "Bevel1", 0, 0, 279, 45);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    LBL_simplewait = fixedLabel(this, "LBL_simplewait", 0, 14, 279, 17, Qt::AlignCenter);
    setBold(LBL_simplewait, 13);
}

void TSimpleWaitForm::showEvent(QShowEvent* e)
{
    // The title is fetched at each show, so it follows the main form's current texts.
    setWindowTitle(main_->GetStr(123));
    SmallWindow::showEvent(e);
}
