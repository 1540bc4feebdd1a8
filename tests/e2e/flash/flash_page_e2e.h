#pragma once
// The fixture of the flash page's end-to-end tests: a simulated receiver, the program as a
// person starts it, and a scripted person in front of it.
#include "fakebox/fakebox.h"
#include "flash_files.h"
#include "program_under_test.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class FlashPageE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        TK_REQUIRE_FAKEBOX();
        ASSERT_TRUE(work.isValid());
        box = tk::FakeBox::up(boxOptions());
        folder = std::make_unique<ProgramFolder>(work.filePath(QStringLiteral("program")));
        program = std::make_unique<ProgramUnderTest>(*folder, box->address(), box->options().user,
                                                     box->options().password);
        people.onAsk = [this](const tk::Question& question) { noteRestartRequest(question); };
    }

    // Called for every question; a test that sets its own onAsk calls it too.
    void noteRestartRequest(const tk::Question& question)
    {
        if (question.kind == tk::Question::Information)
            restartAskedForAtMessage = frontPanelLog().contains("request 2");
    }

    // Every request the box's front panel has had, one line each.
    QByteArray frontPanelLog() const
    {
        return fileBytes(QString::fromStdString(box->path("/dev/dbox/fp0.log").string()));
    }

    // Set-up done and nothing skipped or failed in it.
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    virtual tk::FakeBox::Options boxOptions() { return {}; }

    // A person who has not been asked anything yet drops `path` onto the flash page and
    // answers Yes.
    void dropAndConfirm(const QString& path)
    {
        people.asked.clear();
        people.told.clear();
        people.answers = {tk::Question::ResultYes};
        dropOnFlashPage(form(), {path});
    }
    TForm1& form() { return program->form(); }
    QString text(int n) { return form().GetStr(n); }
    // The box's flash partition /dev/mtd/N as it stands.
    QByteArray partition(int n)
    {
        return fileBytes(QString::fromStdString(box->path("/dev/mtd/" + std::to_string(n)).string()));
    }
    // What a restore that ended well says (no verify errors).
    QString restoredMessage() { return text(204) + QStringLiteral("\r\r") + text(213) + '\r' + text(214); }

    QTemporaryDir work;
    tk::ScriptedPeople people;
    // At the last message of information: the front panel had been asked to restart the box.
    bool restartAskedForAtMessage = false;
    std::unique_ptr<tk::FakeBox> box;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ProgramUnderTest> program;
};
