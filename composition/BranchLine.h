#pragma once

#include <QPointF>
#include <QVector>

// The centre-line of one branch, sampled from its foot to its tip, and its stem: where a leaf or a fruit sits at a
// given arc length from the foot, which way the branch grows and faces there, and how wide the stem is. A stem that
// runs on beyond the foot (to meet the other branch under the wreath's middle) lies at arc lengths below zero.
class BranchLine
{
public:
    struct Station
    {
        QPointF point;
        QPointF tangent; // direction of growth, foot to tip
        QPointF outward; // unit normal away from the middle of the wreath
    };

    // The next sample towards the tip.
    void append(const QPointF &point);
    // The stem's run beyond the foot, from its far end to the sample before the foot; call once, after append.
    void extendFoot(const QVector<QPointF> &points);
    // The line is an arc of the ellipse around centre with radii rx and ry: the outward normal is the ellipse's
    // gradient. Otherwise it lies to the left of the direction of growth (the left branch of a wreath grows upwards).
    void setEllipse(const QPointF &centre, double rx, double ry);
    // The stem's width: foot at the foot, tip at the tip, thinning with the arc length raised to exponent.
    void setStem(double foot, double tip, double exponent);

    double length() const; // from the foot to the tip
    double footExtension() const { return m_origin; } // beyond the foot, 0 for none
    Station stationAt(double s) const; // s is the arc length from the foot, clamped to the line
    double stemWidthAt(double s) const; // the foot's width for s below zero
    double nearestTo(const QPointF &point) const; // the arc length of the sample nearest the point

    // The stem's two edges (half its width either side of the centre-line) at steps + 1 stations evenly from the arc
    // length from to the arc length to, and the centre-line at them where middle is given.
    void stemSides(double from, double to, int steps, QVector<QPointF> *left, QVector<QPointF> *right,
        QVector<QPointF> *middle = nullptr) const;

private:
    QVector<QPointF> m_points; // foot extension first, then foot to tip
    QVector<double> m_lengths; // arc length up to each sample from the first
    double m_origin = 0.0; // the arc length of the foot from the first sample
    bool m_ellipse = false;
    QPointF m_centre;
    double m_rx = 0.0;
    double m_ry = 0.0;
    double m_stemFoot = 0.0;
    double m_stemTip = 0.0;
    double m_exponent = 1.0;
};
