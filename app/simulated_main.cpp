// Tunerkeeper with the box programs built for this machine, to try against the simulated
// receiver (scripts/run --simulated-box starts the box and this program).
#include "program.h"
#include "resources/box/box_resources.h"
#include "shell/tk_application.h"
#include "simulated_box.h"

int main(int argc, char** argv)
{
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    const auto run = tk::SimulatedBoxRun::fromCommandLine();
    if (!run)
        return 2;
    tkInitBoxResources();
    return tk::runProgram(run->options(), [&](TForm1& form) { run->fillIn(form); });
}
