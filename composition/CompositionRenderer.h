#pragma once

#include "composition/Composition.h"
#include "composition/WreathGrowth.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QPainter;

// How much of the composition is drawn, for the frames of an animation: the wreath's growth, and each line's
// opacity and its offset below its place. The default draws everything in place, as a still.
struct CompositionReveal
{
    struct Line
    {
        qreal opacity = 1.0; // 0 hides the line
        qreal drop = 0.0; // composition pixels below its place
    };
    WreathGrowth wreath;
    QList<Line> lines; // top line first; lines past the end are drawn in full
    // A factor on everything drawn over the background: the wreath and every line.
    qreal opacity = 1.0;
    // False leaves out the background and the wreath: the lines alone, over a backdrop kept from an earlier frame.
    bool underlay = true;
};

// How PaintComposition draws what lies under the text.
struct CompositionRenderOptions
{
    enum class Background {
        Picture, // the wreath picture's own paper, as the window shows it (the canvas colour where none is shown)
        Transparent, // nothing: only the wreath's ink and the text are drawn
        Color, // backgroundColor under the wreath's ink
    };
    enum class Wreath {
        Bitmap, // the wreath picture, scaled smoothly at scales other than 1
        Vector, // the same drawing as paths, sharp at any scale
    };

    Background background = Background::Picture;
    QColor backgroundColor = Qt::white;
    Wreath wreath = Wreath::Bitmap;
    // The wreath's ink; invalid: the picture's own (black for styles 0 and 2, white for 1 and 3). A bitmap wreath
    // over the picture's paper is drawn as it is, whatever this says.
    QColor wreathColor;
    // Captions as filled outlines rather than text, for vector files that should not depend on fonts.
    bool textAsPaths = false;
    // On a transparent background, the paper a metal's tones are picked for: where the picture will be laid (the
    // wreath's own paper by default, or a dark or a light backdrop).
    enum class Backdrop { Paper, Dark, Light };
    Backdrop backdrop = Backdrop::Paper;
    // Called with a part's name before it is painted: "wreath-left" and "wreath-right" before each branch of a drawn
    // wreath, "line-1" ... "line-N" before each line's caption, and an empty name where the parts end, so that a
    // vector file can group what is painted under those names.
    std::function<void(const QString &)> part;
    // What part of the composition is drawn (animation frames); by default all of it.
    CompositionReveal reveal;
};

// Paints the composition into the rectangle 0, 0, 800 * scale, 443 * scale of the painter's current coordinates:
// the background, the wreath, then each line's caption (and in the editing layout the bars between the bands), in
// the window's stacking order. The painter's transformation and clip stay in force, so a caller can render a strip
// of a large picture by translating the painter and clipping to the strip; the painter's state is restored.
// At scale 1 over the wreath picture the pixels are those of the window's canvas.
void PaintComposition(
    QPainter &painter, const Composition &composition, qreal scale = 1.0, const CompositionRenderOptions &options = {});

// The composition as a picture of ceil(800 * scale) x ceil(443 * scale) pixels: RGB32, or ARGB32_Premultiplied for a
// transparent background. Throws std::bad_alloc when the picture cannot be allocated.
QImage RenderComposition(
    const Composition &composition, qreal scale = 1.0, const CompositionRenderOptions &options = {});

// The picture the export command hands to the export dialog: the preview at scale 1 over the wreath picture, taken
// from the picture's second column and row and stretched back to 800 x 443 by repeating the nearest pixel (one
// column and one row in the middle appear twice).
QImage ExportCapture(const Composition &composition);

// The wreath picture of a classic style (0..3), 800 x 443 RGB32, or a null image for any other style. Safe to call
// from any thread; the pictures are decoded once.
QImage WreathPicture(int style);

// The wreath of the composition's look in its wreath colour, finish and paper, 800 x 443 RGB32, as the window shows
// it under the text: a classic look in its own colours is its picture, any other is drawn. A null image when the
// style names no look. Safe to call from any thread.
QImage WreathImage(const Composition &composition);

// The paper the wreath lies on: the composition's paper colour, else its look's own; the window colour without a look.
QColor WreathPaper(const Composition &composition);
