#pragma once

#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>

// The direction of v as a vector of length 1; straight up for a zero vector.
inline QPointF UnitVector(const QPointF &v)
{
    const double len = std::hypot(v.x(), v.y());
    return len > 0.0 ? v / len : QPointF(0.0, -1.0);
}

// A point of a line given by samples, and the line's direction there.
struct PolylinePoint
{
    QPointF point;
    QPointF tangent;
};

// The point at arc length s (clamped to the line) of the line through points, lengths[i] being the arc length up to
// points[i]; the line has at least two samples.
inline PolylinePoint PointAlong(const QVector<QPointF> &points, const QVector<double> &lengths, double s)
{
    s = std::clamp(s, 0.0, lengths.constLast());
    const auto it = std::lower_bound(lengths.cbegin(), lengths.cend(), s);
    const int i = std::clamp(int(it - lengths.cbegin()), 1, int(lengths.size()) - 1);
    const double span = lengths[i] - lengths[i - 1];
    const double u = span > 0.0 ? (s - lengths[i - 1]) / span : 0.0;
    return {points[i - 1] + (points[i] - points[i - 1]) * u, UnitVector(points[i] - points[i - 1])};
}
