/*
 * Sets up the offscreen application and run count for a benchmark, tells whether the simulated
 * receiver can run, and turns clock readings into milliseconds and medians.
 */
#include "bench_support.h"

#include "box_resources.h"
#include "fakebox/fakebox.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchsupport {

// Initialisation follows the declaration order in the class: the platform variable must be set
// before `app` is constructed.
BenchStart::BenchStart(int& argc, char** argv, int defaultRuns)
    : runs(argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRuns),
      m_offscreen(qputenv("QT_QPA_PLATFORM", "offscreen")), app(argc, argv)
{
    tk::setUpApplication(app);
    tkInitBoxResources();
}

bool BenchStart::skipped(const char* what) const
{
    const std::string why = tk::FakeBox::unavailableReason();
    if (!why.empty())
        std::printf("%s benchmark skipped: %s\n", what, why.c_str());
    return !why.empty();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The upper middle for even counts; `values` must not be empty.
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace benchsupport
