#include "shell/step_rows.h"

#include "shell/main_form.h"

#include <QFont>
#include <QLabel>

namespace tk {

namespace {
constexpr int kIconRunning = 0;
constexpr int kIconDone = 1;
constexpr int kIconFailed = 2;
} // namespace

StepRows::StepRows(TForm1& form, std::function<void(QLabel*)> labelResized)
    : m_form(form), m_labelResized(std::move(labelResized))
{
}

void StepRows::begin(TImage* icon, QLabel* label)
{
    if (label)
        setBold(label, true);
    m_form.setImageBitmap(icon, kIconRunning);
    m_running = icon;
}

void StepRows::end(TImage* icon, QLabel* label)
{
    setBold(label, false);
    m_form.setImageBitmap(icon, kIconDone);
    m_running = nullptr;
}

void StepRows::fail(TImage* icon)
{
    m_form.setImageBitmap(icon, kIconFailed);
    m_running = nullptr;
}

void StepRows::failRunning()
{
    if (m_running)
        fail(m_running);
}

void StepRows::clear(std::initializer_list<std::pair<TImage*, QLabel*>> rows)
{
    for (const auto& [icon, label] : rows) {
        m_form.setImageBitmap(icon, -1);
        setBold(label, false);
    }
    m_running = nullptr;
}

void StepRows::setBold(QLabel* label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    // Bold text is wider, so the label is resized before the callback places anything behind it.
    label->adjustSize();
    if (m_labelResized)
        m_labelResized(label);
}

} // namespace tk
