#pragma once
// The rows of a running job on the main window: each row a step icon and a label, the label
// bold while its step runs, the icon showing running, done or failed. Remembers the running
// row so that a failure can mark it.
#include <functional>
#include <initializer_list>
#include <utility>

class TForm1;
class QLabel;
using TImage = QLabel;

namespace tk {

class StepRows {
public:
    // `labelResized` runs after a label's font changed, for pages that place a text behind it.
    explicit StepRows(TForm1& form, std::function<void(QLabel*)> labelResized = {});

    void begin(TImage* icon, QLabel* label); // `label` may be null when it is already bold
    void end(TImage* icon, QLabel* label);
    void fail(TImage* icon);  // that row failed; no row is running any more
    void failRunning();       // the running row, if any, failed
    void setBold(QLabel* label, bool bold);
    // Before an operation starts: no icon and a plain label on every row.
    void clear(std::initializer_list<std::pair<TImage*, QLabel*>> rows);

private:
    TForm1& m_form;
    std::function<void(QLabel*)> m_labelResized;
    TImage* m_running = nullptr;
};

} // namespace tk
