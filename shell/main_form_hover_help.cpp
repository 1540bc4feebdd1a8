// The hover help line: moving the mouse over a control shows its help text in HelpLabel;
// moving it over the window's background, a page or the page buttons' captions empties it.
#include "shell/controls.h"
#include "shell/drag_drop_panel.h"
#include "shell/main_form.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int kImageListHelp = 130;
constexpr int kEmptyImageListHelp = 131;
constexpr int kFlashImageHelp = 132;

} // namespace

void TForm1::bindHoverHelp()
{
    const std::pair<QWidget*, int> bindings[] = {
        {SB_Flash, 7},          {SB_Multiboot, 8},      {SB_configure, 9},    {AboutPanel, 10},
        {DragDropPanel1, 24},   {LB_recent, 25},        {TelnetHereSB, 126},  {SBrimuovi, 127},
        {SBrinomina, 128},      {DragDropPanel2, 129},  {LB_img, kImageListHelp},
        {LB_inflash, kFlashImageHelp},                  {SBboot, 133},        {MB_RefreshSB, 134},
        {SB_imageSize, 180},    {SBbackup, 181},        {SB_flashBackup, 215}, {SBlogo, 233},
    };
    for (const auto& [control, text] : bindings) {
        control->setMouseTracking(true);
        control->installEventFilter(this);
        hoverTexts_.insert(control, text);
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            list->viewport()->setMouseTracking(true);
            list->viewport()->installEventFilter(this);
            hoverTexts_.insert(list->viewport(), text);
        }
    }
    hoverClearers_ = {this, TabSheet1, TabSheet2, TabSheet3, TabSheet5, ButtonPanel1, LBL_butt1, LBL_butt2, LBL_butt3};
    setMouseTracking(true);
    PageControl1->setMouseTracking(true);
    for (QWidget* w : hoverClearers_) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    auto it = hoverTexts_.constFind(watched);
    if (it != hoverTexts_.cend()) {
        int text = it.value();
        if (text == kImageListHelp && LB_img->count() == 0)
            text = kEmptyImageListHelp;
        if (text == kFlashImageHelp && LB_inflash->count() == 0)
            return false; // the line keeps its text
        HelpLabel->setText(GetStr(text));
        return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && hoverClearers_.contains(w)) {
        // Only the bare background counts: a move passed up from an unlisted child
        // control leaves the line as it is.
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        QWidget* child = w->childAt(pos);
        if (!child || child == static_cast<QWidget*>(PageControl1) || child == TabSheet1 || child == TabSheet2 || child == TabSheet3
            || child == TabSheet4)
            HelpLabel->clear();
    }
    return false;
}
