#include "program.h"

#include "flash/flash_page.h"
#include "multiboot/multiboot_page.h"
#include "settings/settings_page.h"
#include "help/help_and_links.h"
#include "shell/program_start.h"
#include "restart/box_restart.h"
#include "shell/session/box_session.h"
#include "terminal/attach_terminal.h"

#include "core/people.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>

namespace tk {

int runProgram(const TForm1::Options& options, const std::function<void(TForm1&)>& prepare)
{
    auto form = startProgram(options);
    // A start that has already ended the program gives 0 here, before anything is attached.
    if (form->Terminated)
        return 0;
    attachBoxSession(*form);
    attachBoxRestart(*form);
    attachHelpAndLinks(*form);
    attachTerminalWindow(*form);
    attachFlashPage(*form);
    multiboot::attachMultibootPage(*form);
    settings::attachSettingsPage(*form);
    if (prepare)
        prepare(*form);
    return QApplication::exec();
}

int checkStart()
{
    setDefaultPeople(nullptr);
    TForm1 form(TForm1::Options{});
    form.show(); // reads the settings file and the language texts
    if (form.Terminated)
        return 1;
    std::printf("own files: %s\nlanguage: %s\n", qPrintable(form.ProgramDir),
                qPrintable(form.LinguaComboBox->currentText()));
    return 0;
}

} // namespace tk
