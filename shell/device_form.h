#pragma once
// Asks whether a new image goes to the USB stick or to the hard disk.
#include "shell/small_window.h"

class QPushButton;
class QToolButton;

class TDeviceForm : public tk::SmallWindow {
    Q_OBJECT
public:
    explicit TDeviceForm(TForm1* main);

    QToolButton* SpeedButton1;   // "USB"
    QToolButton* SpeedButton2;   // "HDD"
    QPushButton* BitBtn1;        // "Cancel"
    QString DevicePath;          // "/mnt/usb", "/hdd", or empty when none was chosen

    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* e) override;
};
