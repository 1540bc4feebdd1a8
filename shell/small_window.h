#pragma once
// What the small windows share: a fixed client size, no title-bar buttons unless asked,
// and the place they take each time they are shown.
#include <QDialog>

class TForm1;

namespace tk {

enum class Placement { CentredOnMain, AboveMain };

class SmallWindow : public QDialog {
    Q_OBJECT
public:
    SmallWindow(TForm1* main, QSize clientSize, Placement placement, Qt::WindowFlags extraFlags);

    // Shows the window modally; 1 when it ended with OK, 2 otherwise.
    int ShowModal();

    // Escape closes none of the small windows unless they say so.
    bool escapeCloses = false;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void placeOnMain();
    TForm1* main_;

private:
    Placement placement_;
};

} // namespace tk
