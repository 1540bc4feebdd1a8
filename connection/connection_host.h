#pragma once
// What the box connection needs from the main window.
//
// BoxConnection reaches the main window only through this interface; the
// main window implements it and tests use a small recording host. Besides
// the progress displays (ProgressDisplay) these are:
//   MyDlg              the one message routine (kinds 0 warning, 1 error,
//                      2 information, 3 confirmation; buttons 4 OK, 3 Yes/No,
//                      12 OK/Cancel; 0x100 added to 3: No is the default
//                      button; beep 0, 16, 64); returns 1 OK, 2 Cancel,
//                      6 Yes, 7 No
//   GetStr             language text number n
//   TEMP_DIR           creates (true) or wipes and removes (false) TempDir
//   TempDir            the temporary folder on the PC
//   Enable_All_Panels  enables or disables the main window's pages and panels
//                      and sets the hourglass cursor
//   TkDebug            debug sink (never receives the password)
//   boxAddress, loginName, password
//                      the current texts of the IP, Login and Password edits,
//                      read at each connect and each web request
//   closeRequested     the user asked to close the program; waits without a
//                      time limit then end with ConnectionLost. The main
//                      window holds the close until the operation has ended.

#include "progress_display.h"

#include <QString>

namespace tk {

class ConnectionHost : public ProgressDisplay {
public:
    virtual int MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep) = 0;
    virtual QString GetStr(int n) const = 0;
    virtual bool TEMP_DIR(bool create) = 0;
    virtual QString TempDir() const = 0;
    virtual void Enable_All_Panels(bool enable) = 0;
    virtual void TkDebug(const QString& msg) = 0;
    virtual QString boxAddress() const = 0;
    virtual QString loginName() const = 0;
    virtual QString password() const = 0;
    virtual bool closeRequested() const = 0;
};

} // namespace tk
