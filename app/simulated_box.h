#pragma once
// A run of the program against the simulated receiver on this machine (scripts/run
// --simulated-box): the box's address and user come from the command line, its password from
// the environment (a command line is shown to every local user)
//   TK_SIMULATED_BOX_PASSWORD=quilpane tunerkeeper-simulated --box 127.0.0.2 --user root
// and are filled in for this run only. The run keeps its settings file and received settings
// in a folder of its own, removed at its end: the user's settings file is read (for the
// language) but never changed, and the user's last received settings stay as they were.
#include "shell/main_form.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace tk {

class SimulatedBoxRun {
public:
    // The run the arguments ask for, with the box's password; nullopt with the reason when
    // they do not name a box.
    static std::optional<SimulatedBoxRun> fromArguments(const QStringList& arguments, const QString& password,
                                                        QString* why);

    // The window's folders: the run's own, with a copy of the user's settings file.
    TForm1::Options options() const;
    // The box's address, user and password in the configuration page's edits.
    void fillIn(TForm1& form) const;

    QString address() const { return m_address; }
    QString folder() const { return m_folder->path(); }

private:
    SimulatedBoxRun() = default;

    QString m_address, m_user, m_password;
    std::shared_ptr<QTemporaryDir> m_folder;
};

// The environment variable that carries the box's password; the program takes it out of its
// environment at start, so nothing it starts inherits it.
inline constexpr char SimulatedBoxPasswordVariable[] = "TK_SIMULATED_BOX_PASSWORD";

// The whole program against the box its command line names (the box programs must be the
// host build's); `prepare` runs once the window is up with the box's login filled in.
// Returns the exit code: 2 when the command line names no box.
int runAgainstSimulatedBox(int argc, char** argv, const std::function<void(TForm1&)>& prepare = {});

} // namespace tk
