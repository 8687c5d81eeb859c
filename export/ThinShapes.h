#pragma once

#include <QImage>
#include <QList>
#include <QPoint>

#include <cstdint>
#include <vector>

// Where a drawing is too thin to print: the strips of a coverage mask, and of the gaps between its areas, that a
// round brush of the limit's width cannot reach. Pure raster arithmetic on a mask, no painting.

struct TThinShape
{
    QPoint at; // a pixel of the thin strip, its thinnest place
    double width = 0; // the strip's width there, in whole pixels (1 for a strip a pixel wide or less)
    bool gap = false; // a gap between covered areas, not a covered strip
    int length = 0; // the strip's extent, the larger side of its bounding box, in pixels
};

// A coverage mask with the distance of every pixel to the edge of what covers it, ready to be asked for strips of
// any width. Pixels whose alpha (or grey, for a grey mask) is at least half are covered; what lies outside the mask
// counts as uncovered, so the mask's edge makes no gap. Immutable once built: find() may be called from any thread.
class TThinShapes
{
public:
    explicit TThinShapes(const QImage &mask);

    QSize size() const { return QSize(m_width, m_height); }
    // The covered strips narrower than limit pixels and the uncovered gaps between covered areas narrower than it,
    // each strip once, thinnest first. A strip shorter than minimumLength pixels (the taper of a leaf's tip, the
    // notch where two edges meet at an angle) is no finding. A limit below 2 pixels is taken as 2: the mask cannot
    // tell finer.
    QList<TThinShape> find(double limit, double minimumLength) const;

private:
    void findStrips(bool gap, double limit, double minimumLength, QList<TThinShape> *found) const;

    int m_width = 0;
    int m_height = 0;
    // Chamfer distances (3 a step along a row or column, 4 a diagonal one) in a picture padded by a pixel on every
    // side: of each covered pixel to the nearest uncovered one, and of each uncovered one to the nearest covered.
    std::vector<uint16_t> m_depth;
    std::vector<uint16_t> m_gapDepth;
};
