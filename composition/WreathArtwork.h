#pragma once

#include "composition/WreathGrowth.h"

#include <QBrush>
#include <QColor>
#include <QImage>

#include <functional>

class QPainter;

// The program's laurel pictures. Drawing 1 is the slender wreath with leaves on the outer side of each stem,
// drawing 2 the full one with leaves on both sides and berries.
class WreathArtwork
{
public:
    static constexpr int Width = 800;
    static constexpr int Height = 443;

    // Black on white, 800 x 443, RGB.
    static QImage renderWreath(int drawing);

    // The branches of a drawing in the ink colour over whatever the painter's surface holds, in the 800 x 443
    // coordinates of the pictures; the leaves' rims, veins and berry highlights are drawn in the paper colour.
    // With branch given, it is called with 0 before the left branch is painted and with 1 before the right one. A
    // growth short of complete draws the part grown so far.
    static void paintWreath(QPainter &painter, int drawing, const QBrush &ink, const QColor &paper,
        const std::function<void(int)> &branch = {}, const WreathGrowth &growth = {});

    // The same picture pixel for pixel inverted: white on black.
    static QImage negative(const QImage &image);

    // The About box picture: a small wreath around the program's name, 230 x 110.
    static QImage renderBanner();
};
