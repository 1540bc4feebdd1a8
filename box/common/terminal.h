// What becomes of a flash program when the terminal it reports to goes away.
#pragma once

namespace box {

// From the first erase on the flash depends on the rest of the run: the program then outlives
// its terminal. A hang-up (SIGHUP), Ctrl-C (SIGINT) and a reader that has gone (SIGPIPE) are
// ignored, also by the rebooter it starts; a line that can no longer be written is dropped
// (toOutput and toError never look at the result). SIGTERM still ends the program.
void outliveTerminal();
// Gives the three signals their default effect again: for a pause in which nothing is written
// (re's wait for the go-on signal), where the PC program ends the program with Ctrl-C when
// it will not give the signal.
void followTerminal();

}  // namespace box
