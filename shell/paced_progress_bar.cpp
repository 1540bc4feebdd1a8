#include "shell/paced_progress_bar.h"

namespace tk {

PacedProgressBar::PacedProgressBar(QWidget* parent) : QProgressBar(parent)
{
    m_latest.setSingleShot(true);
    connect(&m_latest, &QTimer::timeout, this, &PacedProgressBar::paintLatest);
    // A direct connection: QProgressBar::setValue emits before it repaints.
    connect(this, &QProgressBar::valueChanged, this, &PacedProgressBar::paceRepaint, Qt::DirectConnection);
}

void PacedProgressBar::paceRepaint(int value)
{
    const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : kIntervalMs;
    if (value == maximum() || since >= kIntervalMs) {
        m_latest.stop();
        if (!updatesEnabled())
            setUpdatesEnabled(true);
        m_sincePaint.start();
        return;
    }
    // Without updates the repaint that setValue is about to make does nothing.
    if (updatesEnabled())
        setUpdatesEnabled(false);
    if (!m_latest.isActive())
        m_latest.start(static_cast<int>(kIntervalMs - since));
}

void PacedProgressBar::paintLatest()
{
    setUpdatesEnabled(true);  // schedules a paint of the whole bar
    m_sincePaint.start();
}

} // namespace tk
