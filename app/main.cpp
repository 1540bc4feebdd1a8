// Tunerkeeper: backs up, restores and flashes the flash of a satellite receiver, runs its
// multiboot system and moves its settings.
#include "flash/flash_page.h"
#include "multiboot/multiboot_page.h"
#include "resources/box/box_resources.h"
#include "settings/settings_page.h"
#include "shell/help/help_and_links.h"
#include "shell/program_start.h"
#include "shell/restart/box_restart.h"
#include "shell/session/box_session.h"
#include "shell/terminal/attach_terminal.h"
#include "shell/tk_application.h"

int main(int argc, char** argv)
{
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    tkInitBoxResources();
    auto form = tk::startProgram();
    if (form->Terminated)
        return 0;
    tk::attachBoxSession(*form);
    tk::attachBoxRestart(*form);
    tk::attachHelpAndLinks(*form);
    tk::attachTerminalWindow(*form);
    tk::attachFlashPage(*form);
    tk::multiboot::attachMultibootPage(*form);
    tk::settings::attachSettingsPage(*form);
    return app.exec();
}
