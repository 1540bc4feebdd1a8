#pragma once
// Helpers that place a named control at its fixed place, as the windows' layouts are given.
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <initializer_list>

namespace tk::form {

// Gives `w` its name and its place (left, top, width, height).
template <class W>
W* place(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// A label whose size follows its text (left, top fixed), as an auto-sized label does.
inline QLabel* autoLabel(QWidget* parent, const char* name, int x, int y)
{
    auto* l = new QLabel(parent);
    // Labels show texts from the box and the PC's file names: never as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->setProperty("tkAutoSize", true);
    l->adjustSize();
    return l;
}

// A new text for a label; one made by autoLabel takes the size of its whole text.
inline void showText(QLabel* label, const QString& text)
{
    label->setText(text);
    if (label->property("tkAutoSize").toBool())
        label->adjustSize();
}

// A label of fixed size.
inline QLabel* fixedLabel(QWidget* parent, const char* name, int x, int y, int width, int height,
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = place(new QLabel(parent), name, x, y, width, height);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    return l;
}

inline QPushButton* button(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    return place(new QPushButton(parent), name, x, y, width, height);
}

inline QToolButton* pictureButton(QWidget* parent, const char* name, int x, int y, int width, int height,
                                  const QIcon& icon, int iconSize)
{
    auto* b = place(new QToolButton(parent), name, x, y, width, height);
    b->setIcon(icon);
    b->setIconSize(QSize(iconSize, iconSize));
    return b;
}

inline QCheckBox* checkBox(QWidget* parent, const char* name, int x, int y, int width, int height, bool checked)
{
    auto* c = place(new QCheckBox(parent), name, x, y, width, height);
    c->setChecked(checked);
    return c;
}

inline void setBold(QWidget* w, int pixelSize = 0)
{
    QFont f = w->font();
    f.setBold(true);
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    w->setFont(f);
}

// One step of a progress list: its 16 x 16 icon and its caption on one row.
struct StepRow {
    QLabel** image;
    const char* imageName;
    QLabel** label;
    const char* labelName;
    int top;
};

// Places the rows' icons at imageLeft and their captions at labelLeft.
inline void placeStepRows(QWidget* parent, std::initializer_list<StepRow> rows, int imageLeft, int labelLeft)
{
    for (const StepRow& row : rows) {
        *row.image = place(new QLabel(parent), row.imageName, imageLeft, row.top, 16, 16);
        *row.label = autoLabel(parent, row.labelName, labelLeft, row.top + 1);
    }
}

} // namespace tk::form
