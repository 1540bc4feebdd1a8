#pragma once
// The debug window: exists for the whole run, is never shown, and nothing writes into it.
#include "shell/small_window.h"

class QPlainTextEdit;

class TDebugWindow : public tk::SmallWindow {
    Q_OBJECT
public:
    explicit TDebugWindow(TForm1* main);
    QPlainTextEdit* Memo1;
};
