#include "shell/drag_drop_panel.h"

#include <QVBoxLayout>

TDragDropPanel::TDragDropPanel(QWidget* parent) : QFrame(parent), captionLabel_(new QLabel(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAutoFillBackground(true);
    captionLabel_->setTextFormat(Qt::PlainText);
    captionLabel_->setAlignment(Qt::AlignCenter);
    captionLabel_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(captionLabel_);
}

void TDragDropPanel::setActive(bool on)
{
    active_ = on;
    setAcceptDrops(on);
}
