#include "program_under_test.h"

#include "flash/flash_page.h"
#include "shell/program_start.h"
#include "shell/wait_form.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <stdexcept>

// The main window in the role the box connection expects of it.
class ProgramUnderTest::Host : public tk::ConnectionHost {
public:
    explicit Host(TForm1& form) : f(form) {}

    int MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep) override
    {
        return f.MyDlg(msg, kind, buttons, helpCtx, beep);
    }
    QString GetStr(int n) const override { return f.GetStr(n); }
    bool TEMP_DIR(bool create) override { return f.TEMP_DIR(create); }
    QString TempDir() const override { return f.TempDir; }
    void Enable_All_Panels(bool enable) override { f.Enable_All_Panels(enable); }
    void TkDebug(const QString& msg) override { f.TkDebug(msg); }
    QString boxAddress() const override { return f.IP->text(); }
    QString loginName() const override { return f.Login->text(); }
    QString password() const override { return f.Password->text(); }
    bool closeRequested() const override { return false; }

    void setWaitBar(int percent) override { f.WAITform->GA->setValue(percent); }
    void setWaitLabel(const QString& text) override { f.WAITform->LBL1->setText(text); }
    void setFlashBar(int percent) override { f.PBar_percento->setValue(percent); }
    void setFlashLabel(const QString& text) override { f.Lab_percento->setText(text); }
    void setFlashBytesLabel(const QString& text) override { f.LBL_step_2B->setText(text); }
    void setMultibootBar(int percent) override { f.MB_PBar_percento->setValue(percent); }
    void setMultibootLabel(const QString& text) override { f.MB_LB_percento->setText(text); }
    void setMultibootKbytesLabel(const QString& text) override { f.LBL_MB_transf->setText(text); }
    bool multibootInFront() const override { return f.SB_Multiboot->isChecked(); }

private:
    TForm1& f;
};

namespace {

void writeNew(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    if (file.exists())
        return;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + name.toStdString());
}

} // namespace

ProgramFolder::ProgramFolder(const QString& path) : m_path(path)
{
    QDir(path).mkpath(QStringLiteral("Locale"));
    QDir(path).mkpath(QStringLiteral("systemp"));
    QByteArray texts;
    for (int i = 0; i < 238; ++i)
        texts += QStringLiteral("T-%1\r\n").arg(i).toLatin1();
    writeNew(path + QStringLiteral("/Locale/Test.locale.tkboot.txt"), texts);
    writeNew(path + QStringLiteral("/tunerkeeper.ini"),
             "#\r\n#\r\n\r\n4.5b dishmend\r\n0\r\nroot\r\n\r\n127.0.0.1\r\n\r\n\r\n\r\n\r\n0\r\n\r\n## EOF\r\n");
}

TForm1::Options ProgramFolder::options() const
{
    TForm1::Options o;
    o.programDir = m_path;
    o.systemTemp = tempRoot();
    o.keyFile = m_path + QStringLiteral("/config/password.key");
    return o;
}

ProgramUnderTest::ProgramUnderTest(const ProgramFolder& folder, const std::string& boxAddress,
                                   const std::string& user, const std::string& password)
    : m_form(tk::startProgram(folder.options()))
{
    m_host = std::make_unique<Host>(*m_form);
    m_connection = std::make_unique<tk::BoxConnection>(*m_host);
    tk::attachFlashPage(*m_form, *m_connection);
    setBoxAddress(boxAddress);
    m_form->Login->setText(QString::fromStdString(user));
    m_form->Password->setText(QString::fromStdString(password));
}

ProgramUnderTest::~ProgramUnderTest()
{
    m_form->close();
    // The page is a child of the form and uses the connection: the form goes first.
    m_form.reset();
}

void ProgramUnderTest::setBoxAddress(const std::string& address)
{
    m_form->IP->setText(QString::fromStdString(address));
}

void ProgramUnderTest::pressBackup()
{
    m_form->SB_flashBackup->click();
}
