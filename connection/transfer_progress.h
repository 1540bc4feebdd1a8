#pragma once
// Percentages of FTP transfers and archive work, sent to the display that
// fits the running operation. Each entry lets pending events run, so the
// command channel and the timers are served during long transfers.

#include "progress_display.h"
#include "run_state.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace tk {

// 100 - ((expected - moved) * 100 div expected), without overflow for any
// 32-bit expected size; expected must be greater than 0.
int transferPercent(int32_t expectedBytes, int64_t movedBytes);

// The number rounded to a whole number with groups of three digits split by
// separator and no decimals; a value that rounds to 0 gives an empty text.
QString formatGrouped(double value, const QString& separator);
// The same with the system's thousands separator.
QString formatGrouped(double value);

class TransferProgress {
public:
    TransferProgress(RunState& state, ProgressDisplay& display,
                     std::function<QString(int)> text,
                     std::function<void()> ftpNoop,
                     std::function<void()> processEvents);

    // Progress event of the FTP client: bytes moved so far in the running transfer.
    void IdFTP1Work(int64_t movedBytes);
    // Flash page percentage with the verify-error count.
    void SetPercento(int percent);
    // Multiboot page percentage.
    void MB_SetPercento(int percent);
    // Progress event of the archive writer and reader.
    void Zip1Progress(int16_t progress);

private:
    // The percentages shown without processing events: a transfer's progress event shows
    // them together with the byte count, then processes events once.
    void showFlashPercent(int percent);
    void showMultibootPercent(int percent);

    RunState& m_state;
    ProgressDisplay& m_display;
    std::function<QString(int)> m_text;
    std::function<void()> m_ftpNoop;
    std::function<void()> m_processEvents;
};

} // namespace tk
