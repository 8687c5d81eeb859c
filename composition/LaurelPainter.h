#pragma once

#include "composition/BranchLine.h"
#include "composition/WreathGrowth.h"

#include <QBrush>
#include <QColor>
#include <QPointF>
#include <QVector>

#include <functional>

class QPainter;

// How one laurel branch is dressed: leaf size, placement and ornaments.
struct LaurelStyle
{
    double leafLength = 56.0; // longest leaf, at the foot of the branch
    double leafWidth = 15.0;
    double tipScale = 0.42; // leaf size at the tip relative to the foot
    double spacing = 0.46; // distance between leaves in leaf lengths
    double bareFoot = 0.10; // bare stem below the first leaf, in leaf lengths
    double outerAngle = 38.0; // degrees between stem and outer leaves
    double innerAngle = 30.0; // degrees between stem and inner leaves
    double innerLength = 0.86; // inner leaves relative to outer ones
    double leafBend = 0.10; // sideways curl of a leaf in leaf lengths
    bool innerLeaves = false;
    bool veins = true;
    double stemFoot = 2.6; // stem width at the foot and at the tip
    double stemTip = 1.1;
    int berryEvery = 0; // a berry after every n-th inner leaf, 0 for none
    double berryRadius = 4.6;
};

// The centre-line of the left branch: an arc of the ellipse around centre with radii rx, ry, running from
// the angle startDeg (foot, below the centre) to endDeg (tip, above it). Angles count from the leftmost point
// of the ellipse, positive upwards.
struct BranchShape
{
    QPointF centre;
    double rx = 0.0;
    double ry = 0.0;
    double startDeg = -80.0;
    double endDeg = 68.0;
};

// Paints a mirror-symmetric pair of laurel branches: the left one along the given shape and its mirror image
// about the vertical line x = axisX. Everything is drawn in one ink over whatever is already on the surface;
// vein and berry highlights are cut out in the paper colour.
class LaurelPainter
{
public:
    LaurelPainter(const BranchShape &shape, const LaurelStyle &style);

    // A copy of this laurel with every length scaled by factor and the left branch placed so that the pair
    // stays centred on newAxisX; the shape keeps its proportions.
    static BranchShape scaledShape(
        const BranchShape &shape, double oldAxisX, double factor, double newAxisX, double dy = 0.0);

    // With branch given, it is called with 0 before the left branch is painted and with 1 before the right one. A
    // growth short of complete draws the part of each branch grown so far.
    void paint(QPainter &painter, double axisX, const QBrush &ink, const QColor &paper,
        const std::function<void(int)> &branch = {}, const WreathGrowth &growth = {}) const;

private:
    using Station = BranchLine::Station;

    double scaleAt(double s) const;

    void paintBranch(QPainter &painter, const QBrush &ink, const QColor &paper, const WreathGrowth &growth) const;
    void paintStem(QPainter &painter, const QBrush &ink, double reach) const;
    void paintLeaf(QPainter &painter, const QPointF &base, const QPointF &direction, double length, double width,
        double bend, const QBrush &ink, const QColor &paper) const;
    void paintBerry(
        QPainter &painter, const Station &at, double scale, const QBrush &ink, const QColor &paper, double grown) const;

    BranchShape m_shape;
    LaurelStyle m_style;
    BranchLine m_line;
};
