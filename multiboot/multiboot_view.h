#pragma once
// What the multiboot operations need of the page and the person in front of it.
#include <QString>
#include <QStringList>

namespace tk::multiboot {

enum class Device { Usb, Hdd };
enum class Lamp { Red, Yellow, Green }; // absent or not examined, being examined, found

class MultibootView {
public:
    virtual ~MultibootView() = default;

    virtual int MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep) = 0;
    virtual QString GetStr(int index) const = 0;

    // Empties the lists, labels and lamps and disables the image buttons.
    virtual void resetPage() = 0;
    virtual void hideWaitWindow() = 0;
    virtual void setFlashEntry(const QString& text) = 0;
    virtual void showDevice(Device device, Lamp lamp, const QString& label) = 0;
    virtual void addImages(const QStringList& names) = 0;
    virtual void setImageCount(Device device, const QString& text) = 0;
    // Draws both lists again, so that the marks follow the positions.
    virtual void repaintLists() = 0;
};

// Kinds, buttons, answers and beeps of MyDlg.
enum : int { kWarning = 0, kError = 1, kInformation = 2, kConfirmation = 3 };
enum : int { kButtonsYesNo = 3, kButtonOk = 4 };
enum : int { kAnswerYes = 6 };
enum : unsigned { kBeepDefault = 0, kBeepError = 16, kBeepInfo = 64 };

} // namespace tk::multiboot
