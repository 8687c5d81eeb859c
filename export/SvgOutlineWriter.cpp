/*
 * Turns recorded fills into a compact SVG 1.1 document. SvgPathData walks each subpath: runs of
 * straight segments are cut at corners, and each piece is written as one line when it is straight
 * within 0.35 step, as its own lines when it is short or closed, or as cubics fitted by
 * CurveFitter; recorded curves go out as they are. PathDataWriter rounds each coordinate to a
 * whole number of steps and writes relative commands with as few letters and separators as SVG
 * reads. CompactSvg replaces a plain-colour fill that mirrors an earlier one about a vertical axis
 * with a <use> of it, writes each distinct gradient once, and groups consecutive fills of a named
 * part.
 */
#include "export/SvgOutlineWriter.h"
#include "export/XmlText.h"

#include <QBrush>
#include <QHash>
#include <QLineF>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Point = QPointF;

double dot(const Point &a, const Point &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double length(const Point &a)
{
    return std::sqrt(dot(a, a));
}

Point unit(const Point &a)
{
    const double l = length(a);
    return l > 0 ? a / l : Point();
}

struct Cubic
{
    Point p0, c1, c2, p3;

    Point at(double t) const
    {
        const double s = 1 - t;
        return p0 * (s * s * s) + c1 * (3 * s * s * t) + c2 * (3 * s * t * t) + p3 * (t * t * t);
    }
    Point derivative(double t) const
    {
        const double s = 1 - t;
        return (c1 - p0) * (3 * s * s) + (c2 - c1) * (6 * s * t) + (p3 - c2) * (3 * t * t);
    }
    Point second(double t) const { return (c2 - c1 * 2 + p0) * (6 * (1 - t)) + (p3 - c2 * 2 + c1) * (6 * t); }
};

// One segment of a subpath: a line to `to`, or a cubic through c1, c2 to `to`.
struct Segment
{
    bool curve = false;
    Point c1, c2, to;
};

struct Subpath
{
    Point start;
    std::vector<Segment> segments;
};

std::vector<Subpath> subpathsOf(const QPainterPath &path)
{
    std::vector<Subpath> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A path whose first element is not a move starts its first subpath at that element's
        // point.
        if (e.isMoveTo() || result.empty()) {
            result.push_back({Point(e.x, e.y), {}});
            if (e.isMoveTo())
                continue;
        }
        if (e.isLineTo()) {
            result.back().segments.push_back({false, {}, {}, Point(e.x, e.y)});
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // The curve's second control point and end come from the next two elements, which i +=
            // 2 steps over; a curve without both is dropped.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element to = path.elementAt(i + 2);
            result.back().segments.push_back({true, Point(e.x, e.y), Point(c2.x, c2.y), Point(to.x, to.y)});
            i += 2;
        }
    }
    // A single point draws nothing.
    result.erase(std::remove_if(result.begin(), result.end(), [](const Subpath &s) { return s.segments.empty(); }),
        result.end());
    return result;
}

// Fits cubic curves to points[first..last] (Schneider's method, "Graphics Gems", 1990): a least-squares cubic with
// the given end tangents, its parameters improved by Newton steps while it is close, split at the worst point while
// it is not.
class CurveFitter
{
public:
    CurveFitter(const std::vector<Point> &points, double tolerance)
        : m_points(points)
        , m_tolerance2(tolerance * tolerance)
    {
    }

    std::vector<Cubic> fit()
    {
        // Needs at least two points. The start tangent points from the first point to the second,
        // the end tangent from the last point back to the one before it, the direction fit()
        // expects for tangent2.
        const int last = int(m_points.size()) - 1;
        fit(0, last, unit(m_points[1] - m_points[0]), unit(m_points[size_t(last) - 1] - m_points[size_t(last)]), 0);
        return m_result;
    }

private:
    void fit(int first, int last, Point tangent1, Point tangent2, int depth)
    {
        const Point &p0 = m_points[size_t(first)];
        const Point &p3 = m_points[size_t(last)];
        // Two points leave nothing to fit, and past depth 24 splitting stops: either way the
        // control points lie a third of the chord along the tangents.
        if (last - first == 1 || depth > 24) {
            const double third = length(p3 - p0) / 3;
            m_result.push_back({p0, p0 + tangent1 * third, p3 + tangent2 * third, p3});
            return;
        }
        // Each point gets its share of the run's length so far: steps of 1, 1 and 2 give u = 0,
        // 0.25, 0.5, 1.
        std::vector<double> u = chordLengths(first, last);
        Cubic cubic = generate(first, last, u, tangent1, tangent2);
        int split = 0;
        double error = maxError(first, last, cubic, u, &split);
        // maxError returns a squared distance, so it is compared with the squared tolerance.
        if (error < m_tolerance2) {
            m_result.push_back(cubic);
            return;
        }
        // Within four times the tolerance the parameters are near enough for Newton steps; up to
        // six rounds are tried before splitting.
        if (error < 16 * m_tolerance2) {
            for (int i = 0; i < 6; ++i) {
                reparameterize(first, last, cubic, u);
                cubic = generate(first, last, u, tangent1, tangent2);
                error = maxError(first, last, cubic, u, &split);
                if (error < m_tolerance2) {
                    m_result.push_back(cubic);
                    return;
                }
            }
        }
        // split lies strictly between first and last, since maxError picks from the inner points
        // and this run has at least three, so both neighbours exist. The tangent there runs from
        // the next point to the previous one, the backward direction the first half takes as its
        // end tangent; the second half starts along its negation.
        const Point centre = unit(m_points[size_t(split) - 1] - m_points[size_t(split) + 1]);
        fit(first, split, tangent1, centre, depth + 1);
        fit(split, last, -centre, tangent2, depth + 1);
    }

    std::vector<double> chordLengths(int first, int last) const
    {
        std::vector<double> u(size_t(last - first + 1), 0.0);
        for (int i = first + 1; i <= last; ++i)
            u[size_t(i - first)] = u[size_t(i - first - 1)] + length(m_points[size_t(i)] - m_points[size_t(i - 1)]);
        const double total = u.back();
        // Coincident points give a total of 0, and then every parameter is 0.
        for (double &value : u)
            value = total > 0 ? value / total : 0;
        return u;
    }

    Cubic generate(int first, int last, const std::vector<double> &u, Point tangent1, Point tangent2) const
    {
        const Point &p0 = m_points[size_t(first)];
        const Point &p3 = m_points[size_t(last)];
        // Least-squares normal equations for the control distances alpha1 and alpha2 along the
        // tangents; rest is each point less the curve with both distances 0.
        double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
        for (int i = first; i <= last; ++i) {
            const double t = u[size_t(i - first)], s = 1 - t;
            const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
            const Point a0 = tangent1 * b1, a1 = tangent2 * b2;
            c00 += dot(a0, a0);
            c01 += dot(a0, a1);
            c11 += dot(a1, a1);
            const Point rest = m_points[size_t(i)] - (p0 * (b0 + b1) + p3 * (b2 + b3));
            x0 += dot(a0, rest);
            x1 += dot(a1, rest);
        }
        const double det = c00 * c11 - c01 * c01;
        double alpha1 = det != 0 ? (x0 * c11 - x1 * c01) / det : 0;
        double alpha2 = det != 0 ? (c00 * x1 - c01 * x0) / det : 0;
        const double chord = length(p3 - p0);
        // A singular system gives 0 for both; a distance near zero or negative would put a control
        // point on or behind its end, so both fall back to a third of the chord.
        if (alpha1 < 1e-6 * chord || alpha2 < 1e-6 * chord)
            alpha1 = alpha2 = chord / 3;
        return {p0, p0 + tangent1 * alpha1, p3 + tangent2 * alpha2, p3};
    }

    double maxError(int first, int last, const Cubic &cubic, const std::vector<double> &u, int *split) const
    {
        // With >= below, the last of equally bad inner points wins, and any inner point replaces
        // the middle even with error 0.
        double worst = 0;
        *split = (first + last) / 2;
        for (int i = first + 1; i < last; ++i) {
            const Point d = cubic.at(u[size_t(i - first)]) - m_points[size_t(i)];
            const double error = dot(d, d);
            if (error >= worst) {
                worst = error;
                *split = i;
            }
        }
        // Between two points of the run the curve must not bulge away from the straight edge either.
        for (int i = first; i < last; ++i) {
            const Point middle = (m_points[size_t(i)] + m_points[size_t(i) + 1]) / 2;
            const Point d = cubic.at((u[size_t(i - first)] + u[size_t(i - first) + 1]) / 2) - middle;
            // Dividing the squared miss by 4 halves it as a distance: a midpoint may be off by up
            // to twice the tolerance.
            worst = std::max(worst, dot(d, d) / 4);
        }
        return worst;
    }

    void reparameterize(int first, int last, const Cubic &cubic, std::vector<double> &u) const
    {
        for (int i = first; i <= last; ++i) {
            double &t = u[size_t(i - first)];
            const Point d = cubic.at(t) - m_points[size_t(i)];
            const Point q1 = cubic.derivative(t);
            const double numerator = dot(d, q1);
            // A Newton step on f(t) = (Q(t) - P) . Q'(t), whose derivative is Q' . Q' + (Q - P) .
            // Q''; the result stays within 0..1.
            const double denominator = dot(q1, q1) + dot(d, cubic.second(t));
            if (denominator != 0)
                t = std::clamp(t - numerator / denominator, 0.0, 1.0);
        }
    }

    const std::vector<Point> &m_points;
    double m_tolerance2;
    std::vector<Cubic> m_result;
};

// Writes numbers in whole steps, relative to the last point written, the shortest way SVG reads them.
class PathDataWriter
{
public:
    explicit PathDataWriter(double step)
        : m_step(step)
    {
        // m_decimals is the places of the written numbers: step 0.01 gives 2, so 1234 units is
        // written 12.34; step 1 or more gives 0, and at most 6 are used.
        for (double s = step; s < 0.999 && m_decimals < 6; s *= 10)
            ++m_decimals;
    }

    QByteArray data() const { return m_data; }

    void moveTo(const Point &p)
    {
        const qint64 x = units(p.x()), y = units(p.y());
        // Only the first move is absolute; a later one is relative to the current point, which
        // after z is the previous subpath's start.
        if (m_started) {
            command('m');
            number(x - m_x);
            number(y - m_y);
        } else {
            command('M');
            number(x);
            number(y);
        }
        m_started = true;
        m_x = m_startX = x;
        m_y = m_startY = y;
    }

    void lineTo(const Point &p)
    {
        const qint64 x = units(p.x()), y = units(p.y());
        // A line whose end rounds to the current point writes nothing.
        if (x == m_x && y == m_y)
            return;
        // A line along either axis needs one number: with step 1, from units (10, 5) to (14, 5) is
        // h4.
        if (y == m_y) {
            command('h');
            number(x - m_x);
        } else if (x == m_x) {
            command('v');
            number(y - m_y);
        } else {
            command('l');
            number(x - m_x);
            number(y - m_y);
        }
        m_x = x;
        m_y = y;
    }

    void curveTo(const Cubic &c)
    {
        // A raised quadratic: both control points come from one quadratic control point.
        const Point q1 = (c.c1 * 3 - c.p0) / 2, q2 = (c.c2 * 3 - c.p3) / 2;
        const qint64 x = units(c.p3.x()), y = units(c.p3.y());
        // When the two agree within a quarter step the curve is written as a quadratic through
        // their midpoint, two numbers fewer.
        if (length(q1 - q2) < m_step / 4) {
            const Point q = (q1 + q2) / 2;
            command('q');
            // Control points are rounded on their own and written relative to the rounded current
            // point, not to p0.
            number(units(q.x()) - m_x);
            number(units(q.y()) - m_y);
        } else {
            command('c');
            number(units(c.c1.x()) - m_x);
            number(units(c.c1.y()) - m_y);
            number(units(c.c2.x()) - m_x);
            number(units(c.c2.y()) - m_y);
        }
        number(x - m_x);
        number(y - m_y);
        m_x = x;
        m_y = y;
    }

    void close()
    {
        // z moves the current point back to the subpath's start, as SVG does, so later relative
        // numbers count from there.
        command('z');
        m_x = m_startX;
        m_y = m_startY;
    }

    bool atStart(const Point &p) const { return units(p.x()) == m_startX && units(p.y()) == m_startY; }

private:
    // Coordinates in whole steps: with step 0.01, 3.456 becomes 346.
    qint64 units(double value) const { return qint64(std::llround(value / m_step)); }

    // z takes no numbers, and numbers after m or M read as lines, so these three always carry
    // their letter.
    void command(char letter)
    {
        // A repeated command needs no letter: its numbers simply go on.
        if (letter != m_command || letter == 'z' || letter == 'm' || letter == 'M')
            m_data += letter;
        m_command = letter;
    }

    void number(qint64 value)
    {
        QByteArray text;
        const bool negative = value < 0;
        const quint64 magnitude = negative ? quint64(-value) : quint64(value);
        quint64 scale = 1;
        for (int i = 0; i < m_decimals; ++i)
            scale *= 10;
        // Example with 2 decimals: -1234 gives -12.34, 50 gives .5 once the zeros are trimmed, and
        // 300 gives 3.
        const quint64 whole = magnitude / scale;
        quint64 fraction = magnitude % scale;
        if (negative)
            text += '-';
        if (whole != 0 || fraction == 0)
            text += QByteArray::number(whole);
        if (fraction != 0) {
            QByteArray digits = QByteArray::number(fraction).rightJustified(m_decimals, '0');
            while (digits.endsWith('0'))
                digits.chop(1);
            text += '.' + digits;
        }
        const char last = m_data.isEmpty() ? ' ' : m_data.back();
        const bool afterLetter = (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z');
        // A space separates numbers except after a letter, before a minus sign, or before a
        // leading dot when the previous number already had a dot: 1.5 then .5 reads back from
        // 1.5.5.
        if (!afterLetter && !negative && !(text.startsWith('.') && m_lastHadDot))
            m_data += ' ';
        m_data += text;
        m_lastHadDot = text.contains('.');
    }

    double m_step;
    int m_decimals = 0;
    QByteArray m_data;
    bool m_started = false;
    char m_command = 0;
    bool m_lastHadDot = false;
    qint64 m_x = 0, m_y = 0, m_startX = 0, m_startY = 0;
};

// Where a run of lines turns this much (about 35 degrees) it has a corner that a curve must keep.
constexpr double kCornerCosine = 0.82;

// A run of line segments from points[0]: straight lines where they are few or meet at corners, curves otherwise.
void writeLineRun(PathDataWriter &writer, const std::vector<Point> &points, double tolerance)
{
    size_t from = 0;
    while (from + 1 < points.size()) {
        size_t to = from + 1;
        // The piece grows while each turn keeps its cosine at 0.82 or more; a zero-length segment
        // has a zero direction, cosine 0, and so counts as a corner.
        while (to + 1 < points.size()) {
            const Point a = unit(points[to] - points[to - 1]), b = unit(points[to + 1] - points[to]);
            if (dot(a, b) < kCornerCosine)
                break;
            ++to;
        }
        // from..to inclusive; the next piece starts at this one's last point, so each corner point
        // ends one piece and starts the next.
        const std::vector<Point> piece(points.begin() + qsizetype(from), points.begin() + qsizetype(to) + 1);
        bool straight = true;
        const QLineF chord(piece.front(), piece.back());
        // straight holds when every point lies within the tolerance of the chord's line. A closed
        // piece has a zero chord and normal, so it tests straight but is written point by point.
        const Point normal = unit(Point(-chord.dy(), chord.dx()));
        for (const Point &p : piece)
            straight = straight && std::abs(dot(p - piece.front(), normal)) <= tolerance;
        if (piece.size() <= 3 || straight || chord.length() == 0) {
            if (straight && chord.length() > 0) {
                writer.lineTo(piece.back());
            } else {
                for (size_t i = 1; i < piece.size(); ++i)
                    writer.lineTo(piece[i]);
            }
        } else {
            // Fitted pieces have at least four points and distinct ends.
            for (const Cubic &cubic : CurveFitter(piece, tolerance).fit())
                writer.curveTo(cubic);
        }
        from = to;
    }
}

bool sameMirrored(const QPainterPath &a, const QPainterPath &b, double axis2, double tolerance)
{
    // Element i of b must have the type of element i of a, sit at axis2 - x and the same y, each
    // within the tolerance: with axis2 = 100, a point (10, 5) of a needs (90, 5) in b.
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element ea = a.elementAt(i), eb = b.elementAt(i);
        if (ea.type != eb.type || std::abs(axis2 - ea.x - eb.x) > tolerance || std::abs(ea.y - eb.y) > tolerance)
            return false;
    }
    return true;
}

QByteArray colorAttributes(const QColor &color)
{
    // Colour as #rrggbb; an alpha below 255 adds fill-opacity with three significant digits.
    QByteArray text = " fill=\"" + color.name(QColor::HexRgb).toLatin1() + '"';
    if (color.alpha() < 255)
        text += " fill-opacity=\"" + QByteArray::number(color.alphaF(), 'g', 3) + '"';
    return text;
}

QByteArray numberText(double value)
{
    // Three decimals, with a whole number's .000 removed: 12 is written 12, while 12.5 stays
    // 12.500.
    return QByteArray::number(value, 'f', 3).replace(QByteArray(".000"), QByteArray());
}

// The linear gradient a fill is painted with, in the file's coordinates, or nullptr for a plain colour.
const QLinearGradient *linearGradientOf(const OutlineRecorder::Fill &fill)
{
    // Any other brush is written with the fill's colour instead.
    if (fill.gradient.style() != Qt::LinearGradientPattern || !fill.gradient.gradient()
        || fill.gradient.gradient()->stops().isEmpty())
        return nullptr;
    return static_cast<const QLinearGradient *>(fill.gradient.gradient());
}

// A <linearGradient> element of the gradient under the id, its ends mapped by the brush's transform.
QByteArray gradientElement(const QByteArray &id, const QBrush &brush)
{
    const auto *gradient = static_cast<const QLinearGradient *>(brush.gradient());
    const QPointF start = brush.transform().map(gradient->start());
    const QPointF stop = brush.transform().map(gradient->finalStop());
    // userSpaceOnUse makes x1..y2 the mapped points in the file's coordinates rather than
    // fractions of the path's box.
    QByteArray text = "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + numberText(start.x())
        + "\" y1=\"" + numberText(start.y()) + "\" x2=\"" + numberText(stop.x()) + "\" y2=\"" + numberText(stop.y())
        + '"';
    // Pad spread is SVG's default and needs no attribute.
    if (gradient->spread() == QGradient::ReflectSpread)
        text += " spreadMethod=\"reflect\"";
    else if (gradient->spread() == QGradient::RepeatSpread)
        text += " spreadMethod=\"repeat\"";
    text += ">\n";
    for (const QGradientStop &stop : gradient->stops()) {
        text += "<stop offset=\"" + QByteArray::number(stop.first, 'g', 4) + "\" stop-color=\""
            + stop.second.name(QColor::HexRgb).toLatin1() + '"';
        if (stop.second.alpha() < 255)
            text += " stop-opacity=\"" + QByteArray::number(stop.second.alphaF(), 'g', 3) + '"';
        text += "/>\n";
    }
    return text + "</linearGradient>\n";
}

} // namespace

QByteArray SvgPathData(const QPainterPath &area, double step)
{
    PathDataWriter writer(step);
    // Example: step 0.01 lets a straightened or fitted piece miss the points by 0.0035.
    const double tolerance = step * 0.35;
    for (const Subpath &subpath : subpathsOf(area)) {
        writer.moveTo(subpath.start);
        std::vector<Point> run {subpath.start};
        Point current = subpath.start;
        // Writes the gathered straight segments and starts a new run at the current point.
        const auto flush = [&] {
            if (run.size() > 1)
                writeLineRun(writer, run, tolerance);
            run.assign(1, current);
        };
        for (size_t i = 0; i < subpath.segments.size(); ++i) {
            const Segment &segment = subpath.segments[i];
            if (segment.curve) {
                // A recorded curve ends the run of lines before it and is written as it is, from
                // the current point.
                flush();
                writer.curveTo({current, segment.c1, segment.c2, segment.to});
                current = segment.to;
                run.assign(1, current);
            } else {
                current = segment.to;
                run.push_back(current);
            }
        }
        // The closing line back to the start is the z.
        if (run.size() > 1 && writer.atStart(run.back()) && QLineF(run.back(), subpath.start).length() < step)
            run.back() = subpath.start;
        // When the last point rounds to the start and lies within a step of it, it has just become
        // the exact start, so the last piece is fitted to the point z returns to.
        flush();
        writer.close();
    }
    return writer.data();
}

QByteArray CompactSvg(const QList<OutlineRecorder::Fill> &fills, const TSvgDocument &document)
{
    // A fill is the mirror image of an earlier one of its colour when their boxes mirror each other about one axis
    // and every point does too.
    const double tolerance = document.step / 4;
    std::vector<int> mirrorOf(size_t(fills.size()), -1);
    std::vector<double> axisOf(size_t(fills.size()), 0);
    std::vector<bool> referenced(size_t(fills.size()), false);
    std::vector<QRectF> bounds;
    for (const OutlineRecorder::Fill &fill : fills)
        bounds.push_back(fill.area.controlPointRect());
    for (qsizetype b = 0; b < fills.size(); ++b) {
        // Only fills written as paths can be referenced, so a fill that is itself a mirror is
        // never an original.
        for (qsizetype a = 0; a < b; ++a) {
            // Gradient fills are written each with its own gradient.
            if (mirrorOf[size_t(a)] >= 0 || fills[a].color != fills[b].color || linearGradientOf(fills[a])
                || linearGradientOf(fills[b]))
                continue;
            const QRectF &ra = bounds[size_t(a)], &rb = bounds[size_t(b)];
            // axis2 is twice the axis: a spanning x 10..30 and b spanning 70..90 give 10 + 90 =
            // 100, which 30 + 70 must match, an axis at 50, and the <use> maps x to 100 - x. A box
            // of zero width never matches.
            const double axis2 = ra.left() + rb.right();
            if (std::abs(ra.right() + rb.left() - axis2) > tolerance || std::abs(ra.top() - rb.top()) > tolerance
                || std::abs(ra.bottom() - rb.bottom()) > tolerance || std::abs(ra.width()) < tolerance)
                continue;
            // Parts are not compared; the first earlier fill that matches becomes the original and
            // gets an id.
            if (sameMirrored(fills[a].area, fills[b].area, axis2, tolerance)) {
                mirrorOf[size_t(b)] = int(a);
                axisOf[size_t(b)] = axis2;
                referenced[size_t(a)] = true;
                break;
            }
        }
    }

    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                     "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                     "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    // width and height give the file's size, the viewBox the picture's pixels; preserveAspectRatio
    // none stretches one onto the other.
    svg += QStringLiteral("<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\" preserveAspectRatio=\"none\"\n"
                          " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "version=\"1.1\">\n")
               .arg(document.width, document.height)
               .arg(document.pixels.width())
               .arg(document.pixels.height())
               .toUtf8();
    svg += "<title>" + XmlEscaped(document.title) + "</title>\n";
    svg += "<desc>" + XmlEscaped(document.description) + "</desc>\n";
    // Fills painted with the same gradient share one definition.
    QByteArray defs;
    QHash<QByteArray, QByteArray> gradientIds; // the element without its id, and the id
    std::vector<QByteArray> gradientOfFill(size_t(fills.size()));
    for (qsizetype i = 0; i < fills.size(); ++i) {
        if (!linearGradientOf(fills[i]))
            continue;
        // The element with an empty id is the key, so fills with the same ends, spread and stops
        // share one definition.
        const QByteArray key = gradientElement(QByteArray(), fills[i].gradient);
        auto found = gradientIds.constFind(key);
        if (found == gradientIds.constEnd()) {
            // Ids follow first use: the table's size before insertion gives g0, g1 and so on.
            const QByteArray id = "g" + QByteArray::number(gradientIds.size());
            defs += gradientElement(id, fills[i].gradient);
            found = gradientIds.insert(key, id);
        }
        gradientOfFill[size_t(i)] = *found;
    }
    svg += defs.isEmpty() ? QByteArray("<defs/>\n") : "<defs>\n" + defs + "</defs>\n";
    svg += "<g stroke=\"none\">\n";
    // Consecutive fills of a named part go into a group of that id, so that a design tool shows them as a layer.
    QString part;
    QSet<QString> named;
    for (qsizetype i = 0; i < fills.size(); ++i) {
        const OutlineRecorder::Fill &fill = fills[i];
        // Fills with an empty part stay outside any group; each change of part closes the open
        // group.
        if (fill.part != part) {
            if (!part.isEmpty())
                svg += "</g>\n";
            part = fill.part;
            if (!part.isEmpty()) {
                // An id names one element: a part painted again later is grouped without it.
                svg += named.contains(part) ? QByteArray("<g>\n") : "<g id=\"" + XmlEscaped(part) + "\">\n";
                named.insert(part);
            }
        }
        // The <use> repeats the original path with all its attributes, flipped by matrix(-1 0 0 1
        // axis2 0).
        if (const int original = mirrorOf[size_t(i)]; original >= 0) {
            svg += "<use xlink:href=\"#f" + QByteArray::number(original) + "\" transform=\"matrix(-1 0 0 1 "
                + numberText(axisOf[size_t(i)]) + " 0)\"/>\n";
            continue;
        }
        svg += "<path";
        // Only paths that a <use> points to get an id, f followed by the fill's index.
        if (referenced[size_t(i)])
            svg += " id=\"f" + QByteArray::number(i) + '"';
        if (const QByteArray &gradient = gradientOfFill[size_t(i)]; !gradient.isEmpty())
            svg += " fill=\"url(#" + gradient + ")\"";
        else
            svg += colorAttributes(fill.color);
        // Winding fill is SVG's default nonzero rule and needs no attribute.
        if (fill.area.fillRule() == Qt::OddEvenFill)
            svg += " fill-rule=\"evenodd\"";
        svg += " d=\"" + SvgPathData(fill.area, document.step) + "\"/>\n";
    }
    if (!part.isEmpty())
        svg += "</g>\n";
    svg += "</g>\n</svg>\n";
    return svg;
}
