#pragma once
// The terminal window joined to the main window: created once, opened by the configuration
// page's terminal button in "/", and by anyone else in a folder of their choice.
#include <QString>

class TForm1;
class TTelnetForm;

namespace tk {

// Creates the terminal window for the form's box session and connects SBrivarIrovoz.
TTelnetForm& attachTerminalWindow(TForm1& form);
// The form's terminal window, or nullptr before attachTerminalWindow.
TTelnetForm* telnetFormOf(TForm1& form);
// Opens the terminal on the box of the form's address edit, starting in startDir (an
// absolute folder on the box); when it is open already it comes to the front.
void openTerminal(TForm1& form, const QString& startDir);

} // namespace tk
