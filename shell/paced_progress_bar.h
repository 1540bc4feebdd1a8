#pragma once
// A progress bar that repaints at most once per interval however often its value is set: a
// value set sooner is brought on screen by a timer with the latest value, and the maximum is
// painted at once. value() and valueChanged follow every setValue as with any QProgressBar.
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

namespace tk {

class PacedProgressBar : public QProgressBar {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 25;
    explicit PacedProgressBar(QWidget* parent = nullptr);

private:
    // Runs inside setValue, before the bar's own repaint: holds that repaint back when the
    // last one was too recent.
    void paceRepaint(int value);
    void paintLatest();

    QElapsedTimer m_sincePaint;
    QTimer m_latest;
};

} // namespace tk
