#pragma once
// Small controls the windows are built from, each standing in for a control kind the
// windows' layout names: a round lamp, a clickable panel, a radio group with an item index,
// and an edit whose typing (not its text) is limited.
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QStringList>

// A round shape filled with one colour (the device lamps and marks).
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent = nullptr);
    QColor brushColor() const { return colour_; }
    void setBrushColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_ = Qt::white;
};

// A raised panel with a centred caption that reports clicks.
class TClickPanel : public QFrame {
    Q_OBJECT
public:
    explicit TClickPanel(QWidget* parent = nullptr);
    QString caption() const { return caption_; }
    void setCaption(const QString& text);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString caption_;
};

// A group of radio buttons without caption, laid out in columns; ItemIndex as in a list.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QStringList& items, int columns, QWidget* parent = nullptr);
    int ItemIndex() const;
    void setItemIndex(int index);
    const QList<QRadioButton*>& buttons() const { return buttons_; }

private:
    QList<QRadioButton*> buttons_;
};

// An edit in which the user can type at most `typingLimit` characters; a longer text put
// in by the program stays whole.
class TTypingLimitEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTypingLimitEdit(int typingLimit, QWidget* parent = nullptr);
    int typingLimit() const { return limit_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    int room() const;
    int limit_;
};
