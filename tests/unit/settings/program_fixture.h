#pragma once
// The program as the settings tests drive it: a program folder of its own with the language
// files and a current settings file, the main window started offscreen, the box connection
// and the settings page attached, and a scripted answerer for every question and choice.
#include "settings/settings_page.h"
#include "shell/connection/box_connection.h"
#include "shell/main_form.h"
#include "shell/settings_file.h"
#include "shell/testing/scripted_people.h"

#include <QTemporaryDir>

#include <memory>

namespace tk::testing {

// The connection's view of the main window, as the program's own wiring gives it.
class FormConnectionHost : public ConnectionHost {
public:
    explicit FormConnectionHost(TForm1& form) : form_(form) {}

    int MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep) override;
    QString GetStr(int n) const override;
    bool TEMP_DIR(bool create) override;
    QString TempDir() const override;
    void Enable_All_Panels(bool enable) override;
    void TkDebug(const QString& msg) override;
    QString boxAddress() const override;
    QString loginName() const override;
    QString password() const override;
    bool closeRequested() const override { return false; }
    void setWaitBar(int percent) override;
    void setWaitLabel(const QString& text) override;
    void setFlashBar(int) override {}
    void setFlashLabel(const QString&) override {}
    void setFlashBytesLabel(const QString&) override {}
    void setMultibootBar(int) override {}
    void setMultibootLabel(const QString&) override {}
    void setMultibootKbytesLabel(const QString&) override {}
    bool multibootInFront() const override { return false; }

private:
    TForm1& form_;
};

class SettingsProgram {
public:
    // A program folder made for this run; `values` go into its settings file.
    explicit SettingsProgram(SettingsValues values = {});
    // Starts in a program folder made by prepare(), again after a restart.
    explicit SettingsProgram(const QString& programDir);
    static void prepare(const QString& programDir, SettingsValues values = {});
    ~SettingsProgram();

    QString programDir() const { return programDir_; }
    QString lastSettingsDir() const { return programDir_ + QStringLiteral("/My Last Settings"); }

    TForm1& form() { return *form_; }
    settings::SettingsPage& page() { return *page_; }
    ScriptedPeople people;

    // Messages asked so far, in order.
    QStringList messages() const;

private:
    void start();

    std::unique_ptr<QTemporaryDir> ownFolder_;
    QString programDir_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<FormConnectionHost> host_;
    std::unique_ptr<BoxConnection> connection_;
    settings::SettingsPage* page_ = nullptr;
};

// Where the build put the language files.
QString builtLocaleFolder();

} // namespace tk::testing
