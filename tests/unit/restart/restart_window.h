#pragma once
// A main window for the restart tests: its own program folder, numbered stand-in texts
// ("text<n>"), the connection edits set for `address`, the box session and the restart
// buttons attached.
#include "shell/main_form.h"
#include "restart/box_restart.h"
#include "shell/session/box_session.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

namespace tk::testing {

struct RestartWindow {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    BoxSession* session = nullptr;
    BoxRestart* restart = nullptr;

    explicit RestartWindow(const QString& address)
    {
        TForm1::Options options;
        options.programDir = dir.path();
        options.configDir = dir.path();
        options.dataDir = dir.path();
        options.systemTemp = dir.path();
        options.keyFile = dir.filePath("key");
        form = std::make_unique<TForm1>(options);
        form->TempDir = dir.filePath("tktmp");
        for (int i = 0; i < kTextCount; ++i)
            form->LocaleTexts[size_t(i)] = QString("text%1").arg(i);
        form->IP->setText(address);
        form->Login->setText("root");
        form->Password->setText("quilpane");
        session = &attachBoxSession(*form);
        restart = &attachBoxRestart(*form);
    }
};

} // namespace tk::testing
