#pragma once
// A program folder for one test: language files with recognisable texts, an optional
// settings file, and a private temporary and configuration area.
#include "shell/main_form.h"
#include "shell/program_start.h"
#include "shell/testing/scripted_people.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

class QWidget;

class ProgramFolder {
public:
    // One language file per name; text n of language "Xyz" reads "Xyz-n".
    explicit ProgramFolder(const QStringList& languages = {QStringLiteral("Aaa"), QStringLiteral("Bbb")});

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    void writeSettings(const QByteArray& bytes) const;
    QByteArray readSettings() const;
    TForm1::Options options() const;

private:
    QTemporaryDir dir_;
};

// A settings file of this version with the given lines 5 to 13 and after.
QByteArray settingsFile(const QList<QByteArray>& linesFrom5);

// Runs `step` on the first visible top-level widget of type W as soon as one appears
// (polled while a modal loop runs); gives up after a few seconds.
void whenShown(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& step);

// A test with the program started from a folder whose settings name a box, its people scripted.
class StartedProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.writeSettings(settingsFile({"0", "root", "pw", "box", "", "", "", "", "0"}));
        form = tk::startProgram(folder.options());
        ASSERT_FALSE(form->Terminated);
    }
    tk::ScriptedPeople people;
    ProgramFolder folder;
    std::unique_ptr<TForm1> form;
};
