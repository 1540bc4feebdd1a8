// Tunerkeeper with the box programs built for this machine, to try against the simulated
// receiver (scripts/run --simulated-box starts the box and this program).
#include "simulated_box.h"

int main(int argc, char** argv) { return tk::runAgainstSimulatedBox(argc, argv); }
