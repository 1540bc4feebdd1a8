// Tunerkeeper: backs up, restores and flashes the flash of a satellite receiver, runs its
// multiboot system and moves its settings. `tunerkeeper --check-start` checks that it finds
// its own files and ends (see checkStart).
#include "program.h"
#include "resources/box/box_resources.h"
#include "shell/tk_application.h"

#include <cstring>

int main(int argc, char** argv)
{
    bool check = false;
    for (int i = 1; i < argc; ++i)
        check = check || std::strcmp(argv[i], "--check-start") == 0;
    // The check shows no window: it runs where there is no display too.
    if (check)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    tkInitBoxResources();
    if (check)
        return tk::checkStart();
    return tk::runProgram({});
}
