#include "transfer_progress.h"

#include "keep_alive.h"

#include <QLocale>

#include <cmath>

namespace tk {

int transferPercent(int32_t expectedBytes, int64_t movedBytes)
{
    const int64_t expected = expectedBytes;
    return static_cast<int>(100 - ((expected - movedBytes) * 100) / expected);
}

QString formatGrouped(double value, const QString& separator)
{
    const long long rounded = std::llround(value); // halves away from zero
    if (rounded == 0)
        return {};
    QString digits = QString::number(rounded < 0 ? -rounded : rounded);
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return rounded < 0 ? QStringLiteral("-") + out : out;
}

QString formatGrouped(double value)
{
    return formatGrouped(value, QLocale::system().groupSeparator());
}

TransferProgress::TransferProgress(RunState& state, ProgressDisplay& display,
                                   std::function<QString(int)> text,
                                   std::function<void()> ftpNoop,
                                   std::function<void()> processEvents)
    : m_state(state), m_display(display), m_text(std::move(text)),
      m_ftpNoop(std::move(ftpNoop)), m_processEvents(std::move(processEvents))
{
}

void TransferProgress::IdFTP1Work(int64_t movedBytes)
{
    if (!m_state.ShowTransfer)
        return;
    // Every feature sets the size first; without one there is no percentage to show.
    if (m_state.ExpectedBytes > 0) {
        const int p = transferPercent(m_state.ExpectedBytes, movedBytes);
        if (m_display.multibootInFront()) {
            if (m_state.TarPhase > 0) {
                m_display.setWaitBar(onBar(p));
            } else {
                showMultibootPercent(p);
                m_display.setMultibootKbytesLabel(
                    "(" + formatGrouped(static_cast<double>(movedBytes) / 1024.0) + " Kb)");
            }
        } else if (m_state.BackupState > 0 || m_state.RestoreState > 0) {
            m_display.setWaitBar(onBar(p));
        } else {
            showFlashPercent(p);
            m_display.setFlashBytesLabel(
                "(" + formatGrouped(static_cast<double>(movedBytes)) + " " + m_text(110) + ")");
        }
    }
    m_processEvents();
}

void TransferProgress::SetPercento(int percent)
{
    showFlashPercent(percent);
    m_processEvents();
}

void TransferProgress::MB_SetPercento(int percent)
{
    showMultibootPercent(percent);
    m_processEvents();
}

void TransferProgress::showFlashPercent(int percent)
{
    const int value = percent > 100 ? 100 : percent;
    m_display.setFlashLabel(QString::number(value) + "% (" + QString::number(m_state.VerifyErrors) + ")");
    m_display.setFlashBar(onBar(value));
}

void TransferProgress::showMultibootPercent(int percent)
{
    const int value = percent > 100 ? 100 : percent;
    m_display.setMultibootLabel(QString::number(value) + " %");
    m_display.setMultibootBar(onBar(value));
}

void TransferProgress::Zip1Progress(int16_t progress)
{
    if (progress == m_state.LastZipProgress)
        return;
    m_state.LastZipProgress = progress;
    keepAliveTick(m_state, m_ftpNoop);
    m_display.setWaitBar(progress);
    m_processEvents();
}

} // namespace tk
