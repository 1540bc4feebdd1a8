#include "connection/transfer_progress.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using tk::RunState;
using tk::TransferProgress;

namespace {

struct RecordingDisplay : tk::ProgressDisplay {
    bool multiboot = false;
    std::vector<int> waitBar, flashBar, mbBar;
    QStringList waitLabel, flashLabel, flashBytes, mbLabel, mbKbytes;
    // Raised by each setter, so 0 proves in one check that no display was touched.
    int writes = 0;

    void setWaitBar(int p) override { waitBar.push_back(p); ++writes; }
    void setWaitLabel(const QString& t) override { waitLabel << t; ++writes; }
    void setFlashBar(int p) override { flashBar.push_back(p); ++writes; }
    void setFlashLabel(const QString& t) override { flashLabel << t; ++writes; }
    void setFlashBytesLabel(const QString& t) override { flashBytes << t; ++writes; }
    void setMultibootBar(int p) override { mbBar.push_back(p); ++writes; }
    void setMultibootLabel(const QString& t) override { mbLabel << t; ++writes; }
    void setMultibootKbytesLabel(const QString& t) override { mbKbytes << t; ++writes; }
    bool multibootInFront() const override { return multiboot; }
};

struct Harness {
    RunState state;
    RecordingDisplay display;
    int noops = 0;
    int pumps = 0;
    // Declared last because it is built from the members above. The text lookup knows number 110
    // alone and gives an empty text for the rest; the two lambdas count into this object.
    TransferProgress progress{state, display, [](int n) { return n == 110 ? QString("bytes") : QString(); },
                              [this] { ++noops; }, [this] { ++pumps; }};
};

} // namespace

TEST(TransferPercent, SixtyFourBitArithmetic)
{
    struct Case {
        int32_t expected;
        int64_t moved;
        int percent;
    };
    // The result is rounded up: 1 of 1000 gives 1, and 1073741824 of 2147483647 is a little over
    // half and gives 51. So 0 means that nothing has moved, while 100 can show before the last
    // byte. Moved times 100 passes the 32-bit range in the large rows.
    const std::vector<Case> cases = {
        {1000, 0, 0},
        {1000, 1, 1},
        {1000, 999, 100},
        {1000, 1000, 100},
        {300 * 1024 * 1024, 150 * 1024 * 1024, 50},
        {300 * 1024 * 1024, 300 * 1024 * 1024 - 1, 100},
        {2147483647, 1, 1},
        {2147483647, 2147483646, 100},
        {2147483647, 1073741824, 51},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tk::transferPercent(c.expected, c.moved), c.percent) << c.expected << " " << c.moved;
}

TEST(TransferPercent, RisesWithoutJumpsOver300MB)
{
    const int32_t size = 300 * 1000 * 1000;
    int last = 0;
    for (int64_t moved = 0; moved <= size; moved += 32768) {
        int p = tk::transferPercent(size, moved);
        ASSERT_GE(p, last);
        // One step of 32768 bytes is about 0.01 percent of the size, so the value may rise by 1 at
        // most.
        ASSERT_LE(p - last, 1);
        last = p;
    }
    // The size is no multiple of 32768 and the loop stops at 299991040, so the full size is
    // checked here.
    EXPECT_EQ(tk::transferPercent(size, size), 100);
}

TEST(FormatGrouped, ThousandsWholeNumbersAndEmptyZero)
{
    struct Case {
        double value;
        const char* text;
    };
    // The value is rounded before it is grouped, with a half going up. A result of 0 gives an
    // empty text, so 0.4 is empty and 0.5 is "1".
    const std::vector<Case> cases = {
        {0.0, ""}, {0.4, ""}, {0.5, "1"}, {999.0, "999"}, {1000.0, "1.000"},
        {1234567.0, "1.234.567"}, {2047.5, "2.048"}, {100000.0, "100.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tk::formatGrouped(c.value, "."), QString(c.text)) << c.value;
}

TEST(TransferProgressWork, RoutesToTheDisplayOfTheOperation)
{
    {
        SCOPED_TRACE("multiboot page, plain transfer");
        Harness h;
        h.display.multiboot = true;
        h.state.ShowTransfer = true;
        h.state.ExpectedBytes = 4096;
        h.progress.IdFTP1Work(2048);
        // 2048 of 4096 bytes is 50 percent, and the amount is shown in Kb, as 2.
        EXPECT_EQ(h.display.mbBar, std::vector<int>{50});
        EXPECT_EQ(h.display.mbLabel, QStringList{"50 %"});
        EXPECT_EQ(h.display.mbKbytes, QStringList{"(" + tk::formatGrouped(2.0) + " Kb)"});
        EXPECT_GE(h.pumps, 1);
    }
    {
        SCOPED_TRACE("multiboot page, image tar");
        Harness h;
        h.display.multiboot = true;
        // TarPhase takes precedence over the multiboot page: the wait bar moves and the multiboot
        // bar does not.
        h.state.TarPhase = 2;
        h.state.ShowTransfer = true;
        h.state.ExpectedBytes = 1000;
        h.progress.IdFTP1Work(1);
        EXPECT_EQ(h.display.waitBar, std::vector<int>{1});
        EXPECT_TRUE(h.display.mbBar.empty());
    }
    {
        SCOPED_TRACE("flash backup");
        Harness h;
        // A running backup goes to the wait bar too, although the multiboot page is not in front.
        h.state.BackupState = 1;
        h.state.ShowTransfer = true;
        h.state.ExpectedBytes = 0x1C0000;
        h.progress.IdFTP1Work(0x1C0000);
        EXPECT_EQ(h.display.waitBar, std::vector<int>{100});
        EXPECT_TRUE(h.display.flashBar.empty());
    }
    {
        SCOPED_TRACE("image flash; start of transfer has an empty number");
        Harness h;
        h.state.ShowTransfer = true;
        h.state.ExpectedBytes = 1000;
        // With no other operation active the flash display is used, and its label carries the
        // verify errors in brackets.
        h.state.VerifyErrors = 2;
        h.progress.IdFTP1Work(0);
        EXPECT_EQ(h.display.flashBar, std::vector<int>{0});
        EXPECT_EQ(h.display.flashLabel, QStringList{"0% (2)"});
        // Zero is formatted as an empty text, so only the space and the unit are left in the
        // brackets.
        EXPECT_EQ(h.display.flashBytes, QStringList{"( bytes)"});
    }
}

// With ShowTransfer off the call returns without even pumping events, although a size is known.
TEST(TransferProgressWork, UnmonitoredTransferTouchesNothing)
{
    Harness h;
    h.state.ExpectedBytes = 1000;
    h.progress.IdFTP1Work(500);
    EXPECT_EQ(h.display.writes, 0);
    EXPECT_EQ(h.pumps, 0);
}

// ExpectedBytes is still 0, so no percentage can be worked out; the events are pumped once all the
// same.
TEST(TransferProgressWork, MonitoredWithoutSizeOnlyPumps)
{
    Harness h;
    h.state.ShowTransfer = true;
    h.progress.IdFTP1Work(500);
    EXPECT_EQ(h.display.writes, 0);
    EXPECT_EQ(h.pumps, 1);
}

TEST(TransferProgressPercento, BarStaysWithinItsRangeAndTheLabelShowsTheValue)
{
    Harness h;
    h.state.VerifyErrors = 3;
    h.progress.SetPercento(150);
    h.progress.SetPercento(-5);
    EXPECT_EQ(h.display.flashBar, (std::vector<int>{100, 0}));
    // Above 100 the label is held at 100 like the bar; below 0 the bar stops at 0 while the label
    // shows -5.
    EXPECT_EQ(h.display.flashLabel, (QStringList{"100% (3)", "-5% (3)"}));
    h.progress.MB_SetPercento(101);
    h.progress.MB_SetPercento(-1);
    EXPECT_EQ(h.display.mbBar, (std::vector<int>{100, 0}));
    EXPECT_EQ(h.display.mbLabel, (QStringList{"100 %", "-1 %"}));
    EXPECT_EQ(h.pumps, 4);
}

TEST(TransferProgressZip, RepeatedValueChangesTheBarOnce)
{
    Harness h;
    // A value outside the percent range, so the first real one counts as a change.
    h.state.LastZipProgress = -1;
    for (int i = 0; i < 10; ++i)
        h.progress.Zip1Progress(42);
    EXPECT_EQ(h.display.waitBar, std::vector<int>{42});
    // Ten equal values count as one tick and one pump, because repeats are dropped before either.
    EXPECT_EQ(h.state.KeepAliveTicks, 1);
    EXPECT_EQ(h.pumps, 1);
    for (int16_t p = 43; p < 53; ++p)
        h.progress.Zip1Progress(p);
    // The values 43 to 52 add ten ticks to the one from 42, and the eleventh sends the NOOP.
    EXPECT_EQ(h.noops, 1);
}
