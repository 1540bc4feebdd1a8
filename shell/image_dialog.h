#pragma once
// The open dialog behind the open buttons of the flash and multiboot pages.
#include <QString>

class TForm1;

namespace tk {

// An image or backup file chosen by the person, starting in the form's LastImageDir, which
// then follows the choice; empty when the dialog was cancelled.
QString chooseImageFile(TForm1& form);

} // namespace tk
