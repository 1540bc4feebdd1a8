#include "simulated_box.h"

#include "program.h"
#include "resources/box/box_resources.h"
#include "connection/box_address.h"
#include "core/program_folders.h"
#include "core/settings_file.h"
#include "shell/tk_application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <cstdio>

namespace tk {

std::optional<SimulatedBoxRun> SimulatedBoxRun::fromArguments(const QStringList& arguments, const QString& password,
                                                               QString* why)
{
    SimulatedBoxRun run;
    run.m_password = password;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments[i];
        const QString& value = arguments[i + 1];
        if (name == QLatin1String("--box"))
            run.m_address = value;
        else if (name == QLatin1String("--user"))
            run.m_user = value;
    }
    if (run.m_address.isEmpty() || !isPlainBoxAddress(run.m_address)) {
        if (why)
            *why = QStringLiteral("usage: [TK_SIMULATED_BOX_PASSWORD=PASSWORD] tunerkeeper-simulated --box ADDRESS [--user NAME]");
        return std::nullopt;
    }
    run.m_folder = std::make_shared<QTemporaryDir>();
    if (!run.m_folder->isValid()) {
        if (why)
            *why = QStringLiteral("cannot make a folder for the run: ") + run.m_folder->errorString();
        return std::nullopt;
    }
    return run;
}

int runAgainstSimulatedBox(int argc, char** argv, const std::function<void(TForm1&)>& prepare)
{
    const QString password = qEnvironmentVariable(SimulatedBoxPasswordVariable);
    qunsetenv(SimulatedBoxPasswordVariable);
    TkApplication app(argc, argv);
    setUpApplication(app);
    QString why;
    const auto run = SimulatedBoxRun::fromArguments(QCoreApplication::arguments(), password, &why);
    if (!run) {
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        return 2;
    }
    tkInitBoxResources();
    return runProgram(run->options(), [&](TForm1& form) {
        run->fillIn(form);
        if (prepare)
            prepare(form);
    });
}

TForm1::Options SimulatedBoxRun::options() const
{
    TForm1::Options o;
    o.configDir = m_folder->filePath(QStringLiteral("config"));
    o.dataDir = m_folder->filePath(QStringLiteral("data"));
    o.keyFile = o.configDir + QStringLiteral("/password.key");
    // QFile::copy makes no folders, so the target folder must exist first.
    QDir().mkpath(o.configDir);
    const QString name = QLatin1String(kSettingsFileName);
    QFile::copy(defaultConfigFolder() + u'/' + name, o.configDir + u'/' + name);
    return o;
}

void SimulatedBoxRun::fillIn(TForm1& form) const
{
    form.IP->setText(m_address);
    // Without --user the form keeps its login, while the password is replaced even by an empty
    // one.
    if (!m_user.isEmpty())
        form.Login->setText(m_user);
    form.Password->setText(m_password);
}

} // namespace tk
