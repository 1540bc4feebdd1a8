// The marker lines through which the box programs report to the PC program. Each line is
// built whole and handed to the kernel with one write, so standard output (progress, end,
// verify, finish, reboot) and standard error (fatal and erase-failure lines) reach the
// telnet terminal in the order they were printed.
#pragma once

#include "text.h"

namespace box {

// "--- TAG  42 %" and, in a phase with read-back, "--- TAG  42 % - OK".
Text progressLine(const char* tag, int32_t percent, bool verified = false);
// "--- TAG END".
Text endLine(const char* tag);
// "*** TAG  42 % - VERIFY ERROR!" (standard output, not fatal).
Text verifyErrorLine(const char* tag, int32_t percent);
// An empty line, then "*** " + text; used for fatal and erase-failure lines alike.
Text errorLine(const char* text);
// "--- Wr 100 % - FINISHED OK!" and "--- RecW END - FINISHED OK!".
Text finishLineWithPercent(const char* tag, int32_t percent);
Text finishLineAfterEnd(const char* tag);
// An empty line, "--- REBOOT ---", an empty line.
Text rebootLine();

// Writes the line to standard output or standard error at once.
void toOutput(const Text& line);
void toError(const Text& line);

// A fatal error line on standard error; the caller then ends with status 1.
void fatal(const char* text);

}  // namespace box
