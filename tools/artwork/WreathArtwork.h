#pragma once

#include <QImage>

// The program's laurel pictures. Drawing 1 is the slender wreath with leaves on the outer side of each stem,
// drawing 2 the full one with leaves on both sides and berries.
class WreathArtwork
{
public:
    static constexpr int Width = 800;
    static constexpr int Height = 443;

    // Black on white, 800 x 443, RGB.
    static QImage renderWreath(int drawing);

    // The same picture pixel for pixel inverted: white on black.
    static QImage negative(const QImage &image);

    // The About box picture: a small wreath around the program's name, 230 x 110.
    static QImage renderBanner();
};
