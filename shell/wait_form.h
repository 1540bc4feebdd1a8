#pragma once
// The progress window shared by the long box operations; with its image-name edit or its
// USB stick layout choice it also serves as a small modal dialog whose only way out is OK.
#include "shell/controls.h"
#include "shell/small_window.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TWAITform : public tk::SmallWindow {
    Q_OBJECT
public:
    explicit TWAITform(TForm1* main);

    QLabel* LBL1;
    QProgressBar* GA;
    QLabel* GALabel;
    TTypingLimitEdit* ImageNameEdit;   // typing limited to 22 characters
    QPushButton* ImageNameOkButton;
    TRadioGroup* RGFormatusb;          // 0 "disc", 1 "part1"

protected:
    void showEvent(QShowEvent* e) override;
};
