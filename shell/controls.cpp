/*
 * Adds drawing, indexing and a typing limit to plain Qt widgets. The lamp and the panel store a
 * value, ask for a repaint and draw it in paintEvent; the radio group uses a button's place in its
 * list as the item index; the edit checks typed keys, pasted text and input-method commits against
 * the free space that room() counts.
 */
#include "shell/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::setBrushColor(const QColor& colour)
{
    colour_ = colour;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour_);
    // The pen is 1 wide and centred on the path, so half a pixel of inset keeps the outline
    // inside: a 20 wide widget gets an ellipse from 0.5 to 19.5.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

TClickPanel::TClickPanel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setCursor(Qt::PointingHandCursor);
}

void TClickPanel::setCaption(const QString& text)
{
    caption_ = text;
    update();
}

void TClickPanel::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, caption_);
}

void TClickPanel::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt sends the release to the widget that was pressed, so the user can drag off the panel to
    // cancel the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

TRadioGroup::TRadioGroup(const QStringList& items, int columns, QWidget* parent) : QGroupBox(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // Rows fill from left to right: with 3 columns, item 5 lands in row 1, column 2. columns
        // must not be 0.
        grid->addWidget(b, i / columns, i % columns);
        buttons_.append(b);
    }
    setItemIndex(0);
}

int TRadioGroup::ItemIndex() const
{
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return i;
    return -1;
}

void TRadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < buttons_.size())
        buttons_[index]->setChecked(true);
}

TTypingLimitEdit::TTypingLimitEdit(int typingLimit, QWidget* parent) : QLineEdit(parent), limit_(typingLimit)
{
    // Pasting goes through the keyboard, which is limited.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

int TTypingLimitEdit::room() const
{
    // Selected text counts as free because the input replaces it: limit 10, 8 characters and 3
    // selected leave 5. A longer text set by the program gives 0, not a negative count.
    return qMax(0, limit_ - int(text().size()) + int(selectedText().size()));
}

void TTypingLimitEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste)) {
        const QString clip = QApplication::clipboard()->text().split(QLatin1Char('\n')).constFirst();
        insert(clip.left(room()));
        return;
    }
    const QString typed = e->text();
    const bool inserts = !typed.isEmpty() && typed.at(0).isPrint()
        && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (inserts && room() < typed.size())
        return;
    QLineEdit::keyPressEvent(e);
}

void TTypingLimitEdit::inputMethodEvent(QInputMethodEvent* e)
{
    if (e->commitString().size() > room()) {
        e->ignore();
        return;
    }
    QLineEdit::inputMethodEvent(e);
}
