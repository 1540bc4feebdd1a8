// Tunerkeeper: backs up, restores and flashes the flash of a satellite receiver, runs its
// multiboot system and moves its settings. `tunerkeeper --check-start` checks that it finds
// its own files and ends (see checkStart).
#include "program.h"
#include "resources/box/box_resources.h"
#include "shell/tk_application.h"

int main(int argc, char** argv)
{
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    tkInitBoxResources();
    if (QCoreApplication::arguments().contains(QStringLiteral("--check-start")))
        return tk::checkStart();
    return tk::runProgram({});
}
