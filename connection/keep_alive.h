#pragma once
// Keep-alive of the FTP connection during long box work: every eleventh
// progress event sends one NOOP.

#include "run_state.h"

namespace tk {

template <typename SendNoop>
void keepAliveTick(RunState& state, SendNoop&& sendNoop)
{
    ++state.KeepAliveTicks;
    if (state.KeepAliveTicks > 10) {
        sendNoop();
        state.KeepAliveTicks = 0;
    }
}

} // namespace tk
