#pragma once

#include "composition/BranchLine.h"
#include "composition/WreathDesign.h"
#include "composition/WreathFinish.h"
#include "composition/WreathGrowth.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <functional>
#include <mutex>
#include <vector>

class QPainter;

// Draws a wreath from its design: the left branch along an arc in the outer part of the 800 x 443 picture, and its
// mirror image about the picture's middle. Everything is a vector path: the leaves, the stem, the fruit and the tie
// are filled with the ink brush (a colour or a metallic gradient); thin rims and veins are drawn in the paper colour
// so that overlapping leaves stay apart, as in an engraving.
// On a picture (8 bits a channel), a branch is drawn once as a coverage mask, kept for the next drawing at the same
// scale and offset, inked in one fill and set down twice, the second time mirrored; there the rims and veins leave
// bare what lies under the wreath, which is the paper wherever a wreath is drawn. Other devices get every path.
class WreathPainter
{
public:
    explicit WreathPainter(const WreathDesign &design);

    // In one brush, unshaded, or in a metal's brushes, each leaf shaded under one light for the whole wreath. With
    // branch given, it is called with 0 before the left branch is painted and with 1 before the right one, and every
    // path is painted (as for a vector file). A growth short of complete draws the part grown so far (as paths, every
    // frame afresh).
    void paint(QPainter &painter, const QBrush &ink, const QColor &paper) const;
    void paint(QPainter &painter, const WreathInk &ink, const QColor &paper,
        const std::function<void(int)> &branch = {}, const WreathGrowth &growth = {}) const;

private:
    using Station = BranchLine::Station;
    // One thing to draw, in drawing order.
    struct Shape
    {
        QPainterPath path;
        double rim = 0.0; // width of the paper rim stroked around it first, 0 for none
        QPainterPath vein; // stroked in paper over the filled shape
        double veinWidth = 0.0;
        QPainterPath fineVeins; // an engraving's secondary veins or a cup's scales: areas filled in paper
        double fineWidth = 0.0; // the widest of them, 0 for none
        // In a metal: the part of the shape turned away from the light, and a highlight along its lit edge; [0] under
        // the light the left branch gets, [1] under the right branch's (its mirror image about the middle: the light
        // comes from one side for the whole wreath, so the mirrored branch is lit from the other side of itself).
        QPainterPath shade[2];
        QPainterPath gleam[2];
        bool sameLight = true; // shade and gleam alike under both lights, or else each the other's complement
    };
    // A shape's rim and vein as areas, for devices that keep paths (stroked once, on the first such drawing).
    struct Outlines
    {
        QPainterPath rim;
        QPainterPath vein;
        QPainterPath fineVeins;
    };

    Station stationAt(double s) const { return m_line.stationAt(s); }
    double stemWidthAt(double s) const { return m_line.stemWidthAt(s); }
    void buildBranch();
    void addLeaf(const QPointF &base, const QPointF &direction, double length, const QPointF &curl);
    void addStem();
    void addFruit(const Station &at, double scale);
    void addTie();
    void addBow();
    WreathTie tieKind() const;
    const std::vector<Outlines> &outlines() const;
    void paintBranch(QPainter &painter, const WreathInk &ink, const QColor &paper, int light) const;
    bool paintOnPicture(QPainter &painter, const WreathInk &ink) const;
    // The branch's coverage (Format_Alpha8), or for a metal its coverage and tones (see shadedInk).
    QImage branchMask(const QTransform &transform, bool shaded) const;
    // One branch as far as grown, as paths; where each shape sits along the branch (0 the stem's far end, 1 the
    // tip), found once.
    void paintGrowingBranch(
        QPainter &painter, const WreathInk &ink, const QColor &paper, const WreathGrowth &growth, int light) const;
    const std::vector<double> &places() const;

    WreathDesign m_design;
    BranchLine m_line;
    QVector<Shape> m_shapes; // the left branch, back to front
    QRectF m_bounds; // of the left branch, rims included
    mutable std::once_flag m_outlined;
    mutable std::vector<Outlines> m_outlines;
    int m_stem = -1; // the stem's index in m_shapes
    mutable std::once_flag m_placed;
    mutable std::vector<double> m_places;

    // The last masks drawn, by the transformation from the picture to the mask's pixels.
    struct Mask
    {
        QTransform transform;
        bool shaded;
        QImage coverage;
    };
    mutable std::mutex m_masksGuard;
    mutable Mask m_masks[2];
    mutable int m_nextMask = 0;
};
