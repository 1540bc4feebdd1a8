#pragma once
// The program as a person starts it: its folder with a language file and a settings file, the
// main window with its small windows, its box session and the flash page. Tests put a
// scripted answerer in place of the person.
#include "connection/box_connection.h"
#include "shell/main_form.h"
#include "shell/testing/scripted_people.h"

#include <QString>
#include <memory>

class ProgramFolder {
public:
    // A language whose text n reads "T-n", and a settings file of this version.
    explicit ProgramFolder(const QString& path);
    TForm1::Options options() const;
    QString path() const { return m_path; }
    QString tempRoot() const { return m_path + QStringLiteral("/systemp"); }

private:
    QString m_path;
};

class ProgramUnderTest {
public:
    ProgramUnderTest(const ProgramFolder& folder, const std::string& boxAddress,
                     const std::string& user, const std::string& password);
    ~ProgramUnderTest();  // closes the window as the user does, which saves the settings

    TForm1& form() { return *m_form; }
    tk::BoxConnection& connection() { return *m_connection; }
    void setBoxAddress(const std::string& address);
    void pressBackup();

private:
    std::unique_ptr<TForm1> m_form;
    tk::BoxConnection* m_connection;  // owned by the form
};
