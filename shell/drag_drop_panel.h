#pragma once
// The panel of a page onto which files are dropped. This class carries its caption and its
// `Active` switch; the delivery of dropped files is added where the pages use it.
#include <QFrame>
#include <QLabel>

class TDragDropPanel : public QFrame {
    Q_OBJECT
public:
    explicit TDragDropPanel(QWidget* parent = nullptr);

    bool Active() const { return active_; }
    void setActive(bool on);

    QString caption() const { return captionLabel_->text(); }
    void setCaption(const QString& text) { captionLabel_->setText(text); }

private:
    QLabel* captionLabel_;
    bool active_ = false;
};
