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

int FormConnectionHost::MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep)
{
    return form_.MyDlg(msg, kind, buttons, helpCtx, beep);
}
QString FormConnectionHost::GetStr(int n) const { return form_.GetStr(n); }
bool FormConnectionHost::TEMP_DIR(bool create) { return form_.TEMP_DIR(create); }
QString FormConnectionHost::TempDir() const { return form_.TempDir; }
void FormConnectionHost::Enable_All_Panels(bool enable) { form_.Enable_All_Panels(enable); }
void FormConnectionHost::TkDebug(const QString& msg) { form_.TkDebug(msg); }
QString FormConnectionHost::boxAddress() const { return form_.IP->text(); }
QString FormConnectionHost::loginName() const { return form_.Login->text(); }
QString FormConnectionHost::password() const { return form_.Password->text(); }
void FormConnectionHost::setWaitBar(int percent) { form_.WAITform->GA->setValue(percent); }
void FormConnectionHost::setWaitLabel(const QString& text) { form_.WAITform->LBL1->setText(text); }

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
    for (const QString& name : locale.entryList(QDir::Files))
        QFile::copy(locale.filePath(name), programDir_ + QStringLiteral("/Locale/") + name);
    if (values.user.isEmpty())
        values.user = QStringLiteral("root");
    QFile ini(programDir_ + u'/' + QLatin1String(kSettingsFileName));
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
    options.keyFile = programDir_ + QStringLiteral("/key");
    options.systemTemp = programDir_;
    form_ = startProgram(options);
    host_ = std::make_unique<FormConnectionHost>(*form_);
    connection_ = std::make_unique<BoxConnection>(*host_);
    page_ = new settings::SettingsPage(*form_, *connection_);
    QCoreApplication::processEvents();
}

SettingsProgram::~SettingsProgram()
{
    if (form_) {
        form_->FormCloseQuery();
        page_ = nullptr;
        connection_.reset();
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
