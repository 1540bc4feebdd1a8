// The window's progress bars: however often their value is set, they repaint only every few
// milliseconds, a timer brings the latest value on screen and the full bar is painted at once.
#include "program_folder.h"

#include "shell/program_start.h"
#include "shell/testing/scripted_people.h"
#include "shell/wait_form.h"

#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The value a bar had at each of its paints.
class PaintLog : public QObject {
public:
    explicit PaintLog(QProgressBar* bar) : m_bar(bar) { bar->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted.push_back(m_bar->value());
        return false;
    }
    std::vector<int> painted;

private:
    QProgressBar* m_bar;
};

using ProgressBarTest = StartedProgramTest;

TEST_F(ProgressBarTest, AHundredValuesCostAFewPaintsAndTheLastOneIsShown)
{
    form->show();
    form->WAITform->show();
    for (QProgressBar* bar : {form->WAITform->GA, form->PBar_percento, form->MB_PBar_percento}) {
        for (QWidget* w = bar; w && !w->isWindow(); w = w->parentWidget())
            w->show();
        ASSERT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
        bar->setValue(0);
        QTest::qWait(50);
        PaintLog log(bar);
        for (int v = 1; v <= 60; ++v)
            bar->setValue(v);
        EXPECT_LE(log.painted.size(), 3u) << bar->objectName().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !log.painted.empty() && log.painted.back() == 60; }, 5000))
            << bar->objectName().toStdString();
        const std::size_t before = log.painted.size();
        for (int v = 61; v <= 99; ++v)
            bar->setValue(v);
        bar->setValue(100);  // no event has run: the full bar is painted at once
        EXPECT_EQ(log.painted.back(), 100) << bar->objectName().toStdString();
        EXPECT_LE(log.painted.size() - before, 3u) << bar->objectName().toStdString();
    }
}

}  // namespace
