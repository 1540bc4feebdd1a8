#pragma once
// The program with its multiboot page against a simulated receiver of the test's own, a
// scripted person in front of it.
#include "fakebox/fakebox.h"
#include "program_under_test.h"

#include "multiboot/multiboot_page.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tk::multiboot {

// Lets events run until done() holds or ms have passed.
inline bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done())
            return true;
        QThread::msleep(10);
    }
    return done();
}

class PageE2E : public ::testing::Test {
protected:
    void start(const FakeBox::Options& options)
    {
        box = FakeBox::up(options);
        folder = std::make_unique<ProgramFolder>(dir.path());
        program = std::make_unique<ProgramUnderTest>(*folder, box->address(), options.user, options.password);
        page = attachMultibootPage(form());
    }
    TForm1& form() const { return program->form(); }
    // What the person was asked or told through MyDlg, in order.
    QStringList messages() const
    {
        QStringList m;
        for (const Question& q : people.asked)
            m << q.message;
        return m;
    }

    QTemporaryDir dir;
    ScriptedPeople people;
    std::unique_ptr<FakeBox> box;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ProgramUnderTest> program;
    MultibootPage* page = nullptr;
};

} // namespace tk::multiboot
