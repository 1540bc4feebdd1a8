/*
 * Sets up and runs the program in one folder. prepare() lays out the language files and a settings
 * file, start() opens the main window on them and attaches the settings page, and the destructor
 * closes the form. When the caller names the folder, only start() runs, so it must have been
 * prepared before, and it stays for a later run.
 */
#include "program_fixture.h"

#include "shell/program_start.h"
#include "shell/wait_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace tk::testing {

QString builtLocaleFolder()
{
    return QStringLiteral(TK_BUILT_LOCALE_DIR);
}

SettingsProgram::SettingsProgram(SettingsValues values) : ownFolder_(std::make_unique<QTemporaryDir>())
{
    programDir_ = ownFolder_->path();
    prepare(programDir_, std::move(values));
    start();
}

void SettingsProgram::prepare(const QString& programDir_, SettingsValues values)
{
    QDir().mkpath(programDir_ + QStringLiteral("/Locale"));
    const QDir locale(builtLocaleFolder());
    // QFile::copy does not overwrite, so language files already in the folder stay as they are.
    for (const QString& name : locale.entryList(QDir::Files))
        QFile::copy(locale.filePath(name), programDir_ + QStringLiteral("/Locale/") + name);
    if (values.user.isEmpty())
        values.user = QStringLiteral("root");
    QFile ini(programDir_ + u'/' + QLatin1String(kSettingsFileName));
    // The password is written as plain text; the reader takes a line without the vault's prefix as
    // it stands.
    if (ini.open(QIODevice::WriteOnly))
        ini.write(writeSettingsFile(values, values.password));
    ini.close();
}

SettingsProgram::SettingsProgram(const QString& programDir) : programDir_(programDir)
{
    start();
}

void SettingsProgram::start()
{
    TForm1::Options options;
    options.programDir = programDir_;
    options.configDir = programDir_;
    options.dataDir = userDataDir();
    options.keyFile = programDir_ + QStringLiteral("/key");
    options.systemTemp = programDir_;
    form_ = startProgram(options);
    page_ = settings::attachSettingsPage(*form_);
    // Lets events queued during the start run before a test looks at the window.
    QCoreApplication::processEvents();
}

SettingsProgram::~SettingsProgram()
{
    if (form_) {
        // The close query needs the form still whole, so it comes first. page_ is a plain pointer
        // and is cleared before the form goes; ownFolder_ removes its directory only after this
        // body.
        form_->FormCloseQuery();
        page_ = nullptr;
        form_.reset();
    }
}

QStringList SettingsProgram::messages() const
{
    QStringList out;
    for (const Question& q : people.asked)
        out << q.message;
    return out;
}

} // namespace tk::testing
