#pragma once
// The program: its main window with every page attached, until the window closes. Shared by
// the program and by the build that carries the box programs for the simulated receiver.
#include "shell/main_form.h"

#include <functional>

namespace tk {

// Starts the window and runs the event loop; `prepare` runs once the window is up and its
// pages are attached, before the loop. Returns the program's exit code.
int runProgram(const TForm1::Options& options, const std::function<void(TForm1&)>& prepare = {});

// `tunerkeeper --check-start`: the start as far as the language texts, with no dialog (what
// would be asked or told goes to standard error). Prints the folder of the program's own files
// and the language loaded, then ends: 0 when the start found its language texts, else 1.
int checkStart();

} // namespace tk
