/*
 * Paints a mirrored pair of laurel branches. The constructor samples the left branch's elliptic
 * arc into a BranchLine, and paint draws that branch, then the same branch again under a
 * horizontal mirror about axisX. For each branch, paintBranch walks the line by arc length and
 * places leaves whose size shrinks towards the tip. It paints the tip leaf first, then the other
 * leaves from tip to foot, then the stem and last the berries. The WreathGrowth scales each part
 * by its position along the branch.
 */
#include "composition/LaurelPainter.h"

#include "composition/Polyline.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLaurelPi = 3.14159265358979323846;
// The arc is split into this many equal angle steps, giving one more point than this.
constexpr int kLaurelSamples = 1200;

// Point of the quadratic Bézier at parameter u: a at 0, b at 1.
QPointF quadraticAt(const QPointF &a, const QPointF &control, const QPointF &b, double u)
{
    const double v = 1.0 - u;
    return v * v * a + 2.0 * u * v * control + u * u * b;
}

} // namespace

LaurelPainter::LaurelPainter(const BranchShape &shape, const LaurelStyle &style)
    : m_shape(shape)
    , m_style(style)
{
    const double from = shape.startDeg * kLaurelPi / 180.0;
    const double to = shape.endDeg * kLaurelPi / 180.0;
    for (int i = 0; i <= kLaurelSamples; ++i) {
        const double t = from + (to - from) * i / kLaurelSamples;
        // Angle 0 gives the ellipse's leftmost point, and y is subtracted so that positive angles
        // go up on screen; startDeg -80 lands just left of the centre and ry·sin 80° below it.
        m_line.append(QPointF(shape.centre.x() - shape.rx * std::cos(t), shape.centre.y() - shape.ry * std::sin(t)));
    }
    m_line.setEllipse(shape.centre, shape.rx, shape.ry);
    m_line.setStem(style.stemFoot, style.stemTip, 1.0);
}

BranchShape LaurelPainter::scaledShape(
    const BranchShape &shape, double oldAxisX, double factor, double newAxisX, double dy)
{
    BranchShape scaled = shape;
    // x is scaled about the old axis and moved to the new one, while y is scaled about 0 and
    // shifted by dy; with old axis 400, centre x 300, factor 0.5 and new axis 200, the centre
    // lands at x 150.
    scaled.centre = QPointF(newAxisX + (shape.centre.x() - oldAxisX) * factor, shape.centre.y() * factor + dy);
    scaled.rx = shape.rx * factor;
    scaled.ry = shape.ry * factor;
    return scaled;
}

double LaurelPainter::scaleAt(double s) const
{
    const double f = std::clamp(s / m_line.length(), 0.0, 1.0);
    // Size factor 1 at the foot, falling to tipScale at the tip; with tipScale 0.42, halfway along
    // gives 1 − 0.58 · 0.5^1.25 ≈ 0.76.
    return 1.0 - (1.0 - m_style.tipScale) * std::pow(f, 1.25);
}

void LaurelPainter::paint(QPainter &painter, double axisX, const QBrush &ink, const QColor &paper,
    const std::function<void(int)> &branch, const WreathGrowth &growth) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (branch)
        branch(0);
    paintBranch(painter, ink, paper, growth);
    painter.translate(2.0 * axisX, 0.0);
    // Translate then scale maps x to 2·axisX − x, so with axisX 400 a point at 300 lands at 500.
    painter.scale(-1.0, 1.0);
    // A gradient in the ink is mirrored back: the light falls from the same side on both branches.
    QBrush unmirrored = ink;
    unmirrored.setTransform(ink.transform() * QTransform(-1.0, 0.0, 0.0, 1.0, 2.0 * axisX, 0.0));
    if (branch)
        branch(1);
    paintBranch(painter, unmirrored, paper, growth);
    painter.restore();
}

void LaurelPainter::paintStem(QPainter &painter, const QBrush &ink, double reach) const
{
    const double total = m_line.length() * reach;
    if (total <= 0.0)
        return;
    // One step per 2 px of stem, but at least 16: 100 px gives 50, 20 px gives 16.
    const int steps = std::max(16, int(total / 2.0));
    QVector<QPointF> left;
    QVector<QPointF> right;
    m_line.stemSides(0.0, total, steps, &left, &right);
    QPainterPath stem;
    // The outline runs up the left side and back down the right, closing into one filled band.
    stem.moveTo(left.constFirst());
    for (int i = 1; i < left.size(); ++i)
        stem.lineTo(left[i]);
    for (int i = right.size() - 1; i >= 0; --i)
        stem.lineTo(right[i]);
    stem.closeSubpath();
    painter.fillPath(stem, ink);
}

void LaurelPainter::paintLeaf(QPainter &painter, const QPointF &base, const QPointF &direction, double len,
    double width, double bend, const QBrush &ink, const QColor &paper) const
{
    const QPointF d = UnitVector(direction);
    QPointF side(-d.y(), d.x());
    // Curl the leaf towards the branch tip (upwards), as laurel leaves lie along their twig.
    if (side.y() > 0.0)
        side = -side;
    const QPointF tip = base + d * len;
    const QPointF control = base + d * (len * 0.5) + side * (bend * len);
    auto mid = [&](double u) { return quadraticAt(base, control, tip, u); };

    // Widest a little below the middle, pointed at both ends.
    const QPointF a1 = mid(0.22) + side * (width * 0.78);
    const QPointF a2 = mid(0.70) + side * (width * 0.56);
    const QPointF b1 = mid(0.22) - side * (width * 0.78);
    const QPointF b2 = mid(0.70) - side * (width * 0.56);
    QPainterPath leaf;
    leaf.moveTo(base);
    leaf.cubicTo(a1, a2, tip);
    leaf.cubicTo(b2, b1, base);
    leaf.closeSubpath();

    // A thin paper rim keeps overlapping leaves apart, as in an engraving.
    const double rim = std::max(0.6, width * 0.09);
    // The pen is centred on the outline and the fill below covers its inner half, so a paper band
    // of width rim shows outside the leaf; stroking after filling would paint paper over the
    // leaf's edge.
    painter.strokePath(leaf, QPen(paper, rim * 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(leaf, ink);

    if (m_style.veins && width >= 4.0) {
        QPainterPath vein;
        vein.moveTo(mid(0.10));
        // Nine points along the midrib from 10% to 78% of the leaf; leaves narrower than 4 px get
        // no vein.
        for (int i = 1; i <= 8; ++i)
            vein.lineTo(mid(0.10 + 0.68 * i / 8.0));
        painter.strokePath(vein, QPen(paper, std::max(0.7, width * 0.075), Qt::SolidLine, Qt::RoundCap));
    }
}

void LaurelPainter::paintBerry(
    QPainter &painter, const Station &at, double scale, const QBrush &ink, const QColor &paper, double grown) const
{
    // Berries range from 0.65 to 1.0 of berryRadius as the branch scale goes from 0 to 1, times
    // the growth.
    const double r = m_style.berryRadius * (0.65 + 0.35 * scale) * grown;
    const double angle = 64.0 * kLaurelPi / 180.0;
    // 64° off the tangent towards −outward, the side opposite the outer leaves; the berry hangs
    // 3.9 radii out along this direction.
    const QPointF dir = at.tangent * std::cos(angle) - at.outward * std::sin(angle);
    const QPointF centre = at.point + dir * (r * 3.9);
    QPainterPath stalk;
    stalk.moveTo(at.point);
    stalk.quadTo(at.point + dir * r + at.tangent * (r * 0.4), centre);
    painter.strokePath(stalk, QPen(ink, std::max(0.8, r * 0.28), Qt::SolidLine, Qt::RoundCap));
    painter.setPen(QPen(paper, std::max(0.6, r * 0.22)));
    painter.setBrush(ink);
    painter.drawEllipse(centre, r, r);
    // The highlight is a paper disc up and to the left of the berry's centre; afterwards the pen
    // stays off and the brush is cleared.
    painter.setPen(Qt::NoPen);
    painter.setBrush(paper);
    painter.drawEllipse(centre + QPointF(-r * 0.35, -r * 0.35), r * 0.24, r * 0.24);
    painter.setBrush(Qt::NoBrush);
}

void LaurelPainter::paintBranch(
    QPainter &painter, const QBrush &ink, const QColor &paper, const WreathGrowth &growth) const
{
    const double total = m_line.length();
    const LaurelStyle &st = m_style;
    const double outerAngle = st.outerAngle * kLaurelPi / 180.0;
    const double innerAngle = st.innerAngle * kLaurelPi / 180.0;

    struct Leaf
    {
        double s;
        bool inner;
    };
    QVector<Leaf> leaves;
    QVector<double> berries;
    // Leaves stop 0.55 of a tip leaf short of the end, where the tip leaf is drawn.
    const double last = total - st.leafLength * st.tipScale * 0.55;
    int innerCount = 0;
    for (double s = st.leafLength * st.bareFoot; s < last;) {
        // The step shrinks with the taper: at the foot, with the default style, it is 0.46 · 56 ≈
        // 25.8 px.
        const double step = st.spacing * st.leafLength * scaleAt(s);
        leaves.append({s, false});
        if (st.innerLeaves) {
            const double si = s + step * 0.5;
            if (si < last) {
                leaves.append({si, true});
                ++innerCount;
                // Every berryEvery-th inner leaf gets a berry a quarter step beyond it, but only
                // when the berry still falls a full step short of the leaf limit.
                if (st.berryEvery > 0 && innerCount % st.berryEvery == 0 && si + step * 0.25 < last - step)
                    berries.append(si + step * 0.25);
            }
        }
        s += step;
    }

    // Tip first, so that each lower leaf lies over the foot of the one above it.
    std::sort(leaves.begin(), leaves.end(), [](const Leaf &a, const Leaf &b) { return a.s > b.s; });

    const double tipLen = st.leafLength * st.tipScale * 1.05;
    const Station end = m_line.stationAt(total);
    // The tip leaf grows with the growth at the branch's end. It is set back 12% of its length
    // along the tangent and has half the usual curl.
    if (const double grown = growth.scaleAt(1.0); grown > 0.0) {
        paintLeaf(painter, end.point - end.tangent * (tipLen * 0.12), end.tangent, tipLen * grown,
            st.leafWidth * st.tipScale * 0.95 * grown, st.leafBend * 0.5, ink, paper);
    }

    for (const Leaf &leaf : leaves) {
        // A growth factor of 0 or less means this part of the branch has not grown yet.
        const double grown = growth.scaleAt(leaf.s / total);
        if (grown <= 0.0)
            continue;
        const Station at = m_line.stationAt(leaf.s);
        const double sc = scaleAt(leaf.s) * grown;
        const double angle = leaf.inner ? innerAngle : outerAngle;
        // Inner leaves stand on the side of the stem opposite the outer ones and are shortened by
        // innerLength.
        const QPointF normal = leaf.inner ? -at.outward : at.outward;
        const QPointF dir = at.tangent * std::cos(angle) + normal * std::sin(angle);
        const double len = st.leafLength * sc * (leaf.inner ? st.innerLength : 1.0);
        const double width = st.leafWidth * sc * (leaf.inner ? st.innerLength : 1.0);
        // The leaf's foot is moved off the centre line by 0.3 of the stem's width there, towards
        // the side the leaf grows on.
        const QPointF base = at.point + normal * (m_line.stemWidthAt(leaf.s) * 0.3);
        paintLeaf(painter, base, dir, len, width, st.leafBend, ink, paper);
    }

    // The stem goes on last so that it runs unbroken through the leaves' paper rims.
    paintStem(painter, ink, growth.stemReach());

    // Berries hang between the inner leaves, in front of them.
    for (double s : berries) {
        // Berries go on after the stem, so the stem does not cover them.
        if (const double grown = growth.scaleAt(s / total); grown > 0.0)
            paintBerry(painter, m_line.stationAt(s), scaleAt(s), ink, paper, grown);
    }
}
