#include "shell/program_start.h"

#include "shell/debug_window.h"
#include "shell/device_form.h"
#include "shell/simple_wait_form.h"
#include "shell/start_form.h"
#include "shell/wait_form.h"

namespace tk {

std::unique_ptr<TForm1> startProgram(TForm1::Options options)
{
    auto form = std::make_unique<TForm1>(std::move(options));
    form->show();
    if (form->Terminated && form->TempDir.isEmpty())
        return form; // no temporary folder: nothing else is read or made
    form->StartForm = new TStartForm(form.get());
    if (!form->Terminated)
        form->StartForm->FormCreate();
    form->DebugWindow = new TDebugWindow(form.get());
    form->WAITform = new TWAITform(form.get());
    form->SimpleWaitForm = new TSimpleWaitForm(form.get());
    // The terminal window needs the box session; attachTerminalWindow (terminal/) makes it.
    form->DeviceForm = new TDeviceForm(form.get());
    return form;
}

} // namespace tk
