#pragma once
// The program's start: the main window first (its start sequence runs as it shows), then
// the other windows in their fixed order; the start window may ask for the language on
// the way. The message loop runs afterwards unless the start decided the program ends.
#include "shell/main_form.h"

#include <memory>

namespace tk {

std::unique_ptr<TForm1> startProgram(TForm1::Options options = {});

} // namespace tk
