#pragma once
// The start of every benchmark against the simulated receiver and the figures they print.
#include "shell/tk_application.h"

#include <QElapsedTimer>

#include <vector>

namespace benchsupport {

// The program's application object, offscreen and set up with the box programs, and the run
// count from the first command-line argument.
class BenchStart {
public:
    BenchStart(int& argc, char** argv, int defaultRuns);

    // True, after saying so, when the simulated receiver cannot run here (the benchmark then
    // ends with 0). `what` names the benchmark in that line.
    bool skipped(const char* what) const;

    const int runs;

private:
    bool m_offscreen;

public:
    tk::TkApplication app;
};

double median(std::vector<double> values);
double msSince(const QElapsedTimer& clock);

} // namespace benchsupport
