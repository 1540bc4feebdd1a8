#pragma once
// The start window: asks for the language when the settings file is missing or was
// written by another version. Its OK is the only way out.
#include "shell/small_window.h"

class QComboBox;
class QLabel;
class QToolButton;

class TStartForm : public tk::SmallWindow {
    Q_OBJECT
public:
    explicit TStartForm(TForm1* main);

    QLabel* StaticText1;
    QComboBox* LinguaComboBox;
    QToolButton* SpeedButton1;   // "OK"

    // Run once right after creation: shows the window modally unless the settings file
    // was written by this version.
    void FormCreate();
    void LinguaComboBoxChange();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool closing_ = false;
};
