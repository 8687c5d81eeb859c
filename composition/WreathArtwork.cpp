/*
 * Renders the program's two laurel drawings, their white-on-black form and the About box banner,
 * all by handing one shared branch outline and one of two leaf styles to LaurelPainter.
 * paintWreath picks the style from the drawing number, and renderWreath paints it in black on a
 * fresh white RGB image. renderBanner reuses the full style and the outline, shrunk by one factor,
 * then sets the name, a subtitle and a rule in fixed pixel boxes around the wreath's middle.
 */
#include "composition/WreathArtwork.h"

#include "composition/LaurelPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// The picture's centre column, 400 for the 800-pixel width; both paint calls and scaledShape take
// it as the axis of the branches.
constexpr double kAxis = WreathArtwork::Width / 2.0;

// Both drawings share the outline of the branches: a tall crescent in the outer fifth of the picture on each
// side, its foot near the bottom and its tip curling in towards the top, leaving the middle for the text.
BranchShape wreathShape()
{
    BranchShape shape;
    shape.centre = QPointF(175.0, 222.0);
    shape.rx = 128.0;
    shape.ry = 194.0;
    shape.startDeg = -82.0;
    shape.endDeg = 69.0;
    return shape;
}

LaurelStyle slenderStyle()
{
    LaurelStyle style;
    style.leafLength = 60.0;
    style.leafWidth = 18.0;
    style.tipScale = 0.42;
    style.spacing = 0.56;
    style.bareFoot = 0.55;
    style.outerAngle = 42.0;
    style.leafBend = 0.10;
    style.innerLeaves = false;
    style.stemFoot = 2.8;
    style.stemTip = 1.2;
    return style;
}

LaurelStyle fullStyle()
{
    LaurelStyle style;
    style.leafLength = 60.0;
    style.leafWidth = 18.5;
    style.tipScale = 0.42;
    style.spacing = 0.52;
    style.bareFoot = 0.55;
    style.outerAngle = 40.0;
    style.innerAngle = 40.0;
    style.innerLength = 0.82;
    style.leafBend = 0.09;
    style.innerLeaves = true;
    style.stemFoot = 4.4;
    style.stemTip = 1.6;
    style.berryEvery = 3;
    style.berryRadius = 6.2;
    return style;
}

} // namespace

QImage WreathArtwork::renderWreath(int drawing)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintWreath(p, drawing, Qt::black, Qt::white);
    // Ends painting before the image is returned, while the painter still exists.
    p.end();
    return image;
}

void WreathArtwork::paintWreath(QPainter &painter, int drawing, const QBrush &ink, const QColor &paper,
    const std::function<void(int)> &branch, const WreathGrowth &growth)
{
    // Any drawing other than 2, including 0 or an unknown number, gets the slender style.
    const LaurelPainter laurel(wreathShape(), drawing == 2 ? fullStyle() : slenderStyle());
    laurel.paint(painter, kAxis, ink, paper, branch, growth);
}

QImage WreathArtwork::negative(const QImage &image)
{
    // Converting first gives invertPixels a known 32-bit format; InvertRgb leaves alpha as it is.
    QImage inverted = image.convertToFormat(QImage::Format_RGB32);
    inverted.invertPixels(QImage::InvertRgb);
    return inverted;
}

QImage WreathArtwork::renderBanner()
{
    constexpr int w = 230;
    constexpr int h = 110;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Shrinks the 800-pixel-wide wreath to about 188 pixels (800 x 0.235) inside the 230-pixel
    // banner.
    const double factor = 0.235;
    LaurelStyle style = fullStyle();
    style.leafLength *= factor;
    style.leafWidth *= factor;
    // Stems shrink 1.4 times less than the leaves so they stay visible: a foot of 4.4 becomes
    // about 1.45 pixels, not 1.03.
    style.stemFoot *= factor * 1.4;
    style.stemTip *= factor * 1.4;
    style.berryRadius *= factor * 1.2;
    style.veins = false;
    const BranchShape shape = LaurelPainter::scaledShape(wreathShape(), kAxis, factor, w / 2.0, 2.0);
    LaurelPainter(shape, style).paint(p, w / 2.0, Qt::black, Qt::white);

    QFont title(QStringLiteral("Liberation Serif"));
    title.setPixelSize(27);
    title.setHintingPreference(QFont::PreferNoHinting);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    p.setFont(title);
    p.setPen(Qt::black);
    // The title sits on the bottom of rows 30 to 64 and the subtitle hangs from row 68, so the
    // rule at row 66.5 falls in the gap between them.
    const QRectF titleBox(0, 30, w, 34);
    p.drawText(titleBox, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Corvanta"));

    QFont small(QStringLiteral("Liberation Serif"));
    small.setPixelSize(9);
    small.setHintingPreference(QFont::PreferNoHinting);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    p.setFont(small);
    const QRectF subBox(0, 68, w, 14);
    p.drawText(subBox, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("AWARD LAURELS"));

    // A fine rule between the two lines, as on a festival card.
    p.setPen(QPen(Qt::black, 0.8));
    // A 52-pixel rule centred on the banner's middle column, 115.
    p.drawLine(QPointF(w / 2.0 - 26.0, 66.5), QPointF(w / 2.0 + 26.0, 66.5));
    p.end();
    return image;
}
