#include "shell/start_form.h"

#include "shell/form_builder.h"
#include "shell/main_form.h"
#include "core/version.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

using namespace tk::form;

TStartForm::TStartForm(TForm1* main)
    : SmallWindow(main, QSize(333, 100), tk::Placement::CentredOnMain, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("StartForm"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 84, 166)); // the active title bar's colour
    setPalette(pal);
    auto* bevel = place(new QFrame(this), "Bevel1", 0, 0, 333, 100);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    StaticText1 = fixedLabel(this, "StaticText1", 2, 12, 329, 23, Qt::AlignCenter);
    StaticText1->setStyleSheet(QStringLiteral("color: white;"));
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(19);
    title.setBold(true);
    StaticText1->setFont(title);
    LinguaComboBox = place(new QComboBox(this), "LinguaComboBox", 87, 60, 117, 21);
    LinguaComboBox->setEditable(false);
    setBold(LinguaComboBox);
    SpeedButton1 = place(new QToolButton(this), "SpeedButton1", 212, 60, 47, 21);
    SpeedButton1->setText(QStringLiteral("OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; }"));
    // The activated signal comes only from the user's choice, so filling the list in showEvent
    // does not change the main form's selection.
    connect(LinguaComboBox, &QComboBox::activated, this, [this] { LinguaComboBoxChange(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TStartForm::FormCreate()
{
    if (main_->IniVersion != QLatin1String(tk::kVersion))
        ShowModal();
}

void TStartForm::showEvent(QShowEvent* e)
{
    StaticText1->setText(QLatin1String(tk::kWindowTitle));
    // Cleared first because the event can come more than once, and the entries would otherwise be
    // doubled.
    LinguaComboBox->clear();
    for (int i = 0; i < main_->LinguaComboBox->count(); ++i)
        LinguaComboBox->addItem(main_->LinguaComboBox->itemText(i));
    // An index of -1 means no selection, for an empty list.
    LinguaComboBox->setCurrentIndex(LinguaComboBox->count() > 0 ? 0 : -1);
    SmallWindow::showEvent(e);
}

void TStartForm::LinguaComboBoxChange() { main_->LinguaComboBox->setCurrentIndex(LinguaComboBox->currentIndex()); }

void TStartForm::SpeedButton1Click()
{
    main_->LoadLocale();
    main_->INIT_TEXT_LABELS();
    // The flag is up only during accept(), so a close event that accept() causes is let through by
    // closeEvent and later ones are refused again.
    closing_ = true;
    accept();
    closing_ = false;
}

void TStartForm::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the window open, for instance when the window system asks it to
    // close.
    if (closing_)
        e->accept();
    else
        e->ignore();
}
