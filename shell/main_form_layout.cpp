// The main window's frame: the page buttons at the left, the four pages, the hover help
// line and the about panel.
#include "shell/controls.h"
#include "shell/form_builder.h"
#include "shell/main_form.h"
#include "shell/step_icons.h"

#include <QButtonGroup>
#include <QStackedWidget>

using namespace tk::form;

// Creates the window's skeleton: the button column, the stack of four pages, the help line and the
// about panel. It has to run before the page builders, since they use TabSheet1 to TabSheet4 as
// parents. The page buttons share one exclusive group, and their clicks lead to the methods that
// change the page.
void TForm1::buildFrame()
{
    ButtonPanel1 = place(new QFrame(this), "ButtonPanel1", 0, 0, 96, 443);
    static_cast<QFrame*>(ButtonPanel1)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ButtonPanel1->setAutoFillBackground(true);
    QPalette pal = ButtonPanel1->palette();
    pal.setColor(QPalette::Window, QColor(96, 112, 144));
    // Child labels inherit this palette, so the white text colour keeps the captions under the
    // buttons readable on the dark panel.
    pal.setColor(QPalette::WindowText, Qt::white);
    ButtonPanel1->setPalette(pal);

    PageButtons = new QButtonGroup(this);
    PageButtons->setExclusive(true);
    // The entries hold addresses of the form's members, not their values, because the loop below
    // creates the widgets and stores them there.
    struct PageButton {
        QToolButton** button;
        const char* name;
        QLabel** label;
        const char* labelName;
        tk::Picture picture;
        int top;
    };
    const PageButton pageButtons[] = {
        {&SB_Flash, "SB_Flash", &LBL_butt1, "LBL_butt1", tk::Picture::Flash, 14},
        {&SB_Multiboot, "SB_Multiboot", &LBL_butt2, "LBL_butt2", tk::Picture::Multiboot, 124},
        {&SB_configure, "SB_configure", &LBL_butt3, "LBL_butt3", tk::Picture::Configure, 234},
    };
    // For a top of 14 the button covers 14 to 70 and its caption 72 to 102, which leaves a gap
    // before the next button at 124.
    for (const PageButton& b : pageButtons) {
        *b.button = pictureButton(ButtonPanel1, b.name, 18, b.top, 60, 56, tk::pictureIcon(b.picture, 40), 40);
        (*b.button)->setCheckable(true);
        (*b.button)->setAutoRaise(true);
        PageButtons->addButton(*b.button);
        *b.label = fixedLabel(ButtonPanel1, b.labelName, 2, b.top + 58, 92, 30, Qt::AlignHCenter | Qt::AlignTop);
        (*b.label)->setWordWrap(true);
        setBold(*b.label);
    }

    PageControl1 = place(new QStackedWidget(this), "PageControl1", 100, 4, 588, 402);
    // Names and pages are parallel arrays, and their order sets the index in the stack. TabSheet2
    // gets 1 and TabSheet3 gets 2, the numbers their buttons pass to ShowPage.
    const char* pageNames[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    QWidget** pages[] = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4};
    for (int i = 0; i < 4; ++i) {
        *pages[i] = new QWidget;
        (*pages[i])->setObjectName(QLatin1String(pageNames[i]));
        // The stack becomes parent and owner of the page, which is why the page is created without
        // one.
        PageControl1->addWidget(*pages[i]);
    }

    HelpLabel = fixedLabel(this, "HelpLabel", 104, 414, 448, 22);
    HelpLabel->setStyleSheet(QStringLiteral("color: #000080;"));

    // Lies under AboutPanel, which has the same rectangle and is created later. As a member of the
    // exclusive group, it releases the three page buttons when it is checked.
    SB_TAB4 = place(new QToolButton(this), "SB_TAB4", 560, 410, 124, 28);
    SB_TAB4->setCheckable(true);
    PageButtons->addButton(SB_TAB4);
    AboutPanel = place(new TClickPanel(this), "AboutPanel", 560, 410, 124, 28);
    AboutPanel->setCaption(QStringLiteral("Orvanta software"));
    AboutPanel->setAutoFillBackground(true);

    connect(SB_Flash, &QToolButton::clicked, this, [this] { SB_FlashClick(); });
    connect(SB_Multiboot, &QToolButton::clicked, this, [this] { ShowPage(1); });
    connect(SB_configure, &QToolButton::clicked, this, [this] { ShowPage(2); });
    connect(AboutPanel, &TClickPanel::clicked, this, [this] { AboutPanelClick(); });
}
