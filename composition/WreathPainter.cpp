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
// Leaves are drawn this much longer and broader than their design says, so that each overlaps its neighbours as on a
// real branch.
constexpr double kFullness = 1.1;
// How far a crossed stem runs on beyond the middle, and how far above the feet a shared bow is tied.
constexpr double kFootReach = 22.0;
constexpr double kBowRise = 8.0;

double norm(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

QPointF perpendicular(const QPointF &v)
{
    return QPointF(-v.y(), v.x());
}

// A ribbon's tail of width w from start, curving through control to a notched end; along is the direction from
// control to end and n its normal.
QPainterPath ribbonTailOutline(
    const QPointF &start, const QPointF &control, const QPointF &end, const QPointF &along, const QPointF &n, double w)
{
    QPainterPath path;
    path.moveTo(start + n * (w * 0.3));
    path.quadTo(control + n * (w * 0.5), end + n * (w * 0.5) + along * (w * 0.2));
    path.lineTo(end - along * (w * 0.45));
    path.lineTo(end - n * (w * 0.5) + along * (w * 0.2));
    path.quadTo(control - n * (w * 0.5), start - n * (w * 0.3));
    path.closeSubpath();
    return path;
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
    case LeafShape::Pinna: {
        // Rounded lobes, deep near the rachis and fading towards the tip; a smooth wave, so that the outline has no
        // corners for the rim to round.
        const double lobes = 0.62 + 0.38 * (0.5 + 0.5 * std::cos(2.0 * kPi * 4.5 * u));
        upper = lower = bump(u, 0.45, 0.8) * (1.0 - (1.0 - lobes) * (1.0 - 0.6 * u));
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
    if (shape == LeafShape::Pinna)
        return 48;
    return shape == LeafShape::Oak || shape == LeafShape::Feather || shape == LeafShape::Ivy ? 72 : 28;
}

// Towards the light, which falls on the whole wreath from its upper left: in the left branch's coordinates for the
// left branch (0) and for the right one (1), which is that branch mirrored.
QPointF lightFor(int branch)
{
    return branch == 0 ? QPointF(-0.55, -0.835) : QPointF(0.55, -0.835);
}

// The shaded part of a ball lit from above: the disc less the same disc lifted by the given height, a crescent along
// its lower edge.
QPainterPath crescent(const QPointF &centre, double r, double lift)
{
    const double h = std::sqrt(std::max(0.0, r * r - lift * lift / 4.0));
    const double from = std::atan2(-lift / 2.0, h); // where the two circles cross, right of the centre
    constexpr int steps = 12;
    QPolygonF points;
    // Along the lower circle from the right crossing round underneath to the left one ...
    for (int i = 0; i <= steps; ++i) {
        const double a = from + (kPi - 2.0 * from) * i / steps;
        points.append(centre + QPointF(std::cos(a), std::sin(a)) * r);
    }
    // ... and back along the lifted circle.
    const QPointF lifted = centre - QPointF(0.0, lift);
    const double back = std::atan2(lift / 2.0, h);
    for (int i = steps; i >= 0; --i) {
        const double a = back + (kPi - 2.0 * back) * i / steps;
        points.append(lifted + QPointF(std::cos(a), std::sin(a)) * r);
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// The same number in [-1, 1] for the same seed and index every time, spread evenly.
double wobble(quint32 seed, int index)
{
    quint32 h = seed * 0x9e3779b1u ^ (quint32(index) * 0x85ebca6bu + 0x27d4eb2fu);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return double(h) / 2147483647.5 - 1.0;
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
QImage scratch(
    std::vector<uchar> &memory, const QSize &size, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    if (size.isEmpty())
        return QImage();
    const int depth = format == QImage::Format_Alpha8 ? 1 : 4;
    const qsizetype line = (qsizetype(size.width()) * depth + 3) & ~qsizetype(3);
    const size_t bytes = size_t(line) * size_t(size.height());
    if (memory.size() < bytes)
        memory.resize(bytes);
    return QImage(memory.data(), size.width(), size.height(), line, format);
}

// The memory a thread draws a flat mask and then a branch's ink on: one picture after the other, each used up before
// the next is drawn, so that the same pages serve them all.
std::vector<uchar> &pictureMemory()
{
    thread_local std::vector<uchar> memory;
    return memory;
}

// A coverage mask (Format_Alpha8) mirrored left to right, in memory the thread keeps (valid until its next call).
QImage mirroredCoverage(const QImage &coverage)
{
    thread_local std::vector<uchar> memory;
    QImage result = scratch(memory, coverage.size(), QImage::Format_Alpha8);
    if (result.isNull())
        return QImage();
    const int width = coverage.width();
    uchar *bits = result.bits();
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar *in = coverage.constScanLine(y);
        uchar *out = bits + y * result.bytesPerLine();
        for (int x = 0; x < width; ++x)
            out[x] = in[width - 1 - x];
    }
    return result;
}

// The ink laid down where the coverage mask is: the brush, given in picture coordinates, filled in one go.
QImage inked(const QImage &coverage, const QBrush &ink, const QTransform &toMask)
{
    QImage result = scratch(pictureMemory(), coverage.size());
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

// A metal laid down where a shaded mask is: its alpha is the coverage and one colour channel (channel: 16 red for the
// left branch's light, 8 green for the right one's) the tone, premultiplied (0 shade, 128 body, 255 gleam, blends
// between), which picks between the ink's three brushes, given in picture coordinates. A mirrored mask is read from
// right to left, as the right branch's.
QImage shadedInk(const QImage &mask, int channel, const WreathInk &ink, const QTransform &toMask, bool mirrored)
{
    const QSize size = mask.size();
    if (mask.isNull())
        return QImage();
    // The body's gradient, then each pixel mixed towards the shadow or the gleam colour as far as its tone says: the
    // same colours as the shade and gleam brushes give, which are the body's stops mixed so.
    QImage result = scratch(pictureMemory(), size);
    if (result.isNull())
        return QImage();
    {
        QPainter painter(&result);
        QBrush brush = ink.body;
        brush.setTransform(brush.transform() * toMask);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(result.rect(), brush);
    }
    const int shadow[3] = {ink.shadowColor.red(), ink.shadowColor.green(), ink.shadowColor.blue()};
    const int gleam[3] = {ink.gleamColor.red(), ink.gleamColor.green(), ink.gleamColor.blue()};
    const int shadeScale = int(ink.shadeAmount * 256.0 + 0.5);
    const int gleamScale = int(ink.gleamAmount * 256.0 + 0.5);
    const int last = size.width() - 1;
    uchar *bits = result.bits();
    for (int y = 0; y < size.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(bits + y * result.bytesPerLine());
        for (int x = 0; x < size.width(); ++x) {
            const QRgb m = in[mirrored ? last - x : x];
            const int a = qAlpha(m);
            if (a == 0) {
                out[x] = 0;
                continue;
            }
            const int t = std::min(255, int((m >> channel) & 0xffu) * 255 / a);
            // How far towards the target, in 1/65536: the full amount at tone 0 (shadow) or 255 (gleam), none at 128.
            const int *target = t < 128 ? shadow : gleam;
            const int k = t < 128 ? (128 - t) * 2 * shadeScale : (t - 128) * 2 * gleamScale;
            const QRgb c = out[x];
            const int rgb[3] = {qRed(c), qGreen(c), qBlue(c)};
            int mixedChannel[3];
            for (int i = 0; i < 3; ++i) {
                const int v = rgb[i] + ((target[i] - rgb[i]) * k >> 16);
                mixedChannel[i] = v * a / 255;
            }
            out[x] = qRgba(mixedChannel[0], mixedChannel[1], mixedChannel[2], a);
        }
    }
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
    for (int i = 0; i <= kSamples; ++i) {
        const double f = double(i) / kSamples;
        const double t = from + (to - from) * f;
        // The tip curls in: the arc's radii shrink over its last part.
        const double shrink = 1.0 - design.tipCurl * 0.38 * std::pow(smoothstep((f - 0.55) / 0.45), 1.5);
        m_line.append(QPointF(centre.x() - rx * shrink * std::cos(t), centre.y() - kArcHeight * shrink * std::sin(t)));
    }
    // A twig thins fast near its foot and slowly after: at its tip it is at most a third as wide as at its foot.
    m_line.setStem(design.stemFoot, std::min(design.stemTip, design.stemFoot / 3.0), 0.7);
    if (design.foot != WreathFoot::Apart) {
        // The stem runs on from the foot to the middle under the wreath, sagging a little: to cross the other
        // branch's there and end a little beyond it, or to end under the shared bow.
        const Station foot = stationAt(0.0);
        const QPointF back = -foot.tangent;
        const bool crossed = design.foot == WreathFoot::Crossed;
        const double rise = (crossed ? 20.0 : 4.0) * kPi / 180.0;
        const QPointF heading(std::cos(rise), -std::sin(rise));
        const QPointF middle(kMiddle, foot.point.y() + (crossed ? 1.0 : -kBowRise));
        const QPointF end = middle + heading * (crossed ? kFootReach : design.stemFoot);
        const QPointF c1 = foot.point + back * 60.0;
        const QPointF c2 = middle - heading * 46.0;
        // From the far end towards the foot, evenly enough for the stem's outline.
        QVector<QPointF> run;
        constexpr int pieces = 48;
        const double beyond = norm(end - middle);
        for (int i = 0; i < 8; ++i)
            run.append(end - heading * (beyond * i / 8.0));
        for (int i = pieces; i > 0; --i) {
            const double t = double(i) / pieces;
            const double u = 1.0 - t;
            run.append(u * u * u * foot.point + 3.0 * u * u * t * c1 + 3.0 * u * t * t * c2 + t * t * t * middle);
        }
        m_line.extendFoot(run);
    }
    buildBranch();
}

void WreathPainter::addLeaf(const QPointF &base, const QPointF &direction, double len, const QPointF &curl)
{
    const WreathDesign &d = m_design;
    const QPointF dir = UnitVector(direction);
    // The leaf curls towards the branch's tip, as leaves lie along their twig.
    QPointF side = perpendicular(dir);
    if (QPointF::dotProduct(side, curl) < 0.0)
        side = -side;
    const double halfWidth = len * d.leafWidth * kFullness / 2.0;
    const double bend = d.leafBend * len;
    auto centreAt = [&](double u) { return base + dir * (u * len) + side * (bend * 4.0 * u * (1.0 - u)); };
    auto normalAt = [&](double u) {
        const QPointF along = dir * len + side * (bend * 4.0 * (1.0 - 2.0 * u));
        QPointF n = UnitVector(perpendicular(along));
        if (QPointF::dotProduct(n, side) < 0.0)
            n = -n;
        return n;
    };

    const bool even = d.shape == LeafShape::Oak || d.shape == LeafShape::Feather || d.shape == LeafShape::Pinna;
    const int n = samplesFor(d.shape);
    QVector<QPointF> upper;
    QVector<QPointF> lower;
    QVector<QPointF> middle;
    upper.reserve(n + 1);
    lower.reserve(n + 1);
    middle.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        // Denser near the ends, where the outline turns fastest.
        const double u = even ? double(i) / n : 0.5 - 0.5 * std::cos(kPi * i / n);
        double up = 0.0;
        double down = 0.0;
        profile(d.shape, u, up, down);
        const QPointF c = centreAt(u);
        const QPointF nrm = normalAt(u);
        upper.append(c + nrm * (up * halfWidth));
        lower.append(c - nrm * (down * halfWidth));
        middle.append(c);
    }
    std::reverse(lower.begin(), lower.end());

    Shape leaf;
    smoothTo(leaf.path, upper, true);
    smoothTo(leaf.path, lower, false);
    leaf.path.closeSubpath();
    leaf.rim = std::max(0.7, halfWidth * 0.16);

    // The two halves either side of the midrib: in a metal, the one turned from the light lies in shade, and the lit
    // one catches a highlight along its edge.
    {
        // As polygons through the outline's samples: they lie within a small fraction of a pixel of its curves, and
        // cost far less to fill.
        QPolygonF upperHalf(upper);
        QPolygonF lowerHalf(lower);
        for (int i = int(middle.size()) - 1; i >= 0; --i)
            upperHalf.append(middle[i]);
        for (int i = 0; i < middle.size(); ++i)
            lowerHalf.append(middle[i]);
        // The highlight: a band just inside the lit edge, thinning out towards the base and the tip.
        auto edgeBand = [&](double sign) {
            constexpr int bands = 12;
            QPolygonF band(2 * (bands + 1));
            for (int i = 0; i <= bands; ++i) {
                const double u = 0.12 + 0.74 * i / bands;
                double up = 0.0;
                double down = 0.0;
                profile(d.shape, u, up, down);
                const double w = (sign > 0.0 ? up : down) * halfWidth;
                const double thick = 0.30 * std::sin(kPi * i / bands);
                const QPointF c = centreAt(u);
                const QPointF nrm = normalAt(u) * sign;
                band[i] = c + nrm * (w * 0.90);
                band[2 * bands + 1 - i] = c + nrm * (w * (0.90 - thick));
            }
            QPainterPath path;
            path.addPolygon(band);
            path.closeSubpath();
            return path;
        };
        const QPointF upNormal = normalAt(0.5);
        QPainterPath halves[2];
        halves[0].addPolygon(upperHalf);
        halves[0].closeSubpath();
        halves[1].addPolygon(lowerHalf);
        halves[1].closeSubpath();
        QPainterPath bands[2];
        for (int light = 0; light < 2; ++light) {
            const int lit = QPointF::dotProduct(upNormal, lightFor(light)) > 0.0 ? 0 : 1;
            leaf.shade[light] = halves[1 - lit];
            if (halfWidth >= 2.0) {
                if (bands[lit].isEmpty())
                    bands[lit] = edgeBand(lit == 0 ? 1.0 : -1.0);
                leaf.gleam[light] = bands[lit];
            }
        }
        leaf.sameLight
            = (QPointF::dotProduct(upNormal, lightFor(0)) > 0.0) == (QPointF::dotProduct(upNormal, lightFor(1)) > 0.0);
    }

    if (d.veins && halfWidth >= 2.6 && d.shape != LeafShape::Grain) {
        QVector<QPointF> vein;
        const double end = d.shape == LeafShape::Feather ? 0.92 : 0.78;
        for (int i = 0; i <= 10; ++i)
            vein.append(centreAt(0.06 + (end - 0.06) * i / 10.0));
        smoothTo(leaf.vein, vein, true);
        // An ivy leaf is so broad that a midrib in proportion to it would read as a gash.
        const double rib = d.shape == LeafShape::Feather ? 0.12 : (d.shape == LeafShape::Ivy ? 0.09 : 0.15);
        leaf.veinWidth = std::max(0.6, halfWidth * rib);
        if (d.engravedVeins && halfWidth >= 3.0) {
            // Secondary veins taper out before the edge, as an engraver's cuts do: thin paper wedges from a root on a
            // vein through via to their end, filled rather than stroked.
            const double root = std::max(0.5, leaf.veinWidth * 0.55);
            const auto addWedge = [&](const QPointF &from, const QPointF &via, const QPointF &to, double width) {
                constexpr int steps = 6;
                QPolygonF wedge(2 * steps + 2);
                for (int i = 0; i <= steps; ++i) {
                    const double t = double(i) / steps;
                    const QPointF p = (1 - t) * (1 - t) * from + 2 * t * (1 - t) * via + t * t * to;
                    const QPointF tangent = UnitVector(2 * (1 - t) * (via - from) + 2 * t * (to - via));
                    const QPointF across = perpendicular(tangent) * (width * 0.5 * (1.0 - 0.85 * t));
                    wedge[i] = p + across;
                    wedge[2 * steps + 1 - i] = p - across;
                }
                leaf.fineVeins.addPolygon(wedge);
                leaf.fineVeins.closeSubpath();
            };
            const auto edgeAt = [&](double u, double sign, double reach) {
                double up = 0.0;
                double down = 0.0;
                profile(d.shape, u, up, down);
                return centreAt(u) + normalAt(u) * (sign * (sign > 0.0 ? up : down) * halfWidth * reach);
            };
            if (d.shape == LeafShape::Ivy) {
                // An ivy leaf's veins spread from its stalk like fingers: one to each side lobe, as strong as the
                // midrib at their root, and a weaker pair from the midrib into the middle lobe.
                for (double sign : {1.0, -1.0}) {
                    addWedge(centreAt(0.06), centreAt(0.16) + normalAt(0.16) * (sign * halfWidth * 0.35),
                        edgeAt(0.30, sign, 0.8), leaf.veinWidth * 0.9);
                    addWedge(centreAt(0.46), centreAt(0.52) + normalAt(0.52) * (sign * halfWidth * 0.12),
                        edgeAt(0.64, sign, 0.72), root);
                }
            } else {
                // Pairs leave the midrib at a slant towards the tip.
                const int pairs = std::clamp(int(len / 12.0), 3, 5);
                for (int k = 0; k < pairs; ++k) {
                    const double u = 0.14 + 0.56 * (k + 0.5) / pairs;
                    const double reach = 0.13 + 0.05 * (1.0 - double(k) / pairs);
                    for (double sign : {1.0, -1.0}) {
                        double up = 0.0;
                        double down = 0.0;
                        profile(d.shape, u + reach, up, down);
                        const double w = (sign > 0.0 ? up : down) * halfWidth;
                        addWedge(centreAt(u), centreAt(u + reach * 0.3) + normalAt(u) * (sign * w * 0.42),
                            centreAt(u + reach) + normalAt(u + reach) * (sign * w * 0.68), root);
                    }
                }
            }
            leaf.fineVeins.setFillRule(Qt::WindingFill);
            leaf.fineWidth = d.shape == LeafShape::Ivy ? leaf.veinWidth : root;
        }
    }
    if (d.shape == LeafShape::Grain) {
        // A grain's crease, and its awn: a bristle running on from the tip, stout enough to print in foil.
        QVector<QPointF> crease;
        for (int i = 0; i <= 6; ++i)
            crease.append(centreAt(0.18 + 0.6 * i / 6.0));
        smoothTo(leaf.vein, crease, true);
        leaf.veinWidth = std::max(0.5, halfWidth * 0.16);
        m_shapes.append(leaf);

        Shape awn;
        const QPointF tip = centreAt(0.97);
        const QPointF far = tip + dir * (len * 0.95) + side * (len * 0.12);
        const QPointF control = tip + dir * (len * 0.5);
        const double w = std::max(0.55, halfWidth * 0.2);
        const QPointF nrm = perpendicular(dir);
        awn.path.moveTo(tip + nrm * w);
        awn.path.quadTo(control + nrm * (w * 0.6), far);
        awn.path.quadTo(control - nrm * (w * 0.6), tip - nrm * w);
        awn.path.closeSubpath();
        m_shapes.append(awn);
        return;
    }
    m_shapes.append(leaf);
}

void WreathPainter::addStem()
{
    const double total = m_line.length();
    const double from = -m_line.footExtension();
    const int steps = std::max(24, int((total - from) / 6.0));
    QVector<QPointF> left;
    QVector<QPointF> right;
    QVector<QPointF> middle;
    m_line.stemSides(from, total, steps, &left, &right, &middle);
    // The foot (or the end of a stem run on beyond it) is cut cleanly at a slant, as a gardener cuts a twig; the tip
    // runs out to a point.
    const Station foot = stationAt(from);
    const double footHalf = stemWidthAt(from) / 2.0;
    left.first() = foot.point + foot.outward * footHalf + foot.tangent * (footHalf * 1.4);
    const Station end = stationAt(total);
    const QPointF point = end.point + end.tangent * (stemWidthAt(total) * 2.0);
    std::reverse(right.begin(), right.end());
    Shape stem;
    smoothTo(stem.path, left, true);
    stem.path.lineTo(point);
    smoothTo(stem.path, right, false);
    stem.path.closeSubpath();
    m_stem = int(m_shapes.size());
    // The stem's two sides: the outer one faces up and out, the inner one down and in.
    QVector<QPointF> back = middle;
    std::reverse(back.begin(), back.end());
    QPainterPath outer;
    smoothTo(outer, left, true);
    outer.lineTo(point);
    smoothTo(outer, back, false);
    outer.closeSubpath();
    QPainterPath inner;
    smoothTo(inner, middle, true);
    inner.lineTo(point);
    smoothTo(inner, right, false);
    inner.closeSubpath();
    const Station at = stationAt(total * 0.4);
    for (int light = 0; light < 2; ++light)
        stem.shade[light] = QPointF::dotProduct(at.outward, lightFor(light)) > 0.0 ? inner : outer;
    stem.sameLight
        = (QPointF::dotProduct(at.outward, lightFor(0)) > 0.0) == (QPointF::dotProduct(at.outward, lightFor(1)) > 0.0);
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
        // Two berries on short stalks, on the inner side between the leaves, each with a curved glint on its upper
        // side (a dot there would read as an eye).
        const double r = size * 0.11;
        QVector<Shape> berries;
        for (int k = 0; k < 2; ++k) {
            const double angle = (k == 0 ? 44.0 : 84.0) * kPi / 180.0;
            const QPointF dir = at.tangent * std::cos(angle) - at.outward * std::sin(angle);
            const QPointF centre = at.point + dir * (r * (k == 0 ? 3.4 : 2.5));
            addStalk(at.point, centre, std::max(0.8, r * 0.3));
            Shape berry;
            berry.path.addEllipse(centre, r, r);
            berry.rim = std::max(0.6, r * 0.22);
            const double from = 200.0 * kPi / 180.0;
            const double to = 250.0 * kPi / 180.0;
            auto onGlint = [&](double a) { return centre + QPointF(std::cos(a), std::sin(a)) * (r * 0.62); };
            berry.vein.moveTo(onGlint(from));
            berry.vein.quadTo(centre
                    + QPointF(std::cos((from + to) / 2.0), std::sin((from + to) / 2.0)) * (r * 0.62 / std::cos(0.22)),
                onGlint(to));
            berry.veinWidth = std::max(0.5, r * 0.2);
            berry.shade[0] = berry.shade[1] = crescent(centre, r, r * 0.55);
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
        {
            // The half of the olive below its long axis lies in shade.
            QPolygonF half;
            for (int i = 0; i <= 16; ++i) {
                const QPointF along = dir * (-std::cos(kPi * i / 16.0) * rl);
                half.append(centre + along + n * (std::sin(kPi * i / 16.0) * rw * (n.y() > 0.0 ? 1.0 : -1.0)));
            }
            for (int i = 16; i >= 0; --i)
                half.append(centre + dir * (-std::cos(kPi * i / 16.0) * rl));
            olive.shade[0].addPolygon(half);
            olive.shade[0].closeSubpath();
            olive.shade[1] = olive.shade[0];
        }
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
        m_shapes.append(nut);

        Shape cup;
        const QPointF rimAt = cupAt + dir * (len * 0.36);
        cup.path.moveTo(rimAt + n * (w * 1.05));
        cup.path.quadTo(cupAt - dir * (len * 0.08) + n * (w * 0.95), cupAt - dir * (len * 0.06));
        cup.path.quadTo(cupAt - dir * (len * 0.08) - n * (w * 0.95), rimAt - n * (w * 1.05));
        // The rim is scalloped where the cup's scales end.
        constexpr int scallops = 4;
        for (int k = 0; k < scallops; ++k) {
            const double a = -1.05 + 2.1 * k / scallops;
            const double b = -1.05 + 2.1 * (k + 1) / scallops;
            cup.path.quadTo(rimAt + n * (w * (a + b) / 2.0) + dir * (len * 0.09), rimAt + n * (w * b));
        }
        cup.path.closeSubpath();
        cup.rim = std::max(0.6, w * 0.14);
        // Its scales: staggered rows of small paper chevrons pointing to the rim.
        for (int row = 0; row < 3; ++row) {
            const double along = len * (0.02 + 0.11 * row);
            const int across = row == 0 ? 2 : 3;
            for (int k = 0; k < across; ++k) {
                const double off = (k - (across - 1) / 2.0) * 0.62 * w;
                const QPointF p = cupAt + dir * along + n * off;
                const QPointF a = p - n * (w * 0.2) - dir * (len * 0.05);
                const QPointF b = p + n * (w * 0.2) - dir * (len * 0.05);
                const QPointF t = dir * std::max(0.45, w * 0.12);
                cup.fineVeins.addPolygon(QPolygonF({a, p, b, b - t, p - t, a - t}));
                cup.fineVeins.closeSubpath();
            }
        }
        cup.fineVeins.setFillRule(Qt::WindingFill);
        cup.fineWidth = std::max(0.45, w * 0.12);
        // In a metal, the cup lies in shade, and the half of the nut below its long axis.
        cup.shade[0] = cup.shade[1] = cup.path;
        {
            QPolygonF half;
            const double below = n.y() > 0.0 ? 1.0 : -1.0;
            for (int i = 0; i <= 16; ++i) {
                const double u = double(i) / 16.0;
                half.append(cupAt + dir * (u * len)
                    + n * (below * w * 0.92 * bump(u, 0.45, 0.9) * (u < 0.05 ? u / 0.05 : 1.0)));
            }
            for (int i = 16; i >= 0; --i)
                half.append(cupAt + dir * (len * i / 16.0));
            nut.shade[0].addPolygon(half);
            nut.shade[0].closeSubpath();
            nut.shade[1] = nut.shade[0];
        }
        m_shapes.last() = nut;
        m_shapes.append(cup);
        return;
    }
    }
}

WreathTie WreathPainter::tieKind() const
{
    // A shared bow under the middle takes the place of each branch's own tie.
    return m_design.foot == WreathFoot::Bow ? WreathTie::None : m_design.tieKind;
}

void WreathPainter::addTie()
{
    const WreathDesign &d = m_design;
    if (tieKind() == WreathTie::None)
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
        // In a metal the cord is round: its half along the edge turned from the light lies in shade.
        QPainterPath halves[2];
        for (int side = 0; side < 2; ++side) {
            const QPointF towards = at.tangent * (side == 0 ? across : -across);
            QPainterPath half;
            half.addPolygon(QPolygonF({at.point + at.outward * across, at.point + at.outward * across + towards,
                at.point - at.outward * across + towards, at.point - at.outward * across}));
            half.closeSubpath();
            halves[side] = turn.path.intersected(half);
        }
        for (int light = 0; light < 2; ++light)
            turn.shade[light] = halves[QPointF::dotProduct(at.tangent, lightFor(light)) > 0.0 ? 1 : 0];
        turn.sameLight = (QPointF::dotProduct(at.tangent, lightFor(0)) > 0.0)
            == (QPointF::dotProduct(at.tangent, lightFor(1)) > 0.0);
        m_shapes.append(turn);
    }
    if (tieKind() != WreathTie::Ribbon)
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
        tail.path = ribbonTailOutline(start, control, end, along, n, w);
        tail.rim = std::max(0.6, w * 0.1);
        // In a metal, the half of the ribbon along one edge turns from the light: it is folded lengthwise.
        QPainterPath halves[2];
        for (int side = 0; side < 2; ++side) {
            const double sign = side == 0 ? 1.0 : -1.0;
            halves[side].moveTo(start);
            halves[side].quadTo(control, end - along * (w * 0.45));
            halves[side].lineTo(end + n * (sign * w * 0.5) + along * (w * 0.2));
            halves[side].quadTo(control + n * (sign * w * 0.5), start + n * (sign * w * 0.3));
            halves[side].closeSubpath();
        }
        for (int light = 0; light < 2; ++light)
            tail.shade[light] = halves[QPointF::dotProduct(n, lightFor(light)) > 0.0 ? 1 : 0];
        tail.sameLight = (QPointF::dotProduct(n, lightFor(0)) > 0.0) == (QPointF::dotProduct(n, lightFor(1)) > 0.0);
        m_shapes.append(tail);
    }
}

void WreathPainter::addBow()
{
    const WreathDesign &d = m_design;
    if (d.foot != WreathFoot::Bow)
        return;
    // The left half of a bow tied where the stems meet under the middle: a loop lying out along the left stem, a tail
    // hanging from the knot, and the knot itself whole (the right branch draws the same knot over it, so that no seam
    // shows in the middle).
    const double k = 1.6 * std::clamp(d.leafLength / 52.0, 0.85, 1.15);
    const QPointF knot(kMiddle, stationAt(0.0).point.y() - kBowRise);
    auto at = [&](double x, double y) { return knot + QPointF(x, y) * k; };

    Shape tail;
    {
        const QPointF start = at(-1.0, 2.0);
        const QPointF end = at(-13.0, 12.5);
        const QPointF control = at(-4.5, 8.5);
        const QPointF along = UnitVector(end - control);
        const QPointF n = perpendicular(along);
        const double w = 6.5 * k;
        tail.path = ribbonTailOutline(start, control, end, along, n, w);
        tail.rim = std::max(0.6, w * 0.12);
        // In a metal the tail hangs in the knot's shadow.
        tail.shade[0] = tail.shade[1] = tail.path;
    }
    m_shapes.append(tail);

    Shape loop;
    loop.path.moveTo(at(-3.0, -3.5));
    loop.path.cubicTo(at(-12.0, -17.0), at(-33.0, -17.0), at(-33.0, -6.0));
    loop.path.cubicTo(at(-33.0, 3.0), at(-14.0, 4.0), at(-3.0, 3.5));
    loop.path.closeSubpath();
    loop.rim = std::max(0.6, 0.9 * k);
    // The opening of the loop, in paper, and in a metal its lower half, turned from the light, in shade.
    loop.fineVeins.moveTo(at(-11.0, -3.0));
    loop.fineVeins.cubicTo(at(-16.0, -10.5), at(-27.0, -11.5), at(-27.5, -6.0));
    loop.fineVeins.cubicTo(at(-28.0, -2.0), at(-18.0, -1.0), at(-11.0, -3.0));
    loop.fineVeins.closeSubpath();
    loop.fineWidth = 1.0;
    QPainterPath lower;
    lower.addRect(QRectF(at(-40.0, -2.0), at(0.0, 8.0)));
    loop.shade[0] = loop.shade[1] = loop.path.intersected(lower);
    m_shapes.append(loop);

    Shape middle;
    const double r = 5.5 * k;
    middle.path.addEllipse(knot, r, r);
    middle.rim = std::max(0.6, 0.9 * k);
    middle.shade[0] = middle.shade[1] = crescent(knot, r, r * 0.55);
    m_shapes.append(middle);
}

void WreathPainter::buildBranch()
{
    const WreathDesign &d = m_design;
    const double total = m_line.length();
    const int count = std::max(2, d.leafCount);
    const double first
        = d.leafLength * (tieKind() == WreathTie::None ? 0.5 : (tieKind() == WreathTie::Band ? 0.8 : 1.15));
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
    // Fruit hangs on the inner side half a node above every fruitEvery-th node (not the first, nor the last two).
    const bool fruited = d.fruitKind != WreathFruit::None && d.fruitEvery > 0;
    const auto fruitAfter = [&](int i) { return fruited && i >= 1 && i + 2 < nodes.size() && i % d.fruitEvery == 0; };
    for (int i = 0; i < nodes.size(); ++i) {
        const double at = nodes[i];
        const double step = i + 1 < nodes.size() ? nodes[i + 1] - at : nodes[i] - nodes[std::max(0, i - 1)];
        switch (d.arrangement) {
        case LeafArrangement::Pairs:
            leaves.append({at, 1, false, lean, 1.0});
            // In a branch as full as two ranks make it, the inner leaf under a fruit would show only its tip beside
            // the berries: the fruit takes its place.
            if (!(d.doubleRow && fruitAfter(i)))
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
            // The second rank lies outside, between the leaves of the first and hardly steeper, so that most
            // of each of its leaves shows; a much steeper one, or one on the inner side, shows only slivers and
            // points between the front leaves.
            // A feather is too long and narrow for that: behind the front feathers below it, on either side of
            // them, it shows only as a thin sliver along their edges. Its second rank grows on the inner side, as
            // the barbs of a plume do on both sides of its shaft.
            if (d.shape == LeafShape::Feather)
                leaves.append({at + step * 0.5, 0, true, lean * 0.92, 0.8});
            else
                leaves.append({at + step * 0.5, 0, false, lean + 6.0, 0.94});
        }
    }
    // No two leaves alike: each one a little larger or smaller and steeper or flatter than the plan, by a pattern of
    // the design's own.
    const quint32 seed = quint32(d.leafCount) * 7919u + quint32(d.shape) * 104729u + quint32(d.leafLength * 16.0)
        + quint32(d.leanDeg * 64.0) * 31u;
    for (int i = 0; i < leaves.size(); ++i) {
        leaves[i].size *= 1.0 + d.variation * wobble(seed, 2 * i);
        leaves[i].lean *= 1.0 + d.variation * wobble(seed, 2 * i + 1);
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
        addLeaf(base, dir, d.leafLength * kFullness * scaleAt(leaf.s) * leaf.size, at.tangent);
    }
    // The stem runs unbroken over the leaves' rims.
    addStem();
    if (fruited) {
        for (int i = 1; i + 2 < nodes.size(); ++i) {
            if (!fruitAfter(i))
                continue;
            const double step = nodes[i + 1] - nodes[i];
            const double at = nodes[i] + step * 0.5;
            addFruit(stationAt(at), scaleAt(at));
        }
    }
    addTie();
    addBow();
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
            if (shape.fineWidth > 0.0)
                outline.fineVeins = shape.fineVeins;
        }
    });
    return m_outlines;
}

void WreathPainter::paintBranch(QPainter &painter, const WreathInk &ink, const QColor &paper, int light) const
{
    const std::vector<Outlines> &outline = outlines();
    for (int i = 0; i < m_shapes.size(); ++i) {
        const Shape &shape = m_shapes[i];
        if (shape.rim > 0.0)
            painter.fillPath(outline[size_t(i)].rim, paper);
        painter.fillPath(shape.path, ink.body);
        if (ink.shaded) {
            if (!shape.shade[light].isEmpty())
                painter.fillPath(shape.shade[light], ink.shade);
            if (!shape.gleam[light].isEmpty())
                painter.fillPath(shape.gleam[light], ink.gleam);
        }
        if (shape.veinWidth > 0.0)
            painter.fillPath(outline[size_t(i)].vein, paper);
        if (shape.fineWidth > 0.0)
            painter.fillPath(outline[size_t(i)].fineVeins, paper);
    }
}

QImage WreathPainter::branchMask(const QTransform &transform, bool shaded) const
{
    {
        const std::lock_guard<std::mutex> lock(m_masksGuard);
        for (const Mask &mask : m_masks) {
            if (!mask.coverage.isNull() && mask.shaded == shaded && qFuzzyCompare(mask.transform, transform))
                return mask.coverage;
        }
    }
    const QRect pixels = transform.mapRect(m_bounds).toAlignedRect();
    const QSize size(pixels.right() + 1, pixels.bottom() + 1);
    // A metal's mask is drawn where it is kept; a flat one is drawn in the thread's picture memory and kept as its
    // alpha.
    QImage canvas = shaded ? QImage(size, QImage::Format_ARGB32_Premultiplied) : scratch(pictureMemory(), size);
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
            if (!shaded) {
                painter.fillPath(area, Qt::white);
            } else {
                // A metal's tones ride in the colour channels: red under the left branch's light, green under the
                // right one's (0 shade, 128 body, 255 gleam). A shape's shaded parts under the two lights are the
                // same or each other's complement (its two halves), and so are its gleams.
                painter.fillPath(area, QColor(128, 128, 0));
                if (shape.sameLight) {
                    if (!shape.shade[0].isEmpty())
                        painter.fillPath(shape.shade[0], QColor(0, 0, 0));
                    if (!shape.gleam[0].isEmpty())
                        painter.fillPath(shape.gleam[0], QColor(255, 255, 0));
                } else {
                    if (!shape.shade[0].isEmpty())
                        painter.fillPath(shape.shade[0], QColor(0, 128, 0));
                    if (!shape.shade[1].isEmpty())
                        painter.fillPath(shape.shade[1], QColor(128, 0, 0));
                    if (!shape.gleam[0].isEmpty())
                        painter.fillPath(shape.gleam[0], QColor(255, 0, 0));
                    if (!shape.gleam[1].isEmpty())
                        painter.fillPath(shape.gleam[1], QColor(0, 255, 0));
                }
            }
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
            if (shape.fineWidth > 0.0) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillPath(shape.fineVeins, Qt::transparent);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
    }
    QImage coverage = shaded ? canvas : canvas.convertToFormat(QImage::Format_Alpha8);
    const std::lock_guard<std::mutex> lock(m_masksGuard);
    m_masks[m_nextMask] = {transform, shaded, coverage};
    m_nextMask = (m_nextMask + 1) % 2;
    return coverage;
}

bool WreathPainter::paintOnPicture(QPainter &painter, const WreathInk &ink) const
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

    // The ink of one branch from its mask (in a metal, with its tones under the given light), with the brushes given
    // in the picture's coordinates mapped to the mask's pixels by toMask.
    const auto inkedBranch = [&](const QImage &mask, int light, const QTransform &toMask, bool mirrored = false) {
        if (ink.shaded)
            return shadedInk(mask, light == 0 ? 16 : 8, ink, toMask, mirrored);
        return inked(mirrored ? mirroredCoverage(mask) : mask, ink.body, toMask);
    };

    // Each branch in a picture of its own, at the same fraction of a pixel as on the device.
    const QPoint origin(int(std::floor(box.left())), int(std::floor(box.top())));
    const QTransform toMask = toDevice * QTransform::fromTranslate(-origin.x(), -origin.y());
    const QImage mask = branchMask(toMask, ink.shaded);
    if (mask.isNull())
        return false;
    QImage left = inkedBranch(mask, 0, toMask);
    if (left.isNull())
        return false;

    painter.save();
    painter.resetTransform();
    // The masks hold the rims and veins as clear pixels already; a painter that replaces what lies under it (for a
    // transparent picture) would also clear the other branch's ink where the two branches' rectangles overlap.
    if (painter.compositionMode() == QPainter::CompositionMode_Source)
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(origin, left);
    // The right branch's ink takes the same memory.
    left = QImage();
    // The right branch is the left one's mirror image about the picture's middle; when that falls on a pixel edge or
    // centre, so are its pixels: the left branch's mask, mirrored. The ink is not mirrored: the light comes from the
    // same side for both branches.
    const double twiceMiddle = 2.0 * (toDevice.dx() + toDevice.m11() * kMiddle);
    if (std::abs(twiceMiddle - std::round(twiceMiddle)) < 1e-6) {
        const QPoint rightOrigin(int(std::round(twiceMiddle)) - origin.x() - mask.width(), origin.y());
        const QTransform toRightMask = toDevice * QTransform::fromTranslate(-rightOrigin.x(), -rightOrigin.y());
        painter.drawImage(rightOrigin, inkedBranch(mask, 1, toRightMask, true));
    } else {
        const QTransform mirrored = QTransform(-1.0, 0.0, 0.0, 1.0, 2.0 * kMiddle, 0.0) * toDevice;
        const QRectF rightBox = mirrored.mapRect(m_bounds);
        const QPoint rightOrigin(int(std::floor(rightBox.left())), int(std::floor(rightBox.top())));
        const QTransform shift = QTransform::fromTranslate(-rightOrigin.x(), -rightOrigin.y());
        painter.drawImage(rightOrigin, inkedBranch(branchMask(mirrored * shift, ink.shaded), 1, toDevice * shift));
    }
    painter.restore();
    return true;
}

void WreathPainter::paint(QPainter &painter, const QBrush &ink, const QColor &paper) const
{
    paint(painter, WreathInk(ink), paper);
}

void WreathPainter::paint(QPainter &painter, const WreathInk &ink, const QColor &paper,
    const std::function<void(int)> &branch, const WreathGrowth &growth) const
{
    const bool grown = growth.complete();
    if (!branch && grown && paintOnPicture(painter, ink))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (branch)
        branch(0);
    if (grown)
        paintBranch(painter, ink, paper, 0);
    else
        paintGrowingBranch(painter, ink, paper, growth, 0);
    // The right branch is the left one mirrored; its ink is mirrored back, so that the light stays where it is.
    const QTransform mirror(-1.0, 0.0, 0.0, 1.0, 2.0 * kMiddle, 0.0);
    painter.setTransform(mirror, true);
    if (branch)
        branch(1);
    if (grown)
        paintBranch(painter, ink.transformed(mirror), paper, 1);
    else
        paintGrowingBranch(painter, ink.transformed(mirror), paper, growth, 1);
    painter.restore();
}

const std::vector<double> &WreathPainter::places() const
{
    // A shape sits where the centre-line comes nearest its first point: a leaf's or a stalk's base, a berry's edge.
    // The growth starts where the stem does, under the wreath's middle when it runs on beyond the foot.
    std::call_once(m_placed, [this] {
        const double from = -m_line.footExtension();
        const double span = m_line.length() - from;
        m_places.reserve(size_t(m_shapes.size()));
        for (const Shape &shape : m_shapes) {
            const QPointF first = shape.path.elementCount() > 0 ? QPointF(shape.path.elementAt(0)) : QPointF();
            m_places.push_back(span > 0.0 ? std::clamp((m_line.nearestTo(first) - from) / span, 0.0, 1.0) : 0.0);
        }
    });
    return m_places;
}

void WreathPainter::paintGrowingBranch(
    QPainter &painter, const WreathInk &ink, const QColor &paper, const WreathGrowth &growth, int light) const
{
    const std::vector<Outlines> &outline = outlines();
    const std::vector<double> &place = places();
    // The stem reaches as far as the growth: cut off across a band along the centre-line.
    QPainterPath reach;
    {
        const double from = -m_line.footExtension();
        const double end = from + (m_line.length() - from) * growth.stemReach();
        const double width = m_design.stemFoot * 4.0 + 8.0;
        QPolygonF band;
        QPolygonF back;
        if (end > from) {
            const int steps = std::max(2, int((end - from) / 2.0));
            for (int i = 0; i <= steps; ++i) {
                const Station at = stationAt(from + (end - from) * i / steps);
                band.append(at.point + at.outward * width);
                back.prepend(at.point - at.outward * width);
            }
            band += back;
            reach.addPolygon(band);
            reach.closeSubpath();
        }
    }
    for (int i = 0; i < m_shapes.size(); ++i) {
        const Shape &shape = m_shapes[i];
        QTransform grow;
        if (i == m_stem) {
            if (reach.isEmpty())
                continue;
        } else {
            const double scale = growth.scaleAt(place[size_t(i)]);
            if (scale <= 0.0)
                continue;
            // Each shape grows from its base.
            const QPointF base = shape.path.elementCount() > 0 ? QPointF(shape.path.elementAt(0)) : QPointF();
            grow = QTransform::fromTranslate(-base.x(), -base.y()) * QTransform::fromScale(scale, scale)
                * QTransform::fromTranslate(base.x(), base.y());
        }
        const auto part
            = [&](const QPainterPath &path) { return i == m_stem ? path.intersected(reach) : grow.map(path); };
        if (shape.rim > 0.0 && i != m_stem)
            painter.fillPath(part(outline[size_t(i)].rim), paper);
        painter.fillPath(part(shape.path), ink.body);
        if (ink.shaded) {
            if (!shape.shade[light].isEmpty())
                painter.fillPath(part(shape.shade[light]), ink.shade);
            if (!shape.gleam[light].isEmpty())
                painter.fillPath(part(shape.gleam[light]), ink.gleam);
        }
        if (shape.veinWidth > 0.0)
            painter.fillPath(part(outline[size_t(i)].vein), paper);
        if (shape.fineWidth > 0.0)
            painter.fillPath(part(outline[size_t(i)].fineVeins), paper);
    }
}
