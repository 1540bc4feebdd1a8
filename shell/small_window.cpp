/*
 * Common base of the small dialogs: fixes size and font once, and works out the position anew at
 * each show, so a window follows a main form that was moved meanwhile.
 */
#include "shell/small_window.h"

#include "shell/main_form.h"
#include "shell/window_placement.h"

#include <QKeyEvent>

namespace tk {

SmallWindow::SmallWindow(TForm1* main, QSize clientSize, Placement placement, Qt::WindowFlags extraFlags)
    : QDialog(main, Qt::Dialog | Qt::CustomizeWindowHint | extraFlags), main_(main), placement_(placement)
{
    setFixedSize(clientSize);
    QFont f(QStringLiteral("Arial")); // in place of the classic 11-pixel dialog font
    f.setPixelSize(11);
    setFont(f);
}

int SmallWindow::ShowModal() { return exec() == QDialog::Accepted ? 1 : 2; }

void SmallWindow::placeOnMain()
{
    const QRect mainFrame = main_->frameGeometry();
    const QSize own = frameGeometry().size();
    move(placement_ == Placement::AboveMain ? directlyAbove(mainFrame, own) : centredOn(mainFrame, own));
}

void SmallWindow::showEvent(QShowEvent* e)
{
    placeOnMain();
    QDialog::showEvent(e);
}

void SmallWindow::keyPressEvent(QKeyEvent* e)
{
    // Accepting the key here keeps it from QDialog, whose own handling of Escape would reject the
    // dialog.
    if (e->key() == Qt::Key_Escape && !escapeCloses) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace tk
