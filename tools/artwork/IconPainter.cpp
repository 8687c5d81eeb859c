/*
 * Draws flat toolbar glyphs and the program's icon into transparent images, each glyph a free
 * function that paints in fixed grid units. The glyphs() table maps each command name to its
 * drawing function. render() looks a name up, scales the painter from the 16-unit grid to the
 * requested pixel size, runs the glyph and returns straight ARGB32. Glyphs share small helpers for
 * outlined shapes and white halos, and these leave the painter's pen and brush changed for
 * whatever is drawn next. renderProgramIcon() does the same on a 32-unit grid and composes a
 * medallion, a LaurelPainter wreath and a star.
 */
#include "IconPainter.h"

#include "composition/LaurelPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Most hues come in pairs: a fill and a darker shade used for its outline.
const QColor kOutline(0x26, 0x32, 0x40);
const QColor kBlue(0x3a, 0x78, 0xd4);
const QColor kBlueDark(0x1c, 0x4a, 0x8f);
const QColor kSteel(0xd9, 0xe1, 0xea);
const QColor kFolder(0xf2, 0xc4, 0x4f);
const QColor kFolderBack(0xd9, 0xa3, 0x2c);
const QColor kFolderDark(0x9a, 0x6a, 0x12);
const QColor kGreen(0x2f, 0xa0, 0x4a);
const QColor kGreenDark(0x1b, 0x66, 0x2c);
const QColor kRed(0xd2, 0x45, 0x38);
const QColor kRedDark(0x8e, 0x24, 0x1b);
const QColor kWood(0xa8, 0x70, 0x3c);
const QColor kWoodDark(0x63, 0x3e, 0x1c);
const QColor kGrey(0x7d, 0x89, 0x96);
const QColor kGreyDark(0x3d, 0x47, 0x52);
const QColor kGold(0xe0, 0xae, 0x32);
const QColor kSky(0xb9, 0xdc, 0xf7);

// Square caps and miter joins keep corners sharp. A 1-unit stroke centred on a half-unit
// coordinate such as 1.5 covers exactly the pixel column 1..2 at 16 px, which is why the outlines
// sit on .5 positions.
QPen outlinePen(const QColor &colour, double width = 1.0)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Leaves this brush and pen set on the painter, so later drawing inherits them unless it sets its
// own.
void drawShape(QPainter &p, const QPainterPath &path, const QColor &fill, const QColor &line, double width = 1.0)
{
    p.setBrush(fill);
    p.setPen(outlinePen(line, width));
    p.drawPath(path);
}

// A white rim around a shape laid over another glyph keeps the two apart at 16 pixels.
void haloPath(QPainter &p, const QPainterPath &path, double width = 2.0)
{
    // Stroke only, drawn before the shape itself. With a 2.4 halo and a 0.8 outline, 1.2 units of
    // white lie outside the edge, the outline covers 0.4 of that, and 0.8 units of white rim stay
    // visible.
    p.strokePath(path, QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The body's top right corner is cut off, running from (12.5, 1.5) to (14.5, 3.5).
void floppy(QPainter &p)
{
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    drawShape(p, body, kBlue, kBlueDark);

    // Metal shutter with its window.
    p.setPen(Qt::NoPen);
    p.setBrush(kSteel);
    p.drawRect(QRectF(4, 2, 7, 4));
    p.setBrush(kBlueDark);
    p.drawRect(QRectF(8, 2.8, 1.6, 2.4));

    // Paper label with two ruled lines.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 8.5, 9, 5.5));
    p.setPen(outlinePen(QColor(0x9d, 0xb4, 0xd0)));
    p.drawLine(QPointF(4.5, 10.5), QPointF(11.5, 10.5));
    p.drawLine(QPointF(4.5, 12.5), QPointF(11.5, 12.5));
}

// save() and restore() keep the translate and rotate from leaking into the caller's drawing. In
// local units the tip sits at (-6.6, 0); rotate(-45) and the translate place it near (6.5, 15.7),
// at the lower left of the pencil.
void pencil(QPainter &p)
{
    // Laid diagonally over the lower right corner, point down-left.
    p.save();
    p.translate(11.2, 11.0);
    p.rotate(-45.0);
    QPainterPath body;
    body.addRect(QRectF(-3.6, -1.5, 7.8, 3.0));
    QPainterPath point;
    point.moveTo(-3.6, -1.5);
    point.lineTo(-6.6, 0.0);
    point.lineTo(-3.6, 1.5);
    point.closeSubpath();
    // The union drops the edge shared by the body and the point, so neither the halo nor the final
    // outline draws a line between them.
    QPainterPath whole = body.united(point);
    haloPath(p, whole, 2.4);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawPath(body);
    p.setBrush(QColor(0xf3, 0xd9, 0xa8));
    p.drawPath(point);
    p.setBrush(kOutline);
    // A dark triangle over the last 1.1 units of the point, ending at the same tip.
    p.drawPolygon(QPolygonF({QPointF(-5.5, -0.55), QPointF(-6.6, 0.0), QPointF(-5.5, 0.55)}));
    p.setBrush(kRed);
    // A red band across the end of the body away from the point.
    p.drawRect(QRectF(3.0, -1.5, 1.2, 3.0));
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(kOutline, 0.8));
    // The outline goes on last, with no brush, so it lies over every fill.
    p.drawPath(whole);
    p.restore();
}

void drawSave(QPainter &p)
{
    floppy(p);
}

// Order matters: the pencil comes second so its halo cuts into the floppy beneath it.
void drawSaveAs(QPainter &p)
{
    floppy(p);
    pencil(p);
}

// Painted back to front: the back panel, then the sheet, then the front flap. The flap hides the
// sheet below y 7.5, so only its top two units show.
void drawOpen(QPainter &p)
{
    QPainterPath back;
    back.moveTo(1.5, 2.5);
    back.lineTo(5.5, 2.5);
    back.lineTo(7.0, 4.5);
    back.lineTo(12.5, 4.5);
    back.lineTo(12.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    drawShape(p, back, kFolderBack, kFolderDark);

    // A sheet peeking out of the folder.
    p.setPen(outlinePen(QColor(0x9a, 0xa6, 0xb2)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 5.5, 7.5, 5));

    QPainterPath flap;
    flap.moveTo(3.5, 7.5);
    flap.lineTo(15.5, 7.5);
    flap.lineTo(12.5, 13.5);
    flap.lineTo(1.5, 13.5);
    flap.closeSubpath();
    drawShape(p, flap, kFolder, kFolderDark);
}

// Two cubic curves, mirror images about y 8, meet at both corners of the eye.
void drawPreview(QPainter &p)
{
    QPainterPath eye;
    eye.moveTo(0.5, 8.0);
    eye.cubicTo(3.0, 3.0, 13.0, 3.0, 15.5, 8.0);
    eye.cubicTo(13.0, 13.0, 3.0, 13.0, 0.5, 8.0);
    eye.closeSubpath();
    p.setPen(QPen(kOutline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(eye);

    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8.0, 8.0), 3.4, 3.4);
    p.setBrush(kOutline);
    p.drawEllipse(QPointF(8.0, 8.0), 1.6, 1.6);
    p.setBrush(Qt::white);
    // A small offset highlight on the pupil.
    p.drawEllipse(QPointF(9.3, 6.7), 0.9, 0.9);
}

void drawExport(QPainter &p)
{
    // A small landscape picture...
    const QRectF frame(1.5, 5.5, 10, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(kSky);
    p.drawRect(frame);
    p.setBrush(kGold);
    p.drawEllipse(QPointF(4.5, 8.2), 1.3, 1.3);
    QPainterPath hills;
    hills.moveTo(1.5, 14.5);
    hills.lineTo(1.5, 12.5);
    hills.lineTo(5.0, 9.5);
    hills.lineTo(7.5, 12.0);
    hills.lineTo(9.0, 10.5);
    hills.lineTo(11.5, 13.0);
    hills.lineTo(11.5, 14.5);
    hills.closeSubpath();
    p.setBrush(kGreen);
    p.drawPath(hills);
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(kOutline));
    p.drawRect(frame);

    // ...sent out by an arrow leaving its upper right corner.
    QPainterPath shaft;
    shaft.moveTo(6.0, 10.0);
    shaft.lineTo(12.0, 4.0);
    QPainterPath head;
    head.moveTo(9.2, 2.0);
    head.lineTo(15.0, 1.0);
    head.lineTo(14.0, 6.8);
    head.closeSubpath();
    // The shaft is turned into a filled area 2.2 wide with flat caps, so it can be united with the
    // head and filled and outlined as one shape.
    QPainterPath whole = QPainterPathStroker(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::FlatCap)).createStroke(shaft);
    whole = whole.united(head);
    haloPath(p, whole, 2.2);
    drawShape(p, whole, kGreen, kGreenDark, 0.8);
}

// Radius 7 around (8, 8) plus half of the 1-unit pen reaches from 0.5 to 15.5, just inside the
// grid.
void circleBadge(QPainter &p)
{
    p.setPen(outlinePen(kBlueDark));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8.0, 8.0), 7.0, 7.0);
}

void drawHelp(QPainter &p)
{
    circleBadge(p);
    QPainterPath hook;
    hook.moveTo(5.6, 6.2);
    hook.cubicTo(5.6, 3.2, 10.5, 3.2, 10.5, 6.0);
    hook.cubicTo(10.5, 7.6, 8.0, 7.8, 8.0, 9.8);
    // Stroked rather than drawn with a brush, because filling this open curve would close it into
    // a solid.
    p.strokePath(hook, QPen(Qt::white, 1.9, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8.0, 12.0), 1.15, 1.15);
}

void drawAbout(QPainter &p)
{
    circleBadge(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8.0, 4.6), 1.2, 1.2);
    QPainterPath stem;
    stem.moveTo(6.0, 7.0);
    stem.lineTo(9.0, 7.0);
    stem.lineTo(9.0, 11.0);
    stem.lineTo(10.0, 11.0);
    stem.lineTo(10.0, 12.5);
    stem.lineTo(6.0, 12.5);
    stem.lineTo(6.0, 11.0);
    stem.lineTo(7.0, 11.0);
    stem.lineTo(7.0, 8.5);
    stem.lineTo(6.0, 8.5);
    stem.closeSubpath();
    p.drawPath(stem);
}

// The dark doorway is painted first, and the door drawn over it. The door's lower edge reaches y
// 15.5, below the frame's 14.5, so it looks swung outward.
void drawExit(QPainter &p)
{
    // Door frame and an open door swung towards the viewer.
    p.setPen(outlinePen(kWoodDark));
    p.setBrush(QColor(0x3b, 0x2a, 0x1a));
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    QPainterPath door;
    door.moveTo(2.5, 1.5);
    door.lineTo(7.5, 3.0);
    door.lineTo(7.5, 15.5);
    door.lineTo(2.5, 14.5);
    door.closeSubpath();
    drawShape(p, door, kWood, kWoodDark);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(QPointF(6.3, 8.8), 0.75, 0.75);

    QPainterPath arrow;
    arrow.moveTo(8.0, 6.8);
    arrow.lineTo(11.5, 6.8);
    arrow.lineTo(11.5, 4.3);
    arrow.lineTo(15.3, 8.0);
    arrow.lineTo(11.5, 11.7);
    arrow.lineTo(11.5, 9.2);
    arrow.lineTo(8.0, 9.2);
    arrow.closeSubpath();
    haloPath(p, arrow, 2.0);
    drawShape(p, arrow, kRed, kRedDark, 0.8);
}

// Eight teeth with four points each give a 32-point rim. half is pi/8 (22.5 degrees), so each root
// spans about ±14 degrees at radius 5.3 and each top about ±9 degrees at radius 7.3.
void drawOptions(QPainter &p)
{
    constexpr int teeth = 8;
    constexpr double outer = 7.3;
    constexpr double inner = 5.3;
    QPolygonF rim;
    for (int i = 0; i < teeth; ++i) {
        const double a = 2.0 * kPi * i / teeth;
        const double half = kPi / teeth;
        // Each tooth slightly narrower at its top than at its root.
        for (const auto &[da, r] : {std::pair {-half * 0.62, inner}, std::pair {-half * 0.40, outer},
                 std::pair {half * 0.40, outer}, std::pair {half * 0.62, inner}})
            rim << QPointF(8.0 + r * std::cos(a + da), 8.0 + r * std::sin(a + da));
    }
    QPainterPath gear;
    gear.addPolygon(rim);
    gear.closeSubpath();
    gear.addEllipse(QPointF(8.0, 8.0), 2.3, 2.3);
    // Odd-even filling turns the inner circle into a hole through the gear.
    gear.setFillRule(Qt::OddEvenFill);
    drawShape(p, gear, kGrey, kGreyDark, 0.9);
}

using Glyph = std::function<void(QPainter &)>;

// Built once, on the first call. A std::map iterates in key order, not in names() order, so a new
// glyph must be added both here and in names().
const std::map<QString, Glyph> &glyphs()
{
    static const std::map<QString, Glyph> table {
        {QStringLiteral("save"), drawSave},
        {QStringLiteral("save-as"), drawSaveAs},
        {QStringLiteral("open"), drawOpen},
        {QStringLiteral("preview"), drawPreview},
        {QStringLiteral("export"), drawExport},
        {QStringLiteral("help"), drawHelp},
        {QStringLiteral("about"), drawAbout},
        {QStringLiteral("exit"), drawExit},
        {QStringLiteral("options"), drawOptions},
    };
    return table;
}

} // namespace

QStringList IconPainter::names()
{
    return {QStringLiteral("save"), QStringLiteral("save-as"), QStringLiteral("open"), QStringLiteral("preview"),
        QStringLiteral("export"), QStringLiteral("help"), QStringLiteral("about"), QStringLiteral("exit"),
        QStringLiteral("options")};
}

QImage IconPainter::render(const QString &name, int size)
{
    // An unknown name returns a null QImage before any image is allocated.
    const auto it = glyphs().find(name);
    if (it == glyphs().end())
        return {};
    // Painting happens in premultiplied format and is converted to straight ARGB32 at the end. The
    // transparent fill leaves every pixel outside the glyph at zero alpha.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The glyphs are drawn in 16 units, so a 32-pixel request scales by 2.0.
    p.scale(size / 16.0, size / 16.0);
    it->second(p);
    // The painter is ended before the image is converted, so all drawing has reached it.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage IconPainter::renderProgramIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Unlike the glyphs, this drawing uses a 32-unit grid, so size 16 scales by 0.5.
    p.scale(size / 32.0, size / 32.0);

    // A dark medallion, so the gilt wreath reads on light and dark task bars alike.
    const QColor medal(0x1f, 0x2c, 0x4d);
    const QColor gilt(0xe6, 0xb4, 0x3c);
    p.setPen(QPen(QColor(0x10, 0x18, 0x2c), 1.0));
    p.setBrush(medal);
    // Radius 15.4 plus half of the 1-unit pen reaches 15.9, keeping the rim inside the 32-unit
    // square.
    p.drawEllipse(QPointF(16.0, 16.0), 15.4, 15.4);

    BranchShape shape;
    shape.centre = QPointF(16.0, 16.4);
    shape.rx = 10.6;
    shape.ry = 10.6;
    shape.startDeg = -62.0;
    shape.endDeg = 66.0;
    LaurelStyle style;
    style.leafLength = 6.4;
    style.leafWidth = 2.9;
    style.tipScale = 0.62;
    style.spacing = 0.62;
    style.outerAngle = 40.0;
    style.leafBend = 0.08;
    style.veins = false;
    style.stemFoot = 0.9;
    style.stemTip = 0.6;
    // The wreath is painted over the medallion and before the star, which lies on top of both.
    LaurelPainter(shape, style).paint(p, 16.0, gilt, medal);

    QPolygonF star;
    // Ten points alternate between radius 5.6 and 2.3, 36 degrees apart. They start at -pi/2,
    // straight up since y grows downward, so point 0 is (16, 11.0). The centre sits at y 16.6,
    // slightly below the medallion's centre.
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2.0 + kPi * i / 5.0;
        const double r = (i % 2 == 0) ? 5.6 : 2.3;
        star << QPointF(16.0 + r * std::cos(a), 16.6 + r * std::sin(a));
    }
    // The star has no pen, so its points stay sharp instead of rounding under a mitred outline.
    p.setPen(Qt::NoPen);
    p.setBrush(gilt);
    p.drawPolygon(star);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
