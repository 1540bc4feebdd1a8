#pragma once
// One line of status while a multiboot operation works.
#include "shell/small_window.h"

class QLabel;

class TSimpleWaitForm : public tk::SmallWindow {
    Q_OBJECT
public:
    explicit TSimpleWaitForm(TForm1* main);
    QLabel* LBL_simplewait;

protected:
    void showEvent(QShowEvent* e) override;
};
