/*
 * Builds a 633 by 330 window filled by one memo with white text on black; Memo1 is a child of the
 * window, so Qt deletes it together with the window.
 */
#include "shell/debug_window.h"

#include "shell/form_builder.h"

#include <QPlainTextEdit>

using namespace tk::form;

TDebugWindow::TDebugWindow(TForm1* main)
    : SmallWindow(main, QSize(633, 330), tk::Placement::AboveMain, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DebugWindow"));
    setWindowTitle(QStringLiteral("Tunerkeeper debug window"));
    escapeCloses = true;
    Memo1 = place(new QPlainTextEdit(this), "Memo1", 0, 0, 633, 329);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    Memo1->setPlainText(QString());
}
