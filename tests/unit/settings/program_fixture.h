#pragma once
// The program as the settings tests drive it: a program folder of its own with the language
// files and a current settings file, the main window started offscreen, the box connection
// and the settings page attached, and a scripted answerer for every question and choice.
#include "settings/settings_page.h"
#include "shell/main_form.h"
#include "core/settings_file.h"
#include "shell/testing/scripted_people.h"

#include <QTemporaryDir>

#include <memory>

namespace tk::testing {

class SettingsProgram {
public:
    // A program folder made for this run; `values` go into its settings file.
    explicit SettingsProgram(SettingsValues values = {});
    // Starts in a program folder made by prepare(), again after a restart.
    explicit SettingsProgram(const QString& programDir);
    static void prepare(const QString& programDir, SettingsValues values = {});
    ~SettingsProgram();

    QString programDir() const { return programDir_; }
    // The user's data folder (made by the first receive) and the last receive in it.
    QString userDataDir() const { return programDir_ + QStringLiteral("/user data"); }
    QString lastSettingsDir() const { return userDataDir() + QStringLiteral("/My Last Settings"); }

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
    settings::SettingsPage* page_ = nullptr;
};

// Where the build put the language files.
QString builtLocaleFolder();

} // namespace tk::testing
