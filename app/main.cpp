// Tunerkeeper: backs up, restores and flashes the flash of a satellite receiver, runs its
// multiboot system and moves its settings.
#include "program.h"
#include "resources/box/box_resources.h"
#include "shell/tk_application.h"

int main(int argc, char** argv)
{
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    tkInitBoxResources();
    return tk::runProgram({});
}
