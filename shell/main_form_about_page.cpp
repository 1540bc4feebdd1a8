// The about page: product name and version, the description, two lines about the people
// behind the program, and the panel with the two logos.
#include "shell/form_builder.h"
#include "shell/main_form.h"
#include "shell/step_icons.h"
#include "core/version.h"

using namespace tk::form;

// Fills TabSheet4, which buildFrame must have created before, with labels and a logo panel at
// fixed positions, and keeps each widget in a member of the form. Product name, credits and logo
// captions are set here and stay the same in every language. DescLabel gets its text later, from
// INIT_TEXT_LABELS.
void TForm1::buildAboutPage()
{
    QWidget* page = TabSheet4;
    ST_productName = autoLabel(page, "ST_productName", 12, 6);
    ST_productName->setText(QLatin1String(tk::kProgramName));
    setBold(ST_productName, 26);
    ST_productName->setStyleSheet(QStringLiteral("color: #203060;"));
    // The label has to take its final size before the next line reads its width, so text and bold
    // font are set first. With a width of 300 the version label starts at 12 + 300 + 10 = 322.
    ST_productName->adjustSize();
    ST_version = autoLabel(page, "ST_version", ST_productName->x() + ST_productName->width() + 10, 20);
    setBold(ST_version, 13);
    ST_version->setStyleSheet(QStringLiteral("color: #a02020;"));

    DescLabel = fixedLabel(page, "DescLabel", 12, 50, 564, 260, Qt::AlignLeft | Qt::AlignTop);
    ST_credits = fixedLabel(page, "ST_credits", 12, 312, 564, 15);
    ST_credits->setText(QStringLiteral("Written for the owners of the boxes, with thanks to everyone who tested it."));
    ST_forum = fixedLabel(page, "ST_forum", 12, 328, 564, 15);
    ST_forum->setText(QStringLiteral("Questions and ideas are welcome in the publisher's forum."));

    ST_logoPanel = place(new QWidget(page), "ST_logoPanel", 6, 348, 576, 50);
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // light blue set below would not show.
    ST_logoPanel->setAutoFillBackground(true);
    QPalette pal = ST_logoPanel->palette();
    pal.setColor(QPalette::Window, QColor(210, 222, 240));
    ST_logoPanel->setPalette(pal);
    IMAGE_orvanta = place(new TImage(ST_logoPanel), "IMAGE_orvanta", 8, 7, 120, 36);
    IMAGE_orvanta->setPixmap(tk::makerLogo());
    IMAGE_orvanta->setToolTip(QStringLiteral("Orvanta homepage"));
    StaticText7 = fixedLabel(ST_logoPanel, "StaticText7", 138, 7, 200, 17);
    StaticText7->setText(QStringLiteral("Orvanta Software"));
    setBold(StaticText7);
    StaticText1 = fixedLabel(ST_logoPanel, "StaticText1", 138, 26, 200, 17);
    StaticText1->setText(QStringLiteral("Go to Orvanta home page"));
    Image2 = place(new TImage(ST_logoPanel), "Image2", 458, 7, 110, 36);
    Image2->setPixmap(tk::publisherLogo());
    Image2->setToolTip(QStringLiteral("Ferolink homepage"));
    // The casts give the braced list one element type, which the compiler cannot deduce from mixed
    // label and image pointers. The loop sets just the cursor and connects no click.
    for (QWidget* w : {static_cast<QWidget*>(IMAGE_orvanta), static_cast<QWidget*>(StaticText7),
                       static_cast<QWidget*>(StaticText1), static_cast<QWidget*>(Image2)})
        w->setCursor(Qt::PointingHandCursor);
}
