/*
 * Creates the folder the program runs in and starts the program there, ready to talk to a given
 * box. ProgramFolder writes the language and settings files and turns its path into start options;
 * ProgramUnderTest starts the main window with them, attaches the box session and then the flash
 * page, and fills in address and login. Files already in the folder are kept, so a second start
 * there finds the settings saved when the first window closed.
 */
#include "program_under_test.h"

#include "flash/flash_page.h"
#include "shell/program_start.h"
#include "shell/session/box_session.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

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
    // One line for each text from 0 to 237, so a message showing T-26 names the index it came
    // from.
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
    o.configDir = m_path;
    o.dataDir = m_path;
    o.systemTemp = tempRoot();
    o.keyFile = m_path + QStringLiteral("/config/password.key");
    return o;
}

ProgramUnderTest::ProgramUnderTest(const ProgramFolder& folder, const std::string& boxAddress,
                                   const std::string& user, const std::string& password)
    : m_form(tk::startProgram(folder.options()))
{
    // As the program's start does it.
    m_connection = &tk::attachBoxSession(*m_form).connection();
    tk::attachFlashPage(*m_form);
    setBoxAddress(boxAddress);
    m_form->Login->setText(QString::fromStdString(user));
    m_form->Password->setText(QString::fromStdString(password));
}

ProgramUnderTest::~ProgramUnderTest()
{
    m_form->close();
}

void ProgramUnderTest::setBoxAddress(const std::string& address)
{
    m_form->IP->setText(QString::fromStdString(address));
}

void ProgramUnderTest::pressBackup()
{
    m_form->SB_flashBackup->click();
}
