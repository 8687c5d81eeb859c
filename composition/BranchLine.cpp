/*
 * Keeps a branch centre-line as samples with running arc lengths, so that positions, normals and
 * stem widths can be looked up by arc length. Samples are appended foot to tip. extendFoot then
 * prepends the stem's extension and sets an origin, so every public arc length counts from the
 * foot and not from the first sample.
 */
#include "composition/BranchLine.h"

#include "composition/Polyline.h"

#include <algorithm>
#include <cmath>

void BranchLine::append(const QPointF &point)
{
    // Each entry is the running length from the first sample: 0 for the first, then each step's
    // Euclidean distance added on.
    const double run = m_points.isEmpty() ? 0.0
                                          : m_lengths.constLast()
            + std::hypot(point.x() - m_points.constLast().x(), point.y() - m_points.constLast().y());
    m_points.append(point);
    m_lengths.append(run);
}

void BranchLine::extendFoot(const QVector<QPointF> &points)
{
    if (points.isEmpty() || m_points.isEmpty())
        return;
    QVector<QPointF> all = points;
    all += m_points;
    QVector<double> lengths;
    lengths.reserve(all.size());
    double run = 0.0;
    for (int i = 0; i < all.size(); ++i) {
        if (i > 0)
            run += std::hypot(all[i].x() - all[i - 1].x(), all[i].y() - all[i - 1].y());
        lengths.append(run);
    }
    // The foot is the first sample appended before the extension, now at index points.size(). Its
    // running length becomes the origin that length(), stationAt() and nearestTo() subtract.
    m_origin = lengths[points.size()];
    m_points = all;
    m_lengths = lengths;
}

void BranchLine::setEllipse(const QPointF &centre, double rx, double ry)
{
    m_ellipse = true;
    m_centre = centre;
    m_rx = rx;
    m_ry = ry;
}

void BranchLine::setStem(double foot, double tip, double exponent)
{
    m_stemFoot = foot;
    m_stemTip = tip;
    m_exponent = exponent;
}

double BranchLine::length() const
{
    return m_lengths.constLast() - m_origin;
}

BranchLine::Station BranchLine::stationAt(double s) const
{
    const PolylinePoint along = PointAlong(m_points, m_lengths, s + m_origin);
    Station st;
    st.point = along.point;
    st.tangent = along.tangent;
    if (m_ellipse) {
        // The ellipse's gradient is its outward normal.
        const QPointF rel = st.point - m_centre;
        // Dividing by the squared radii gives the gradient of (x/rx)^2 + (y/ry)^2 up to a factor
        // of two, which normalising drops.
        st.outward = UnitVector(QPointF(rel.x() / (m_rx * m_rx), rel.y() / (m_ry * m_ry)));
    } else {
        // Turns the tangent (x, y) into (y, -x): an upward tangent (0, -1) gives the outward (-1,
        // 0).
        st.outward = QPointF(st.tangent.y(), -st.tangent.x());
    }
    return st;
}

double BranchLine::stemWidthAt(double s) const
{
    // The fraction is clamped, so the extension below zero keeps the foot's width. An exponent of
    // 1 skips pow.
    const double f = std::clamp(s / length(), 0.0, 1.0);
    return m_stemFoot + (m_stemTip - m_stemFoot) * (m_exponent == 1.0 ? f : std::pow(f, m_exponent));
}

void BranchLine::stemSides(
    double from, double to, int steps, QVector<QPointF> *left, QVector<QPointF> *right, QVector<QPointF> *middle) const
{
    for (int i = 0; i <= steps; ++i) {
        const double s = from + (to - from) * i / steps;
        const Station st = stationAt(s);
        const double half = stemWidthAt(s) / 2.0;
        left->append(st.point + st.outward * half);
        right->append(st.point - st.outward * half);
        if (middle)
            middle->append(st.point);
    }
}

double BranchLine::nearestTo(const QPointF &point) const
{
    int nearest = 0;
    double best = -1.0;
    for (int i = 0; i < m_points.size(); ++i) {
        const QPointF d = m_points[i] - point;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (best < 0.0 || distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return m_lengths.isEmpty() ? 0.0 : m_lengths[nearest] - m_origin;
}
