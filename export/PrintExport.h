#pragma once

#include "composition/Composition.h"
#include "composition/CompositionRenderer.h"
#include "export/ExportPipeline.h"
#include "export/ImageLibrary.h"
#include "export/PrintProduction.h"
#include "export/PrintSize.h"
#include "export/StripRowSource.h"
#include "model/Result.h"

#include <QColor>
#include <QIODevice>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

// What the print and web export writes: the format, the size at a dpi, what lies under the wreath and the wreath's
// colour.
struct TPrintExportOptions
{
    FileFormat format = FileFormat::Png;
    TPrintSize size; // width, height, unit and dpi
    TPrintBackground background = TPrintBackground::Transparent;
    // On a transparent background, where the picture will be laid: a metal's tones are picked for that backdrop (by
    // default for the wreath's own paper).
    CompositionRenderOptions::Backdrop backdrop = CompositionRenderOptions::Backdrop::Paper;
    QColor wreathColor; // invalid: the style's own ink
    int jpegQuality = 90; // the JPEG writer's rule: |q|, then 1..100
    // At a size of another proportion than 800:443 the laurel keeps its own, as large as fits and centred on the
    // background; with stretch it fills the whole picture, as the enlarged capture does.
    bool stretch = false;

    // For a press: PDF in CMYK (PDF/X-4), a foil plate there, bleed on every side (PDF in CMYK, PNG, JPEG).
    TPrintColor color = TPrintColor::Rgb;
    TFoil foil = TFoil::None;
    double bleedMillimetres = 0;
    // How far the ink around the foil spreads under its edge, in points (1/72 in).
    double trapPoints = 0.25;
    // A CMYK PDF's black background as rich black (60/40/40/100), never its lines and text.
    bool richBlack = false;
    // Text whose ink comes nearer the trim than this is warned of (PrintSafeMarginWarning); 0 for no check.
    double safeMarginMillimetres = 3;
    // The foil's thinnest line or gap, below which PrintThinLineWarning warns; some finishers ask 0.5 mm.
    double minFoilLineMillimetres = 0.2;
    // The foil plate's spot colour name.
    QString foilName = QStringLiteral("Foil");
    // The CMYK PDF's press profile, a file; "" for the usual one (CmykProfilePath in ColorProfiles.h).
    QString cmykProfile;
    // A CMYK PDF's crop and registration marks with a slug naming the job, outside the bleed.
    bool marks = false;
};

// Whether the colour, foil and bleed can go with the format, or why not (part of PrintExportError).
Result<> PrintProductionError(const TPrintExportOptions &options);
// A warning when, at the chosen physical size, the thinnest line or gap of the drawing (a leaf's vein, the gap
// between leaves, a stroke of a letter) is thinner than print holds: minFoilLineMillimetres on the foil plate, 0.1 mm
// in ink; it names the element and the width. Strokes, fills and gaps alike are measured on the drawing's coverage
// at the physical size. Empty when all hold, and for sizes in pixels printed in RGB (the screen's).
QString PrintThinLineWarning(const Composition &composition, const TPrintExportOptions &options);
// A warning when part of the foil's edge lies on paper, where the trap has no ink to spread under it. Empty without
// a foil or a trap.
QString PrintTrapWarning(const Composition &composition, const TPrintExportOptions &options);
// A warning when a coloured background (not white paper) runs to the trim of a CMYK PDF without bleed, where a cut
// a little off leaves a white edge. Empty otherwise.
QString PrintBleedWarning(const Composition &composition, const TPrintExportOptions &options);
// A warning when a line's ink lies within the safe margin of the trim, where a cut a little off may reach it, in a
// file made for a press (a CMYK PDF, or a picture with bleed). Empty otherwise and for a margin of 0.
QString PrintSafeMarginWarning(const Composition &composition, const TPrintExportOptions &options);
// The safe zone in the picture's pixels: the trimmed picture less the safe margin on every side.
QRectF PrintSafeZone(const TPrintExportOptions &options);
// The bleed on each side in pixels at the options' dpi, rounded up to a whole pixel.
int PrintBleedPixels(const TPrintExportOptions &options);

// Whether these options can be exported, or why not (size, dpi, background for the format).
Result<> PrintExportError(const TPrintExportOptions &options);

// Renders the composition afresh at the target scale and writes the file. The composition is drawn in the preview
// layout, its 800 x 443 rectangle mapped onto the whole picture, with the vector wreath and the fonts' outlines; SVG
// and PDF hold outlines only, PNG and JPEG are painted and encoded in horizontal strips, never as one full-size
// picture. The file is written through QSaveFile: on failure nothing is left at fileName (an old file is kept).
// progress gets 0..100. Returns the failure's message, naming the file and giving the device's reason ("No space
// left on device") where there is one; empty on success.
Result<> ExportForPrint(const Composition &composition, const TPrintExportOptions &options, const QString &fileName,
    const TProgressCallback &progress = {});
// One CMYK PDF of many pages, a composition to a page, each with its own boxes, under one output intent; written as
// ExportForPrint writes.
Result<> ExportPdfPages(const QList<Composition> &compositions, const TPrintExportOptions &options,
    const QString &fileName, const TProgressCallback &progress = {});

// The writers of the formats drawn afresh (OutputFormats.h), on an open device: PNG or JPEG painted in strips, SVG
// and PDF as outlines.
Result<> WriteDrawnPicture(const Composition &composition, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress);
// The same PNG or JPEG with other strips painted into it, such as an animation's frame: paint covers the whole
// picture, PrintPicturePixels(options) large.
Result<> WritePaintedPicture(const TStripPainter &paint, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress);
// What paints the strips of a drawn PNG or JPEG (and of an animation's frames, with their reveal): the whole
// picture, bleed included, is PrintPicturePixels(options) large. Safe to run on another thread than the caller's.
TStripPainter PrintStripPainter(
    const Composition &composition, const TPrintExportOptions &options, const CompositionReveal &reveal = {});
QSize PrintPicturePixels(const TPrintExportOptions &options);
// The colour the background fills, invalid for a transparent one.
QColor PrintBackgroundColor(const Composition &composition, const TPrintExportOptions &options);
Result<> WriteSvgDrawing(const Composition &composition, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress);
Result<> WritePdfDocument(const Composition &composition, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress);

// The tags of a JPEG drawn afresh: the sRGB profile, and full colour resolution from quality 90 on.
TJpegTags PrintJpegTags(int quality);

// The result as it will look, fitted into maxSize with the export's proportion, rendered at that small size
// directly: ARGB32_Premultiplied with transparent pixels left transparent for a transparent background (the caller
// draws what should show through), RGB32 otherwise. A null image for an empty maxSize.
QImage PrintPreview(const Composition &composition, const TPrintExportOptions &options, const QSize &maxSize);

// The pixel size a file of these options is drawn at: the picture of PNG and JPEG, the viewBox of SVG, the page at
// the dpi of PDF.
QSize PrintPixelSize(const TPrintExportOptions &options);
