#include "composition/WreathPainter.h"

#include "composition/Polyline.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 600;
constexpr double kMiddle = 400.0; // the picture's middle, 800 / 2
// The arc of the classic pictures: its leftmost point and its height.
constexpr double kLeftmost = 47.0;
constexpr double kArcWidth = 128.0;
constexpr double kCentreY = 222.0;
constexpr double kArcHeight = 194.0;
constexpr double kStartDeg = -82.0;
// Larger masks (a print at thousands of pixels, drawn in strips) would cost more memory than the paths they stand for.
constexpr double kMaxMaskPixels = 1.0e6;

double norm(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

QPointF perpendicular(const QPointF &v)
{
    return QPointF(-v.y(), v.x());
}

// A smooth curve through the points: quadratic pieces between the midpoints, so that it keeps to the polygon's
// shape without corners. The first and last points are reached exactly (a leaf's base and tip stay sharp).
void smoothTo(QPainterPath &path, const QVector<QPointF> &points, bool move)
{
    const int n = int(points.size());
    if (n == 0)
        return;
    if (move)
        path.moveTo(points.constFirst());
    else
        path.lineTo(points.constFirst());
    if (n == 2) {
        path.lineTo(points[1]);
        return;
    }
    for (int i = 1; i < n - 2; ++i)
        path.quadTo(points[i], (points[i] + points[i + 1]) / 2.0);
    path.quadTo(points[n - 2], points[n - 1]);
}

// A bump from 0 at u = 0 to 1 at its widest (a / (a + b)) and back to 0 at u = 1.
double bump(double u, double a, double b)
{
    if (u <= 0.0 || u >= 1.0)
        return 0.0;
    const double peak = a / (a + b);
    return std::pow(u, a) * std::pow(1.0 - u, b) / (std::pow(peak, a) * std::pow(1.0 - peak, b));
}

// The half-width of a leaf at u (0 base, 1 tip) on its upper (towards the branch tip) and lower sides, relative to
// the leaf's half-width.
void profile(LeafShape shape, double u, double &upper, double &lower)
{
    switch (shape) {
    case LeafShape::Laurel:
        upper = lower = bump(u, 0.75, 1.0);
        return;
    case LeafShape::Olive:
        upper = lower = bump(u, 0.9, 1.0);
        return;
    case LeafShape::Bay:
        upper = lower = bump(u, 0.6, 0.72);
        return;
    case LeafShape::Myrtle:
        upper = lower = bump(u, 0.55, 0.6);
        return;
    case LeafShape::Frond:
        upper = lower = bump(u, 0.3, 1.0);
        return;
    case LeafShape::Grain:
        upper = lower = bump(u, 0.8, 0.5);
        return;
    case LeafShape::Oak: {
        // Four rounded lobes a side, shallow sinuses between them.
        const double lobes = 0.60 + 0.40 * std::pow(std::abs(std::sin(kPi * (3.5 * u + 0.12))), 0.6);
        upper = lower = bump(u, 0.7, 0.75) * lobes;
        return;
    }
    case LeafShape::Ivy: {
        const double side = std::exp(-std::pow((u - 0.30) / 0.14, 2.0));
        const double middle = 0.62 * bump(u, 0.7, 0.8);
        upper = lower = std::pow(std::pow(side, 4.0) + std::pow(middle, 4.0), 0.25);
        return;
    }
    case LeafShape::Feather: {
        const double vane = bump(u, 0.35, 0.55);
        double notch = 1.0;
        for (double at : {0.42, 0.66})
            notch -= 0.45 * std::exp(-std::pow((u - at) / 0.018, 2.0));
        upper = vane * 0.55;
        lower = vane * notch;
        return;
    }
    }
    upper = lower = bump(u, 0.75, 1.0);
}

int samplesFor(LeafShape shape)
{
    return shape == LeafShape::Oak || shape == LeafShape::Feather || shape == LeafShape::Ivy ? 72 : 28;
}

// The subpaths of a path as polygons, in its own coordinates, flattened finely enough for a device at the scale
// given.
QList<QPolygonF> flattened(const QPainterPath &path, double sx, double sy)
{
    // Curves are flattened to a quarter of a device pixel.
    QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform::fromScale(2.0 * sx, 2.0 * sy));
    const QTransform back = QTransform::fromScale(0.5 / sx, 0.5 / sy);
    for (QPolygonF &polygon : polygons)
        polygon = back.map(polygon);
    return polygons;
}

double signedArea(const QPolygonF &polygon)
{
    double twice = 0.0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF &a = polygon[i];
        const QPointF &b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2.0;
}

// Adds to area (winding fill) the region a round-jointed, round-capped line of the given half-width along the polygon
// covers, as QPainterPathStroker's outline does; of a closed polygon only its outer edge, the polygon filled with it.
// The edge runs along the line's left side (a closed polygon is turned so that its outside lies there), round where
// the line turns away from that side and through the corner where it turns towards it; such a corner, when sharp, also
// gets a disc of the half-width, so that no gap opens there. Every piece has the same orientation, so that they add
// up. Arcs are smooth on a device at the scale given.
void addStroke(QPainterPath &area, const QPolygonF &line, double half, double sx, double sy)
{
    // Squared lengths: this runs for every point of every outline.
    auto apart = [](const QPointF &a, const QPointF &b, double by) {
        const QPointF d = a - b;
        return d.x() * d.x() + d.y() * d.y() > by * by;
    };
    QPolygonF points;
    points.reserve(2 * line.size());
    for (const QPointF &p : line) {
        if (points.isEmpty() || apart(p, points.constLast(), 1e-9))
            points.append(p);
    }
    if (points.isEmpty())
        return;
    const bool closed = points.size() > 2 && !apart(points.constFirst(), points.constLast(), 1e-6);
    if (closed) {
        points.removeLast();
        if (signedArea(points) > 0.0)
            std::reverse(points.begin(), points.end());
    } else {
        // Along one side and back along the other: the ends become half-turns, drawn as round caps.
        for (int i = int(points.size()) - 2; i > 0; --i)
            points.append(points[i]);
    }
    const int n = int(points.size());
    const double radius = half * std::max(sx, sy);
    const double step = radius > 0.1 ? std::acos(1.0 - 0.1 / radius) : kPi / 4.0;
    // Where the line turns by less than this (the tangent of 8 degrees), a rounded corner would differ by a
    // hundredth of a pixel or less.
    const double sharp = 0.14;

    QPolygonF edge;
    edge.reserve(3 * n + 16);
    QVector<QPointF> discs;
    if (n == 1) {
        discs.append(points[0]);
    } else {
        auto offsetOf = [&](int i) {
            const QPointF d = points[(i + 1) % n] - points[i];
            return perpendicular(d) * (half / std::sqrt(d.x() * d.x() + d.y() * d.y()));
        };
        QPointF offset = offsetOf(n - 1);
        for (int i = 0; i < n; ++i) {
            const QPointF corner = points[i];
            const QPointF next = offsetOf(i);
            const double cross = offset.x() * next.y() - offset.y() * next.x();
            const double dot = QPointF::dotProduct(offset, next);
            if (dot > 0.0 && std::abs(cross) < sharp * dot) {
                edge.append(corner + next);
                edge.append(points[(i + 1) % n] + next);
                offset = next;
                continue;
            }
            // A half-turn (a cap) goes round the outside.
            const double turn = std::abs(cross) < 1e-12 * half * half && dot < 0.0 ? -kPi : std::atan2(cross, dot);
            if (turn < 0.0) {
                edge.append(corner + offset);
                const int steps = std::max(1, int(std::ceil(-turn / (2.0 * step))));
                for (int k = 1; k <= steps; ++k) {
                    const double a = turn * k / steps;
                    const double c = std::cos(a);
                    const double si = std::sin(a);
                    edge.append(corner + QPointF(offset.x() * c - offset.y() * si, offset.x() * si + offset.y() * c));
                }
            } else {
                edge.append(corner + offset);
                edge.append(corner);
                edge.append(corner + next);
                discs.append(corner);
            }
            edge.append(points[(i + 1) % n] + next);
            offset = next;
        }
        if (signedArea(edge) < 0.0)
            std::reverse(edge.begin(), edge.end());
        edge.append(edge.constFirst());
        area.addPolygon(edge);
    }
    const int sides = std::clamp(int(std::ceil(kPi / step)), 8, 64);
    for (const QPointF &centre : discs) {
        QPolygonF disc;
        disc.reserve(sides + 1);
        for (int k = 0; k <= sides; ++k) {
            const double a = 2.0 * kPi * k / sides;
            disc.append(centre + QPointF(std::cos(a), std::sin(a)) * half);
        }
        area.addPolygon(disc);
    }
}

// A picture in memory the thread keeps for its next one (valid until then). Masks and their ink come at much the same
// sizes again and again, and fresh memory of that size costs more than the drawing on some machines.
QImage scratch(std::vector<uchar> &memory, const QSize &size)
{
    const size_t bytes = size_t(size.width()) * 4 * size_t(size.height());
    if (size.isEmpty())
        return QImage();
    if (memory.size() < bytes)
        memory.resize(bytes);
    return QImage(memory.data(), size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied);
}

// The ink laid down where the coverage mask is: the brush, given in picture coordinates, filled in one go.
QImage inked(const QImage &coverage, const QBrush &ink, const QTransform &toMask)
{
    thread_local std::vector<uchar> memory;
    QImage result = scratch(memory, coverage.size());
    if (coverage.isNull() || result.isNull())
        return QImage();
    QPainter painter(&result);
    QBrush brush = ink;
    brush.setTransform(ink.transform() * toMask);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(result.rect(), brush);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, coverage);
    painter.end();
    return result;
}

double smoothstep(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

} // namespace

WreathPainter::WreathPainter(const WreathDesign &design)
    : m_design(design)
{
    const double rx = kArcWidth * design.bow;
    const QPointF centre(kLeftmost + rx, kCentreY);
    const double from = kStartDeg * kPi / 180.0;
    const double to = (kStartDeg + design.sweepDeg + 22.0 * design.tipCurl) * kPi / 180.0;
    m_points.reserve(kSamples + 1);
    m_lengths.reserve(kSamples + 1);
    double run = 0.0;
    for (int i = 0; i <= kSamples; ++i) {
        const double f = double(i) / kSamples;
        const double t = from + (to - from) * f;
        // The tip curls in: the arc's radii shrink over its last part.
        const double shrink = 1.0 - design.tipCurl * 0.38 * std::pow(smoothstep((f - 0.55) / 0.45), 1.5);
        const QPointF p(centre.x() - rx * shrink * std::cos(t), centre.y() - kArcHeight * shrink * std::sin(t));
        if (!m_points.isEmpty())
            run += norm(p - m_points.constLast());
        m_points.append(p);
        m_lengths.append(run);
    }
    buildBranch();
}

WreathPainter::Station WreathPainter::stationAt(double s) const
{
    const PolylinePoint along = PointAlong(m_points, m_lengths, s);
    Station st;
    st.point = along.point;
    st.tangent = along.tangent;
    // The left branch grows upwards around the middle: its outer side lies to the left of the direction of growth.
    st.outward = QPointF(st.tangent.y(), -st.tangent.x());
    return st;
}

double WreathPainter::stemWidthAt(double s) const
{
    const double f = std::clamp(s / m_lengths.constLast(), 0.0, 1.0);
    return m_design.stemFoot + (m_design.stemTip - m_design.stemFoot) * f;
}

void WreathPainter::addLeaf(const QPointF &base, const QPointF &direction, double len, const QPointF &curl)
{
    const WreathDesign &d = m_design;
    const QPointF dir = UnitVector(direction);
    // The leaf curls towards the branch's tip, as leaves lie along their twig.
    QPointF side = perpendicular(dir);
    if (QPointF::dotProduct(side, curl) < 0.0)
        side = -side;
    const double halfWidth = len * d.leafWidth / 2.0;
    const double bend = d.leafBend * len;
    auto centreAt = [&](double u) { return base + dir * (u * len) + side * (bend * 4.0 * u * (1.0 - u)); };
    auto normalAt = [&](double u) {
        const QPointF along = dir * len + side * (bend * 4.0 * (1.0 - 2.0 * u));
        QPointF n = UnitVector(perpendicular(along));
        if (QPointF::dotProduct(n, side) < 0.0)
            n = -n;
        return n;
    };

    const int n = samplesFor(d.shape);
    QVector<QPointF> upper;
    QVector<QPointF> lower;
    upper.reserve(n + 1);
    lower.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        // Denser near the ends, where the outline turns fastest.
        const double u = d.shape == LeafShape::Oak || d.shape == LeafShape::Feather ? double(i) / n
                                                                                    : 0.5 - 0.5 * std::cos(kPi * i / n);
        double up = 0.0;
        double down = 0.0;
        profile(d.shape, u, up, down);
        const QPointF c = centreAt(u);
        const QPointF nrm = normalAt(u);
        upper.append(c + nrm * (up * halfWidth));
        lower.append(c - nrm * (down * halfWidth));
    }
    std::reverse(lower.begin(), lower.end());

    Shape leaf;
    smoothTo(leaf.path, upper, true);
    smoothTo(leaf.path, lower, false);
    leaf.path.closeSubpath();
    leaf.rim = std::max(0.7, halfWidth * 0.16);
    if (d.veins && halfWidth >= 2.6 && d.shape != LeafShape::Grain) {
        QVector<QPointF> vein;
        const double end = d.shape == LeafShape::Feather ? 0.92 : 0.78;
        for (int i = 0; i <= 10; ++i)
            vein.append(centreAt(0.06 + (end - 0.06) * i / 10.0));
        smoothTo(leaf.vein, vein, true);
        leaf.veinWidth = std::max(0.6, halfWidth * (d.shape == LeafShape::Feather ? 0.12 : 0.15));
    }
    if (d.shape == LeafShape::Grain) {
        // A grain's crease, and its awn: a fine bristle running on from the tip.
        QVector<QPointF> crease;
        for (int i = 0; i <= 6; ++i)
            crease.append(centreAt(0.18 + 0.6 * i / 6.0));
        smoothTo(leaf.vein, crease, true);
        leaf.veinWidth = std::max(0.5, halfWidth * 0.16);
        m_shapes.append(leaf);

        Shape awn;
        const QPointF tip = centreAt(1.0);
        const QPointF far = tip + dir * (len * 1.15) + side * (len * 0.18);
        const QPointF control = tip + dir * (len * 0.6);
        const double w = std::max(0.45, halfWidth * 0.14);
        const QPointF nrm = perpendicular(dir);
        awn.path.moveTo(tip + nrm * w);
        awn.path.quadTo(control + nrm * (w * 0.5), far);
        awn.path.quadTo(control - nrm * (w * 0.5), tip - nrm * w);
        awn.path.closeSubpath();
        m_shapes.append(awn);
        return;
    }
    m_shapes.append(leaf);
}

void WreathPainter::addStem()
{
    const double total = m_lengths.constLast();
    const int steps = std::max(24, int(total / 6.0));
    QVector<QPointF> left;
    QVector<QPointF> right;
    for (int i = 0; i <= steps; ++i) {
        const double s = total * i / steps;
        const Station st = stationAt(s);
        const double half = stemWidthAt(s) / 2.0;
        left.append(st.point + st.outward * half);
        right.append(st.point - st.outward * half);
    }
    std::reverse(right.begin(), right.end());
    Shape stem;
    smoothTo(stem.path, left, true);
    // A rounded end at the tip and a square cut at the foot.
    const Station end = stationAt(total);
    stem.path.quadTo(end.point + end.tangent * (stemWidthAt(total) * 0.8), right.constFirst());
    smoothTo(stem.path, right, false);
    stem.path.closeSubpath();
    m_stem = int(m_shapes.size());
    m_shapes.append(stem);
}

void WreathPainter::addFruit(const Station &at, double scale)
{
    const WreathDesign &d = m_design;
    const double size = d.leafLength * (0.55 + 0.45 * scale);
    Shape stalk;
    auto addStalk = [&](const QPointF &from, const QPointF &to, double width) {
        const QPointF n = UnitVector(perpendicular(to - from)) * (width / 2.0);
        const QPointF mid = (from + to) / 2.0 + (to - from) * 0.08;
        QPainterPath p;
        p.moveTo(from + n);
        p.quadTo(mid + n * 0.7, to + n * 0.6);
        p.lineTo(to - n * 0.6);
        p.quadTo(mid - n * 0.7, from - n);
        p.closeSubpath();
        stalk.path.addPath(p);
    };

    switch (d.fruitKind) {
    case WreathFruit::None:
        return;
    case WreathFruit::Berries: {
        // Two berries on short stalks, on the inner side between the leaves.
        const double r = size * 0.11;
        QVector<Shape> berries;
        for (int k = 0; k < 2; ++k) {
            const double angle = (k == 0 ? 48.0 : 82.0) * kPi / 180.0;
            const QPointF dir = at.tangent * std::cos(angle) - at.outward * std::sin(angle);
            const QPointF centre = at.point + dir * (r * (k == 0 ? 3.6 : 2.6));
            addStalk(at.point, centre, std::max(0.8, r * 0.3));
            Shape berry;
            berry.path.addEllipse(centre, r, r);
            berry.rim = std::max(0.6, r * 0.22);
            berry.vein.addEllipse(centre + QPointF(-r * 0.32, -r * 0.32), r * 0.12, r * 0.12);
            berry.veinWidth = r * 0.24;
            berries.append(berry);
        }
        m_shapes.append(stalk);
        m_shapes.append(berries);
        return;
    }
    case WreathFruit::Olives: {
        const double angle = 58.0 * kPi / 180.0;
        const QPointF dir = at.tangent * std::cos(angle) - at.outward * std::sin(angle);
        const double rl = size * 0.14;
        const double rw = size * 0.095;
        const QPointF centre = at.point + dir * (rl * 2.1);
        addStalk(at.point, centre - dir * (rl * 0.9), std::max(0.8, rw * 0.22));
        m_shapes.append(stalk);
        Shape olive;
        const QPointF n = perpendicular(dir);
        QVector<QPointF> a;
        QVector<QPointF> b;
        for (int i = 0; i <= 16; ++i) {
            const double t = kPi * i / 16.0;
            const QPointF along = dir * (-std::cos(t) * rl);
            a.append(centre + along + n * (std::sin(t) * rw));
            b.append(centre - along - n * (std::sin(t) * rw));
        }
        smoothTo(olive.path, a, true);
        smoothTo(olive.path, b, false);
        olive.path.closeSubpath();
        olive.rim = std::max(0.6, rw * 0.2);
        olive.vein.addEllipse(centre - dir * (rl * 0.25) - n * (rw * 0.35), rw * 0.12, rl * 0.12);
        olive.veinWidth = rw * 0.25;
        m_shapes.append(olive);
        return;
    }
    case WreathFruit::Acorns: {
        // An acorn leaning out between the inner leaves: a scaled cup and an egg-shaped nut.
        const double angle = 66.0 * kPi / 180.0;
        const QPointF dir = at.tangent * std::cos(angle) - at.outward * std::sin(angle);
        const QPointF n = perpendicular(dir);
        const double len = size * 0.44;
        const double w = len * 0.36;
        const QPointF cupAt = at.point + dir * (len * 0.7);
        addStalk(at.point, cupAt, std::max(0.9, w * 0.22));
        m_shapes.append(stalk);

        Shape nut;
        QVector<QPointF> a;
        QVector<QPointF> b;
        for (int i = 0; i <= 16; ++i) {
            const double u = double(i) / 16.0;
            const double half = w * 0.92 * bump(u, 0.45, 0.9) * (u < 0.05 ? u / 0.05 : 1.0);
            a.append(cupAt + dir * (u * len) + n * half);
            b.append(cupAt + dir * (u * len) - n * half);
        }
        std::reverse(b.begin(), b.end());
        smoothTo(nut.path, a, true);
        smoothTo(nut.path, b, false);
        nut.path.closeSubpath();
        nut.rim = std::max(0.6, w * 0.14);
        nut.vein.moveTo(cupAt + dir * (len * 0.45) + n * (w * 0.35));
        nut.vein.lineTo(cupAt + dir * (len * 0.72) + n * (w * 0.25));
        nut.veinWidth = std::max(0.5, w * 0.12);
        m_shapes.append(nut);

        Shape cup;
        const QPointF rimAt = cupAt + dir * (len * 0.36);
        cup.path.moveTo(rimAt + n * (w * 1.05));
        cup.path.quadTo(cupAt - dir * (len * 0.08) + n * (w * 0.95), cupAt - dir * (len * 0.06));
        cup.path.quadTo(cupAt - dir * (len * 0.08) - n * (w * 0.95), rimAt - n * (w * 1.05));
        cup.path.quadTo(rimAt + dir * (len * 0.06), rimAt + n * (w * 1.05));
        cup.path.closeSubpath();
        cup.rim = std::max(0.6, w * 0.14);
        // The cup's scales: two paper lines across it.
        for (double k : {0.12, 0.26}) {
            cup.vein.moveTo(cupAt + dir * (len * k) + n * (w * 0.85));
            cup.vein.quadTo(cupAt + dir * (len * (k - 0.06)), cupAt + dir * (len * k) - n * (w * 0.85));
        }
        cup.veinWidth = std::max(0.5, w * 0.1);
        m_shapes.append(cup);
        return;
    }
    }
}

void WreathPainter::addTie()
{
    const WreathDesign &d = m_design;
    if (d.tieKind == WreathTie::None)
        return;
    const double s0 = d.leafLength * (d.tieKind == WreathTie::Ribbon ? 0.55 : 0.18);
    const double cord = std::max(2.6, d.stemFoot * 0.9);
    const double across = d.stemFoot * 2.4 + 7.0;
    for (int k = 0; k < 3; ++k) {
        const Station at = stationAt(s0 + k * cord * 1.25);
        // Each turn of cord slants a little, as it would wound around the stem.
        const QPointF a = at.point + at.outward * (across / 2.0) + at.tangent * (cord * 0.35);
        const QPointF b = at.point - at.outward * (across / 2.0) - at.tangent * (cord * 0.35);
        const QPointF t = at.tangent * (cord / 2.0);
        Shape turn;
        turn.path.moveTo(a + t);
        turn.path.quadTo(at.point + t + at.tangent * (cord * 0.3), b + t);
        turn.path.quadTo(b - at.outward * (cord * 0.5), b - t);
        turn.path.quadTo(at.point - t + at.tangent * (cord * 0.3), a - t);
        turn.path.quadTo(a + at.outward * (cord * 0.5), a + t);
        turn.path.closeSubpath();
        turn.rim = std::max(0.6, cord * 0.3);
        m_shapes.append(turn);
    }
    if (d.tieKind != WreathTie::Ribbon)
        return;
    // Two ribbon ends fluttering from the band towards the middle, each cut with a swallowtail.
    const Station at = stationAt(s0 + cord * 1.25);
    const double w = d.leafLength * 0.17;
    for (int k = 0; k < 2; ++k) {
        const QPointF start = at.point - at.tangent * (cord * 0.5);
        const QPointF end = k == 0 ? start - at.tangent * (d.leafLength * 0.62) + at.outward * (d.leafLength * 0.2)
                                   : start - at.tangent * (d.leafLength * 0.3) + at.outward * (d.leafLength * 0.5);
        const QPointF control = (start + end) / 2.0 + at.outward * (d.leafLength * (k == 0 ? 0.16 : -0.04))
            - at.tangent * (d.leafLength * (k == 0 ? 0.0 : 0.12));
        const QPointF along = UnitVector(end - control);
        const QPointF n = perpendicular(along);
        Shape tail;
        tail.path.moveTo(start + n * (w * 0.3));
        tail.path.quadTo(control + n * (w * 0.5), end + n * (w * 0.5) + along * (w * 0.2));
        tail.path.lineTo(end - along * (w * 0.45));
        tail.path.lineTo(end - n * (w * 0.5) + along * (w * 0.2));
        tail.path.quadTo(control - n * (w * 0.5), start - n * (w * 0.3));
        tail.path.closeSubpath();
        tail.rim = std::max(0.6, w * 0.1);
        m_shapes.append(tail);
    }
}

void WreathPainter::buildBranch()
{
    const WreathDesign &d = m_design;
    const double total = m_lengths.constLast();
    const int count = std::max(2, d.leafCount);
    const double first
        = d.leafLength * (d.tieKind == WreathTie::None ? 0.5 : (d.tieKind == WreathTie::Band ? 0.8 : 1.15));
    const double last = total - d.leafLength * d.tipRatio * 0.75;

    // Nodes come closer together towards the tip as the leaves grow smaller.
    QVector<double> nodes;
    double run = 0.0;
    QVector<double> steps;
    for (int i = 0; i < count - 1; ++i) {
        const double w = 1.0 - (1.0 - d.tipRatio) * double(i) / (count - 1);
        steps.append(w);
        run += w;
    }
    double s = first;
    nodes.append(s);
    for (double w : steps) {
        s += (last - first) * w / run;
        nodes.append(s);
    }
    auto scaleAt = [&](double at) {
        const double f = std::clamp(at / total, 0.0, 1.0);
        return 1.0 - (1.0 - d.tipRatio) * std::pow(f, 1.1);
    };

    struct Leaf
    {
        double s;
        int layer; // 0 behind, 1 the main rank
        bool inner;
        double lean;
        double size;
    };
    QVector<Leaf> leaves;
    const double lean = d.leanDeg;
    for (int i = 0; i < nodes.size(); ++i) {
        const double at = nodes[i];
        const double step = i + 1 < nodes.size() ? nodes[i + 1] - at : nodes[i] - nodes[std::max(0, i - 1)];
        switch (d.arrangement) {
        case LeafArrangement::Pairs:
            leaves.append({at, 1, false, lean, 1.0});
            leaves.append({at, 1, true, lean * 0.92, 0.86});
            break;
        case LeafArrangement::Alternating:
            leaves.append({at, 1, false, lean, 1.0});
            if (at + step * 0.5 < last)
                leaves.append({at + step * 0.5, 1, true, lean * 0.92, 0.86});
            break;
        case LeafArrangement::Staggered:
            leaves.append({at, 1, false, i % 2 ? lean + 20.0 : lean, i % 2 ? 0.84 : 1.0});
            break;
        case LeafArrangement::Single:
            leaves.append({at, 1, false, lean, 1.0});
            break;
        }
        if (d.doubleRow && at + step * 0.5 < last) {
            leaves.append({at + step * 0.5, 0, false, lean + 30.0, 0.92});
            leaves.append({at + step * 0.5, 0, true, lean + 26.0, 0.8});
        }
    }
    // Back rank first; within a rank tip first, so that each lower leaf lies over the foot of the one above it.
    std::sort(leaves.begin(), leaves.end(),
        [](const Leaf &a, const Leaf &b) { return a.layer != b.layer ? a.layer < b.layer : a.s > b.s; });

    const double tipLen = d.leafLength * d.tipRatio * 1.05;
    const Station end = stationAt(total);
    addLeaf(end.point - end.tangent * (tipLen * 0.1), end.tangent, tipLen, -end.outward);
    for (const Leaf &leaf : leaves) {
        const Station at = stationAt(leaf.s);
        const double angle = leaf.lean * kPi / 180.0;
        const QPointF normal = leaf.inner ? -at.outward : at.outward;
        const QPointF dir = at.tangent * std::cos(angle) + normal * std::sin(angle);
        const QPointF base = at.point + normal * (stemWidthAt(leaf.s) * 0.3);
        addLeaf(base, dir, d.leafLength * scaleAt(leaf.s) * leaf.size, at.tangent);
    }
    // The stem runs unbroken over the leaves' rims.
    addStem();
    if (d.fruitKind != WreathFruit::None && d.fruitEvery > 0) {
        for (int i = 1; i + 2 < nodes.size(); ++i) {
            if (i % d.fruitEvery != 0)
                continue;
            const double step = nodes[i + 1] - nodes[i];
            const double at = nodes[i] + step * 0.5;
            addFruit(stationAt(at), scaleAt(at));
        }
    }
    addTie();
    for (const Shape &shape : m_shapes) {
        const double rim = shape.rim + 1.0;
        m_bounds |= shape.path.controlPointRect().adjusted(-rim, -rim, rim, rim);
    }
}

const std::vector<WreathPainter::Outlines> &WreathPainter::outlines() const
{
    // The rims and veins are stroked once; painting then only fills.
    std::call_once(m_outlined, [this] {
        m_outlines.resize(size_t(m_shapes.size()));
        for (int i = 0; i < m_shapes.size(); ++i) {
            const Shape &shape = m_shapes[i];
            Outlines &outline = m_outlines[size_t(i)];
            if (shape.rim > 0.0) {
                QPainterPathStroker stroker;
                stroker.setWidth(shape.rim * 2.0);
                stroker.setCapStyle(Qt::RoundCap);
                stroker.setJoinStyle(Qt::RoundJoin);
                outline.rim = stroker.createStroke(shape.path);
            }
            if (shape.veinWidth > 0.0) {
                QPainterPathStroker stroker;
                stroker.setWidth(shape.veinWidth);
                stroker.setCapStyle(Qt::RoundCap);
                stroker.setJoinStyle(Qt::RoundJoin);
                outline.vein = stroker.createStroke(shape.vein);
            }
        }
    });
    return m_outlines;
}

void WreathPainter::paintBranch(QPainter &painter, const QBrush &ink, const QColor &paper) const
{
    const std::vector<Outlines> &outline = outlines();
    for (int i = 0; i < m_shapes.size(); ++i) {
        const Shape &shape = m_shapes[i];
        if (shape.rim > 0.0)
            painter.fillPath(outline[size_t(i)].rim, paper);
        painter.fillPath(shape.path, ink);
        if (shape.veinWidth > 0.0)
            painter.fillPath(outline[size_t(i)].vein, paper);
    }
}

QImage WreathPainter::branchMask(const QTransform &transform) const
{
    {
        const std::lock_guard<std::mutex> lock(m_masksGuard);
        for (const Mask &mask : m_masks) {
            if (!mask.coverage.isNull() && qFuzzyCompare(mask.transform, transform))
                return mask.coverage;
        }
    }
    const QRect pixels = transform.mapRect(m_bounds).toAlignedRect();
    thread_local std::vector<uchar> memory;
    QImage canvas = scratch(memory, QSize(pixels.right() + 1, pixels.bottom() + 1));
    if (canvas.isNull())
        return QImage();
    canvas.fill(Qt::transparent);
    {
        // The paper's rims and veins clear the ink under them, as the paper colour covers it on a picture.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(transform);
        // Everything goes to the mask as polygons, flattened for its scale, and the rims and veins as pieces of
        // line: stroking the curves would take longer than the whole drawing.
        const double sx = transform.m11();
        const double sy = transform.m22();
        for (const Shape &shape : m_shapes) {
            const QList<QPolygonF> outline = flattened(shape.path, sx, sy);
            if (shape.rim > 0.0) {
                QPainterPath rim;
                rim.setFillRule(Qt::WindingFill);
                for (const QPolygonF &polygon : outline)
                    addStroke(rim, polygon, shape.rim, sx, sy);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillPath(rim, Qt::transparent);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            QPainterPath area;
            area.setFillRule(shape.path.fillRule());
            for (const QPolygonF &polygon : outline)
                area.addPolygon(polygon);
            painter.fillPath(area, Qt::white);
            if (shape.veinWidth > 0.0) {
                QPainterPath vein;
                vein.setFillRule(Qt::WindingFill);
                const int last = shape.vein.elementCount() - 1;
                if (last > 0 && QPointF(shape.vein.elementAt(last)) == QPointF(shape.vein.elementAt(0))) {
                    // A fruit's highlight, a dot smaller than the line around it: its stroke keeps the size it has on
                    // every other device, and costs little.
                    QPainterPathStroker stroker;
                    stroker.setWidth(shape.veinWidth);
                    stroker.setCapStyle(Qt::RoundCap);
                    stroker.setJoinStyle(Qt::RoundJoin);
                    vein = stroker.createStroke(shape.vein);
                } else {
                    for (const QPolygonF &polygon : flattened(shape.vein, sx, sy))
                        addStroke(vein, polygon, shape.veinWidth / 2.0, sx, sy);
                }
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillPath(vein, Qt::transparent);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
    }
    QImage coverage = canvas.convertToFormat(QImage::Format_Alpha8);
    const std::lock_guard<std::mutex> lock(m_masksGuard);
    m_masks[m_nextMask] = {transform, coverage};
    m_nextMask = (m_nextMask + 1) % 2;
    return coverage;
}

bool WreathPainter::paintOnPicture(QPainter &painter, const QBrush &ink) const
{
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->depth() > 32
        || device->devicePixelRatio() != 1.0)
        return false;
    const QTransform toDevice = painter.combinedTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0.0 || toDevice.m22() <= 0.0)
        return false;
    const QRectF box = toDevice.mapRect(m_bounds);
    if (box.isEmpty() || box.width() * box.height() > kMaxMaskPixels)
        return false;
    // Where only a part of the branch shows (a strip of a larger picture), its paths cost less than a mask of all.
    QRectF shown = box & QRectF(0.0, 0.0, device->width(), device->height());
    if (painter.hasClipping())
        shown &= toDevice.mapRect(painter.clipBoundingRect());
    if (shown.width() * shown.height() < 0.9 * box.width() * box.height())
        return false;

    // Each branch in a picture of its own, at the same fraction of a pixel as on the device.
    const QPoint origin(int(std::floor(box.left())), int(std::floor(box.top())));
    const QTransform toMask = toDevice * QTransform::fromTranslate(-origin.x(), -origin.y());
    const QImage coverage = branchMask(toMask);
    if (coverage.isNull())
        return false;
    const QImage left = inked(coverage, ink, toMask);
    if (left.isNull())
        return false;

    painter.save();
    painter.resetTransform();
    painter.drawImage(origin, left);
    // The right branch is the left one's mirror image about the picture's middle; when that falls on a pixel edge or
    // centre, so are its pixels.
    const double twiceMiddle = 2.0 * (toDevice.dx() + toDevice.m11() * kMiddle);
    if (std::abs(twiceMiddle - std::round(twiceMiddle)) < 1e-6) {
        painter.setTransform(QTransform(-1.0, 0.0, 0.0, 1.0, std::round(twiceMiddle), 0.0));
        painter.drawImage(origin, left);
    } else {
        const QTransform mirrored = QTransform(-1.0, 0.0, 0.0, 1.0, 2.0 * kMiddle, 0.0) * toDevice;
        const QRectF rightBox = mirrored.mapRect(m_bounds);
        const QPoint rightOrigin(int(std::floor(rightBox.left())), int(std::floor(rightBox.top())));
        const QTransform toRightMask = mirrored * QTransform::fromTranslate(-rightOrigin.x(), -rightOrigin.y());
        painter.drawImage(rightOrigin, inked(branchMask(toRightMask), ink, toRightMask));
    }
    painter.restore();
    return true;
}

void WreathPainter::paint(QPainter &painter, const QBrush &ink, const QColor &paper, const WreathGrowth &growth) const
{
    if (!growth.complete()) {
        paintGrowing(painter, ink, paper, growth);
        return;
    }
    if (paintOnPicture(painter, ink))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintBranch(painter, ink, paper);
    painter.translate(2.0 * kMiddle, 0.0);
    painter.scale(-1.0, 1.0);
    paintBranch(painter, ink, paper);
    painter.restore();
}

const std::vector<double> &WreathPainter::places() const
{
    // A shape sits where the centre-line comes nearest its first point: a leaf's or a stalk's base, a berry's edge.
    std::call_once(m_placed, [this] {
        const double total = m_lengths.constLast();
        m_places.reserve(size_t(m_shapes.size()));
        for (const Shape &shape : m_shapes) {
            const QPointF first = shape.path.elementCount() > 0 ? QPointF(shape.path.elementAt(0)) : QPointF();
            int nearest = 0;
            double best = -1.0;
            for (int i = 0; i < m_points.size(); ++i) {
                const QPointF d = m_points[i] - first;
                const double distance = d.x() * d.x() + d.y() * d.y();
                if (best < 0.0 || distance < best) {
                    best = distance;
                    nearest = i;
                }
            }
            m_places.push_back(total > 0.0 ? m_lengths[nearest] / total : 0.0);
        }
    });
    return m_places;
}

void WreathPainter::paintGrowing(
    QPainter &painter, const QBrush &ink, const QColor &paper, const WreathGrowth &growth) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintGrowingBranch(painter, ink, paper, growth);
    painter.translate(2.0 * kMiddle, 0.0);
    painter.scale(-1.0, 1.0);
    paintGrowingBranch(painter, ink, paper, growth);
    painter.restore();
}

void WreathPainter::paintGrowingBranch(
    QPainter &painter, const QBrush &ink, const QColor &paper, const WreathGrowth &growth) const
{
    const std::vector<Outlines> &outline = outlines();
    const std::vector<double> &place = places();
    // The stem reaches as far as the growth: cut off across a band along the centre-line.
    QPainterPath reach;
    {
        const double end = m_lengths.constLast() * growth.stemReach();
        const double width = m_design.stemFoot * 4.0 + 8.0;
        QPolygonF band;
        QPolygonF back;
        for (int i = 0; i < m_points.size() && m_lengths[i] <= end; ++i) {
            const Station at = stationAt(m_lengths[i]);
            band.append(at.point + at.outward * width);
            back.prepend(at.point - at.outward * width);
        }
        if (band.size() > 1) {
            band += back;
            reach.addPolygon(band);
            reach.closeSubpath();
        }
    }
    for (int i = 0; i < m_shapes.size(); ++i) {
        const Shape &shape = m_shapes[i];
        if (i == m_stem) {
            if (!reach.isEmpty())
                painter.fillPath(shape.path.intersected(reach), ink);
            continue;
        }
        const double scale = growth.scaleAt(place[size_t(i)]);
        if (scale <= 0.0)
            continue;
        // Each shape grows from its base.
        const QPointF base = shape.path.elementCount() > 0 ? QPointF(shape.path.elementAt(0)) : QPointF();
        const QTransform grow = QTransform::fromTranslate(-base.x(), -base.y()) * QTransform::fromScale(scale, scale)
            * QTransform::fromTranslate(base.x(), base.y());
        if (shape.rim > 0.0)
            painter.fillPath(grow.map(outline[size_t(i)].rim), paper);
        painter.fillPath(grow.map(shape.path), ink);
        if (shape.veinWidth > 0.0)
            painter.fillPath(grow.map(outline[size_t(i)].vein), paper);
    }
}
