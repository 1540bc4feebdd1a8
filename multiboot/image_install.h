#pragma once
// Installing a firmware image dropped on the multiboot page (or opened with its open button)
// as a new image folder on the USB stick or hard disk: the unpack tools and the image go to
// the device, the unpack script makes the folder while the page shows its steps and a partly
// simulated percentage, then the folder gets its start script, name file, patched start
// script and, when asked for, the running system's settings. A rescan ends it; on request the
// new image becomes the default and the box restarts.
//
// The wait for the unpack script ends on its end line or its error line; the script ending
// without either (the prompt coming back) or the connection dropping ends the install as
// failed, without a rescan.
#include "shell/step_rows.h"

#include <QString>

#include <functional>

class TForm1;
class QLabel;
using TImage = QLabel;

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

struct MultibootState;
class MultibootView;

class ImageInstall {
public:
    // `restore` takes an image backup dropped on the page.
    ImageInstall(TForm1& form, BoxConnection& connection, MultibootState& state, MultibootView& view,
                 std::function<void(const QString&)> restore);

    // The drop handler of the page: classifies the file and installs it, hands an image
    // backup to `restore`, or refuses it.
    void run(const QString& FileName);

private:
    void install(const QString& FileName);
    void finishFolder(const QString& image, const QString& name);
    void awaitUnpack(const QString& command);
    void requireNoImageNamed(const QString& dev, const QString& name);
    QString leftoversAfterFailure(const QString& dev);
    void showPercent(int percent);
    void placeTransferLabel();
    void closeBracket();

    TForm1& m_form;
    BoxConnection& m_conn;
    MultibootState& m_state;
    MultibootView& m_view;
    std::function<void(const QString&)> m_restore;
    StepRows m_rows;
};

} // namespace tk::multiboot
