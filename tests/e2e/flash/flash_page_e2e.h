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

    QTemporaryDir work;
    tk::ScriptedPeople people;
    std::unique_ptr<tk::FakeBox> box;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ProgramUnderTest> program;
};
