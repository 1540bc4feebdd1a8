/*
 * Paints the program's icons and logos at run time, so no picture files are loaded for them. The
 * public functions make a transparent pixmap, open an antialiasing painter on it and leave the
 * shape to a draw helper or to a few lines of their own. Helpers that take a size s place their
 * parts as fractions of it, so the shapes scale, while some pen widths and corner radii stay fixed
 * in pixels. The painting order matters, since later shapes cover earlier ones.
 */
#include "shell/step_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace tk {
namespace {

QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it must be filled before anything is painted on it.
    pm.fill(Qt::transparent);
    return pm;
}

// The coordinates are fixed for the 16-pixel canvas of stepIcon and do not scale.
void drawArrow(QPainter& p, QColor colour)
{
    QPainterPath path;
    path.moveTo(3, 3);
    path.lineTo(13, 8);
    path.lineTo(3, 13);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour);
    p.drawPath(path);
}

void drawTick(QPainter& p)
{
    p.setPen(QPen(QColor(0, 140, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
}

void drawCross(QPainter& p)
{
    p.setPen(QPen(QColor(210, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void drawChip(QPainter& p, int s)
{
    // The outline grows with the icon: 1.5 pixels wide at size 32, 2.5 at size 64.
    p.setPen(QPen(QColor(40, 40, 40), s / 32.0 + 0.5));
    p.setBrush(QColor(70, 90, 120));
    const QRectF body(s * 0.22, s * 0.22, s * 0.56, s * 0.56);
    p.drawRoundedRect(body, s * 0.05, s * 0.05);
    for (int i = 0; i < 4; ++i) {
        // Four pins on each side, spread along the body's edge: at size 32 they sit at 9.6, 13.76,
        // 17.92 and 22.08, within the body's 7.04 to 24.96.
        const double t = s * (0.3 + i * 0.13);
        p.drawLine(QPointF(t, s * 0.08), QPointF(t, s * 0.22));
        p.drawLine(QPointF(t, s * 0.78), QPointF(t, s * 0.92));
        p.drawLine(QPointF(s * 0.08, t), QPointF(s * 0.22, t));
        p.drawLine(QPointF(s * 0.78, t), QPointF(s * 0.92, t));
    }
    p.setPen(QColor(255, 210, 60));
    QFont f = p.font();
    // The division is a whole-number one and 6 pixels is the lower limit: size 48 gives 9, size 16
    // would give 3 and is raised to 6.
    f.setPixelSize(qMax(6, s / 5));
    f.setBold(true);
    p.setFont(f);
    p.drawText(body, Qt::AlignCenter, QStringLiteral("ROM"));
}

void drawStack(QPainter& p, int s)
{
    const QColor colours[] = {QColor(200, 60, 60), QColor(60, 160, 60), QColor(60, 90, 200)};
    for (int i = 0; i < 3; ++i) {
        // Each card lies 0.22 of the size below the one before but is 0.24 high, so it covers that
        // card's lower edge slightly.
        const QRectF r(s * (0.12 + i * 0.08), s * (0.14 + i * 0.22), s * 0.6, s * 0.24);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(colours[i]);
        p.drawRoundedRect(r, 3, 3);
    }
}

void drawGear(QPainter& p, int s)
{
    p.setPen(QPen(QColor(50, 50, 50), 1));
    p.setBrush(QColor(150, 150, 160));
    const QPointF c(s / 2.0, s / 2.0);
    QPainterPath gear;
    for (int i = 0; i < 8; ++i) {
        // Every tooth is the same upright rectangle, turned about the centre in steps of 45
        // degrees. Without save and restore, the shifts and turns would add up from tooth to
        // tooth.
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawRect(QRectF(-s * 0.07, -s * 0.44, s * 0.14, s * 0.2));
        p.restore();
    }
    // Drawn after the teeth to hide their inner ends: at size 32 the teeth reach from 14.08 in to
    // 7.68 from the centre, and the disc's radius is 9.6.
    p.drawEllipse(c, s * 0.3, s * 0.3);
    p.setBrush(Qt::white);
    p.drawEllipse(c, s * 0.11, s * 0.11);
}

void drawFolder(QPainter& p, int s, bool withArrow)
{
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(s * 0.1, s * 0.3, s * 0.8, s * 0.55));
    // The tab ends at 0.3 of the size, exactly where the folder's body begins.
    p.drawRect(QRectF(s * 0.1, s * 0.22, s * 0.3, s * 0.08));
    if (withArrow) {
        p.setPen(QPen(QColor(0, 100, 0), s / 10.0, Qt::SolidLine, Qt::RoundCap));
        // The shaft runs upwards, since y grows downwards; the next two lines add the head at its
        // upper end.
        p.drawLine(QPointF(s * 0.5, s * 0.75), QPointF(s * 0.5, s * 0.42));
        p.drawLine(QPointF(s * 0.5, s * 0.42), QPointF(s * 0.38, s * 0.54));
        p.drawLine(QPointF(s * 0.5, s * 0.42), QPointF(s * 0.62, s * 0.54));
    }
}

void drawUsb(QPainter& p, int s)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.6), 3, 3);
    p.setBrush(QColor(200, 200, 200));
    // The plug's lower edge meets the top of the stick's body at 0.3 of the size.
    p.drawRect(QRectF(s * 0.37, s * 0.08, s * 0.26, s * 0.22));
}

void drawHdd(QPainter& p, int s)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(170, 170, 180));
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.2, s * 0.8, s * 0.6), 3, 3);
    p.setBrush(QColor(220, 220, 230));
    p.drawEllipse(QPointF(s * 0.42, s * 0.5), s * 0.2, s * 0.2);
    // The small green light is drawn last so that it lies on top of the case.
    p.setBrush(QColor(0, 200, 0));
    p.drawEllipse(QPointF(s * 0.78, s * 0.7), s * 0.04, s * 0.04);
}

} // namespace

QPixmap stepIcon(int index)
{
    // An index outside the range gives a null pixmap, which callers can tell by isNull().
    if (index < 0 || index >= kStepIconCount)
        return QPixmap();
    QPixmap pm = canvas(16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 0) drawArrow(p, QColor(255, 200, 0));
    if (index == 1) drawTick(p);
    if (index == 2) drawCross(p);
    return pm;
}

QIcon pictureIcon(Picture picture, int s)
{
    QPixmap pm = canvas(s);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case Picture::Flash: drawChip(p, s); break;
    case Picture::Multiboot: drawStack(p, s); break;
    case Picture::Configure: drawGear(p, s); break;
    case Picture::OpenImage: drawFolder(p, s, true); break;
    case Picture::Folder: drawFolder(p, s, false); break;
    case Picture::Usb: drawUsb(p, s); break;
    case Picture::Hdd: drawHdd(p, s); break;
    case Picture::Help: {
        p.setPen(QPen(QColor(0, 60, 160), 1));
        p.setBrush(QColor(60, 120, 220));
        // Kept one pixel inside the canvas so the outline is not cut off at the edges.
        p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
        QFont f = p.font();
        f.setPixelSize(int(s * 0.75));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Picture::Cancel: drawCross(p); break;
    case Picture::Refresh: {
        p.setPen(QPen(QColor(0, 120, 0), s / 8.0, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at 30 and spans 300 degrees, which leaves a gap of 60 degrees on the right.
        p.drawArc(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), 30 * 16, 300 * 16);
        break;
    }
    // Both actions share one picture of two sheets; the second is filled white and so hides the
    // corner of the first beneath it.
    case Picture::Copy:
    case Picture::Paste:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.15, s * 0.1, s * 0.5, s * 0.6));
        p.drawRect(QRectF(s * 0.35, s * 0.3, s * 0.5, s * 0.6));
        break;
    }
    return QIcon(pm);
}

namespace {

QPixmap logo(const QString& text, QColor background, QColor foreground, int width)
{
    QPixmap pm(width, 36);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(foreground, 2));
    p.setBrush(background);
    // The pen is 2 wide and half of it falls outside the rectangle, so the margin of 1 keeps the
    // border whole: a width of 120 gives a rectangle from 1 to 119.
    p.drawRoundedRect(QRectF(1, 1, width - 2, 34), 8, 8);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(18);
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, width, 36), Qt::AlignCenter, text);
    return pm;
}

} // namespace

// The widths are chosen by hand for each text; logo() does not measure it, so a longer text needs
// a larger width.
QPixmap makerLogo() { return logo(QStringLiteral("ORVANTA"), QColor(20, 40, 90), QColor(255, 200, 40), 120); }
QPixmap publisherLogo() { return logo(QStringLiteral("Ferolink"), QColor(250, 250, 250), QColor(170, 30, 30), 110); }

} // namespace tk
