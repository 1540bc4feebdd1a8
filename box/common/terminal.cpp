#include "terminal.h"

#include <signal.h>

namespace box {

namespace {

const int kTerminalSignals[] = {SIGHUP, SIGINT, SIGPIPE};

}  // namespace

void outliveTerminal()
{
    for (int sig : kTerminalSignals)
        ::signal(sig, SIG_IGN);
}

void followTerminal()
{
    for (int sig : kTerminalSignals)
        ::signal(sig, SIG_DFL);
}

}  // namespace box
