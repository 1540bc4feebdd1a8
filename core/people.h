#pragma once
// The one seam between the program and the person in front of it: every question, every
// message box, every choice of a file or folder and every page opened for them goes
// through People. The program installs its Qt dialogs (shell's QtPeople) at start; tests put
// a scripted answerer in their place.
#include <QPoint>
#include <QString>
#include <QUrl>

namespace tk {

// What MyDlg asks: kinds, button sets and results keep the numbers the callers use.
struct Question {
    enum Kind { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };
    // NoByDefault, added to YesNo in a MyDlg call, makes No the button that Enter presses.
    enum Buttons { YesNo = 3, Ok = 4, OkCancel = 12, NoByDefault = 0x100 };
    enum Result { ResultOk = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7 };

    QString message;     // plain text; lines separated by CR
    int kind = Information;
    int buttons = Ok;
    bool noByDefault = false; // Yes and No: No is the default button (else Yes, or OK)
    unsigned beep = 0;   // 0, 16 or 64; sounded before the box shows
    QPoint topLeft;      // where the box's top-left corner goes, in screen coordinates
};

// A plain message box under the application title (start-up failures, unhandled errors).
struct PlainMessage {
    QString text;
    bool error = false;  // with the error icon
};

// A file or folder choice. The answer is a full path, or empty when the person cancels.
struct FileChoice {
    enum Kind { OpenFile, SaveFile, Folder };
    Kind kind = OpenFile;
    QString title;
    QString initialFolder;
    QString filter;          // "Description (*.a *.b)" entries separated by ";;"
    QString defaultSuffix;   // without the dot
    QString suggestedName;   // save dialogs: the file name offered
};

class People {
public:
    virtual ~People() = default;
    virtual int ask(const Question& question) = 0;
    virtual void tell(const PlainMessage& message) = 0;
    virtual QString choose(const FileChoice& choice) = 0;
    // Opens a document, folder or web address with the program the desktop associates with
    // it, without waiting for it; false when the desktop could not start one.
    virtual bool open(const QUrl& address) = 0;
};

// Opens the address; when the desktop cannot, tells the person which page, folder or
// address to open by hand. False when it could not be opened.
bool openOrTellWhere(const QUrl& address);

// The people the program talks to now: the installed ones, else the start's default, else
// nobody (every question is answered Cancel and every message goes to standard error).
People& people();

// Sets the people (not owned) that stand when nothing else is installed; the program sets
// its Qt dialogs here at start.
void setDefaultPeople(People* p);

// Installs `p` (not owned) in place of the current people; returns the previous one.
// nullptr brings back the default.
People* installPeople(People* p);

} // namespace tk
