// The multiboot page: the flash image and the image list, the buttons acting on the
// selected image, the two devices with their lamps, and the install area. What the controls
// do is connected by the multiboot feature.
#include "shell/controls.h"
#include "shell/drag_drop_panel.h"
#include "shell/form_builder.h"
#include "shell/paced_progress_bar.h"
#include "shell/main_form.h"
#include "shell/step_icons.h"

#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QTransform>

#include <algorithm>

using namespace tk::form;

namespace {

// Builds the multiboot page on TabSheet2 from top to bottom: lists and action buttons, the two
// devices, then a tab widget whose single page is the install area. Small helpers style the lists
// and paint the two marks in memory, so no image files are needed for them. The builder leaves
// lists empty and timers stopped; translated captions come from INIT_TEXT_LABELS. Where widgets
// overlap, the order of creation decides which one lies on top.
QListWidget* imageList(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* list = place(new QListWidget(parent), name, x, y, w, h);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(true);
    list->setFont(f);
    // Promises the view that the items have the same size, so it need not measure each one; an
    // item of another height would break the layout.
    list->setUniformItemSizes(true);
    QPalette pal = list->palette();
    // Gives the list the background of a button instead of the usual input field colour. The other
    // palette roles stay as they were.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    list->setPalette(pal);
    return list;
}

// The two 13 x 13 marks of the image lists, on light grey that counts as transparent.
QPixmap runningMark()
{
    QPixmap pm(13, 13);
    // A new pixmap has undefined content, so it must be filled before painting. What the arrow
    // does not cover stays transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // The half coordinates centre the 1 pixel pen inside a pixel: at x 0.5 the outline covers 0 to
    // 1 and is not cut off at the edge. The shaft runs from y 4 to 9, the head from 1 to 12, and
    // the tip lies at half height, 6.5.
    arrow.moveTo(0.5, 4);
    arrow.lineTo(6, 4);
    arrow.lineTo(6, 1);
    arrow.lineTo(12.5, 6.5);
    arrow.lineTo(6, 12);
    arrow.lineTo(6, 9);
    arrow.lineTo(0.5, 9);
    // Filling closes a path by itself, but the outline would lack its left edge without this.
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::red);
    p.drawPath(arrow);
    return pm;
}

QPixmap defaultMark()
{
    QPixmap pm(13, 13);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath head;
    head.moveTo(0.5, 2);
    head.lineTo(5, 6.5);
    head.lineTo(0.5, 11);
    head.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::yellow);
    p.drawPath(head);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    // The letter fills the room right of the arrow head, whatever the font's width; drawn at
    // the font's own width it would run over the mark's edge and lose its right side.
    QPainterPath letter;
    letter.addText(0, 0, f, QStringLiteral("R"));
    const QRectF drawn = letter.boundingRect();
    const QRectF room(5.5, 1.5, 6, 10);
    const qreal scale = std::min({1.0, room.width() / drawn.width(), room.height() / drawn.height()});
    QTransform fit;
    fit.translate(room.left(), room.bottom());
    fit.scale(scale, scale);
    fit.translate(-drawn.left(), -drawn.bottom());
    letter = fit.map(letter);
    p.setBrush(QColor(0, 170, 0));
    p.drawPath(letter);
    return pm;
}

} // namespace

void TForm1::buildMultibootPage()
{
    QWidget* page = TabSheet2;
    ST_MB_TITLE = autoLabel(page, "ST_MB_TITLE", 8, 4);
    setBold(ST_MB_TITLE, 16);
    HelpButt_multiboot = pictureButton(page, "HelpButt_multiboot", 532, 0, 21, 25,
                                       tk::pictureIcon(tk::Picture::Help, 16), 16);
    HelpButt_multiboot->setAutoRaise(true);
    HelpButt_multiboot->setToolTip(QStringLiteral("HELP!"));
    HelpButt_multiboot->setCursor(Qt::WhatsThisCursor);

    Label3 = autoLabel(page, "Label3", 8, 30);
    LB_inflash = imageList(page, "LB_inflash", 8, 46, 262, 22);
    LB_inflash->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Label2 = autoLabel(page, "Label2", 8, 76);
    LB_img = imageList(page, "LB_img", 8, 92, 262, 148);

    struct ImageButton {
        QPushButton** button;
        const char* name;
    };
    const ImageButton imageButtons[] = {
        {&SBboot, "SBboot"},   {&SBrinomina, "SBrinomina"},     {&SBrimuovi, "SBrimuovi"},       {&SBbackup, "SBbackup"},
        {&SB_imageSize, "SB_imageSize"}, {&SBlogo, "SBlogo"}, {&TelnetHereSB, "TelnetHereSB"},
    };
    int top = 46;
    for (const ImageButton& b : imageButtons) {
        *b.button = button(page, b.name, 278, top, 132, 24);
        top += 28;
    }

    IM_usbpen = place(new TImage(page), "IM_usbpen", 424, 40, 36, 36);
    IM_usbpen->setPixmap(tk::pictureIcon(tk::Picture::Usb, 36).pixmap(36, 36));
    IM_hdd = place(new TImage(page), "IM_hdd", 424, 130, 36, 36);
    IM_hdd->setPixmap(tk::pictureIcon(tk::Picture::Hdd, 36).pixmap(36, 36));
    MB_RefreshSB = place(new QToolButton(page), "MB_RefreshSB", 420, 36, 44, 134);
    MB_RefreshSB->setAutoRaise(true);
    MB_RefreshSB->setStyleSheet(QStringLiteral("QToolButton { background: transparent; }"));
    MB_RefreshSB->setCursor(Qt::PointingHandCursor);

    USBled = place(new TShape(page), "USBled", 468, 40, 12, 12);
    USBhaveimage = place(new TShape(page), "USBhaveimage", 469, 58, 10, 10);
    USBhaveimage->setBrushColor(Qt::yellow);
    USBlabel = fixedLabel(page, "USBlabel", 486, 38, 100, 30, Qt::AlignLeft | Qt::AlignTop);
    ST_immaginiUSB = fixedLabel(page, "ST_immaginiUSB", 424, 80, 160, 16);
    HDDled = place(new TShape(page), "HDDled", 468, 130, 12, 12);
    HDDhaveimage = place(new TShape(page), "HDDhaveimage", 469, 148, 10, 10);
    HDDhaveimage->setBrushColor(Qt::yellow);
    HDDlabel = fixedLabel(page, "HDDlabel", 486, 128, 100, 30, Qt::AlignLeft | Qt::AlignTop);
    ST_immaginiHDD = fixedLabel(page, "ST_immaginiHDD", 424, 170, 160, 16);
    for (QLabel* l : {ST_immaginiUSB, ST_immaginiHDD})
        setBold(l);

    Image3 = place(new TImage(page), "Image3", 0, 0, 13, 13);
    Image3->setPixmap(runningMark());
    Image3->hide();
    Image4 = place(new TImage(page), "Image4", 0, 0, 13, 13);
    Image4->setPixmap(defaultMark());
    Image4->hide();

    PageControl2 = place(new QTabWidget(page), "PageControl2", 6, 248, 576, 150);
    TabSheet5 = new QWidget;
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    PageControl2->addTab(TabSheet5, QString());
    QWidget* area = TabSheet5;
    DragDropPanel2 = place(new TDragDropPanel(area), "DragDropPanel2", 6, 6, 200, 66);
    DragDropPanel2->setActive(true);
    SB_MBopenImage = pictureButton(area, "SB_MBopenImage", 208, 6, 44, 66, tk::pictureIcon(tk::Picture::OpenImage, 30), 30);
    ST_mbinstall = fixedLabel(area, "ST_mbinstall", 6, 78, 250, 16);
    ST_mbinstall->setStyleSheet(QStringLiteral("color: blue;"));

    placeStepRows(area,
                  {{&MB_img0, "MB_img0", &MB_step0, "MB_step0", 6},
                   {&MB_img1, "MB_img1", &MB_step1, "MB_step1", 24},
                   {&MB_img2, "MB_img2", &MB_step2, "MB_step2", 42},
                   {&MB_img3, "MB_img3", &MB_step3, "MB_step3", 60}},
                  262, 284);
    LBL_MB_transf = autoLabel(area, "LBL_MB_transf", 284, 25);

    CB_smartCopy = checkBox(area, "CB_smartCopy", 262, 80, 16, 16, true);
    MB_SmartCopy = autoLabel(area, "MB_SmartCopy", 282, 81);
    MB_chkbox5 = checkBox(area, "MB_chkbox5", 6, 98, 16, 16, true);
    MB_step5 = autoLabel(area, "MB_step5", 26, 99);
    MB_chkbox6 = checkBox(area, "MB_chkbox6", 262, 98, 16, 16, false);
    MB_step6 = autoLabel(area, "MB_step6", 282, 99);

    MB_PBar_percento = place(new tk::PacedProgressBar(area), "MB_PBar_percento", 530, 4, 17, 80);
    MB_PBar_percento->setOrientation(Qt::Vertical);
    MB_PBar_percento->setRange(0, 100);
    MB_PBar_percento->setTextVisible(false);
    MB_LB_percento = autoLabel(area, "MB_LB_percento", 520, 90);

    MBFlashTimer = new QTimer(this);
    MBFlashTimer->setObjectName(QStringLiteral("MBFlashTimer"));
    MBFlashTimer->setInterval(500);
    TaroccoTimer1 = new QTimer(this);
    TaroccoTimer1->setObjectName(QStringLiteral("TaroccoTimer1"));
    TaroccoTimer1->setInterval(880);
}
