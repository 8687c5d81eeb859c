#pragma once

#include "composition/Composition.h"

#include <QFont>

class QPainter;
class QPainterPath;
class QPalette;
class QRect;
class QRectF;

// Above this character height a band shows nothing we draw; see CaptionFont().
constexpr int MaxCaptionPixelSize = 16384;

// Character height in pixels for a size in points, rounded to the nearest pixel (halves to even).
int PixelSizeForPoints(int points, int dpi);

// The font a line's caption is drawn with in a band of the given height, or false when nothing of the caption can
// show there (an empty caption, a size that gives no pixels or more than MaxCaptionPixelSize, glyphs that start
// below the band).
bool CaptionFont(const CompositionLine &line, int bandHeight, int dpi, QFont *font);

// The metal a caption is drawn in instead of its line's colour, and the paper under it (which shades the metal).
struct CaptionFinish
{
    WreathFinish finish = WreathFinish::Flat;
    QColor paper;
};

// Draws a line's caption as the canvas shows it: in one row, centred across the band, laid out from its top edge
// and clipped to the band, in the line's colour (system colours from the palette) or the given metal. The band is
// given in the painter's coordinates; whatever transformation the painter has applies. With asPath the glyphs are
// filled as outlines, for devices that should not embed fonts.
void PaintCaption(QPainter &painter, const QRect &band, const CompositionLine &line, int dpi, const QPalette &palette,
    bool asPath = false, const CaptionFinish &metal = {});

// The outlines of a caption in the given font, placed in the band as PaintCaption places them (not clipped).
QPainterPath CaptionOutline(const QRectF &band, const QFont &font, const QString &text);
