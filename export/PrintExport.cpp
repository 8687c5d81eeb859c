#include "export/PrintExport.h"
#include "export/XmlText.h"

#include "composition/WreathLooks.h"
#include "export/ColorProfiles.h"
#include "export/ImageLibrary.h"
#include "export/OutlineRecorder.h"
#include "export/OutputFormats.h"
#include "export/PdfXWriter.h"
#include "export/PngWriter.h"
#include "export/ProgressRows.h"
#include "export/StripRowSource.h"
#include "export/SvgOutlineWriter.h"
#include "export/ThinShapes.h"
#include "model/AtomicFile.h"
#include "model/CorvantaError.h"
#include "model/DeviceWrite.h"

#include <QBuffer>
#include <QDir>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr double kPointsPerInch = 72.0;
// The thinnest line or gap ink holds.
constexpr double kInkMinimumMillimetres = 0.1;

Composition previewOf(const Composition &composition)
{
    Composition preview = composition;
    preview.layout = Composition::Layout::Preview;
    return preview;
}

// Captions are filled as the fonts' outlines in every format: vector files then look the same where the fonts are
// missing, and pictures are not hinted to a screen's pixel grid (hinting moves glyph edges by up to a pixel at the
// smaller sizes), so a PNG shows what the SVG and PDF of the same size show.
CompositionRenderOptions renderOptions(const TPrintExportOptions &options)
{
    CompositionRenderOptions render;
    render.wreath = CompositionRenderOptions::Wreath::Vector;
    render.wreathColor = options.wreathColor;
    render.textAsPaths = true;
    render.backdrop = options.backdrop;
    switch (options.background) {
    case TPrintBackground::Transparent:
        render.background = CompositionRenderOptions::Background::Transparent;
        break;
    case TPrintBackground::White:
        render.background = CompositionRenderOptions::Background::Color;
        render.backgroundColor = Qt::white;
        break;
    case TPrintBackground::Black:
        render.background = CompositionRenderOptions::Background::Color;
        render.backgroundColor = Qt::black;
        break;
    case TPrintBackground::Picture:
        render.background = CompositionRenderOptions::Background::Picture;
        break;
    }
    return render;
}

// The colour the background fills, invalid for a transparent one.
QColor backgroundColorOf(const Composition &composition, const TPrintExportOptions &options)
{
    switch (options.background) {
    case TPrintBackground::Transparent:
        return QColor();
    case TPrintBackground::White:
        return QColor(Qt::white);
    case TPrintBackground::Black:
        return QColor(Qt::black);
    case TPrintBackground::Picture:
        break;
    }
    return WreathPaper(composition);
}

// Whether a size has the composition's proportion: within a pixel a side, or a hundredth (sizes in millimetres or
// inches round each side on its own, and 150 x 83 mm is the laurel's proportion as a print shop writes it).
bool hasOwnProportion(const QSizeF &size)
{
    const qreal ratio = size.width() * CompositionHeight / (size.height() * CompositionWidth);
    return std::abs(size.height() - size.width() * CompositionHeight / CompositionWidth) < 1
        || std::abs(size.width() - size.height() * CompositionWidth / CompositionHeight) < 1
        || std::abs(ratio - 1) < 0.01;
}

// The composition's 800 x 443 rectangle onto 0, 0, size of the painter's coordinates: stretched to fill it, or at
// its own proportion, as large as fits and centred, the rest showing the background.
void paintOnto(QPainter &painter, const Composition &preview, const CompositionRenderOptions &render,
    const QSizeF &size, bool stretch = true)
{
    painter.save();
    if (stretch || hasOwnProportion(size)) {
        painter.scale(size.width() / CompositionWidth, size.height() / CompositionHeight);
    } else {
        const qreal scale = qMin(size.width() / CompositionWidth, size.height() / CompositionHeight);
        // The background reaches the edges the laurel leaves free (unless a backdrop drawn earlier holds it).
        const bool under = render.reveal.underlay;
        if (under && render.background == CompositionRenderOptions::Background::Color) {
            painter.fillRect(QRectF(QPointF(0, 0), size), render.backgroundColor);
        } else if (under && render.background == CompositionRenderOptions::Background::Picture) {
            painter.fillRect(QRectF(QPointF(0, 0), size), WreathPaper(preview));
        }
        // On whole pixels, so that the edges come out as they do at the laurel's own proportion.
        painter.translate(std::round((size.width() - CompositionWidth * scale) / 2),
            std::round((size.height() - CompositionHeight * scale) / 2));
        painter.scale(scale, scale);
    }
    PaintComposition(painter, preview, 1.0, render);
    painter.restore();
}

} // namespace

TStripPainter PrintStripPainter(
    const Composition &composition, const TPrintExportOptions &options, const CompositionReveal &reveal)
{
    const Composition preview = previewOf(composition);
    CompositionRenderOptions render = renderOptions(options);
    render.reveal = reveal;
    const QSizeF size(PrintPixelSize(options));
    const bool stretch = options.stretch;
    // With bleed the picture grows on every side and the background reaches into the margin.
    const int bleed = PrintBleedPixels(options);
    const QColor margin = bleed > 0 && reveal.underlay ? backgroundColorOf(composition, options) : QColor();
    return [preview, render, size, stretch, bleed, margin](QImage &strip, int top) {
        QPainter painter(&strip);
        if (margin.isValid())
            painter.fillRect(strip.rect(), margin);
        painter.translate(bleed, bleed - top);
        paintOnto(painter, preview, render, size, stretch);
    };
}

QSize PrintPicturePixels(const TPrintExportOptions &options)
{
    const int bleed = PrintBleedPixels(options);
    return PrintPixelSize(options) + QSize(2 * bleed, 2 * bleed);
}

QColor PrintBackgroundColor(const Composition &composition, const TPrintExportOptions &options)
{
    return backgroundColorOf(composition, options);
}

Result<> WriteDrawnPicture(const Composition &composition, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress)
{
    return WritePaintedPicture(PrintStripPainter(composition, options), options, device, progress);
}

Result<> WritePaintedPicture(const TStripPainter &paint, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress)
{
    const bool alpha = options.background == TPrintBackground::Transparent;
    const QSize pixels = PrintPicturePixels(options);
    // With transparency the strips keep 16 bits a channel, so that edge pixels keep their colour exactly; opaque
    // pictures have nothing to lose in 8 bits.
    TStripRows strips(pixels.width(), pixels.height(), alpha ? TStripRows::Rgba : TStripRows::Rgb, paint, 0, true,
        alpha ? TStripRows::Depth16 : TStripRows::Depth8);
    const int dpi = options.size.dpi;
    if (options.format == FileFormat::Png) {
        if (alpha) {
            TStripRgbaRowSource rows(strips);
            TProgressRows<TRgbaRowSource> counted(rows, progress);
            return WritePng(counted, dpi, device);
        }
        TStripRgbRowSource rows(strips);
        TProgressRows<TRowSource> counted(rows, progress);
        return WritePng(counted, dpi, device);
    }
    TStripRgbRowSource rows(strips);
    TProgressRows<TRowSource> counted(rows, progress);
    return PictureToJPEG(options.jpegQuality, counted, device, dpi, PrintJpegTags(options.jpegQuality));
}

TJpegTags PrintJpegTags(int quality)
{
    // From quality 90 on, halved colour would be the largest error left: thin gold text on black shifts by dozens
    // of levels. Below it the smaller file is what was asked for.
    TJpegTags tags;
    tags.iccProfile = SrgbIccProfile();
    tags.fullChroma = JpegQuality(quality) >= 90;
    return tags;
}

namespace {

// The composition as outlines in the pixel coordinates of the file: viewBox of the SVG, page at the dpi of the PDF.
// The composition's outlines; a valid paper replaces the background the options choose.
std::unique_ptr<OutlineRecorder> recordOutlines(
    const Composition &composition, const TPrintExportOptions &options, const QColor &paper = QColor())
{
    const QSize pixels = PrintPixelSize(options);
    auto recorder = std::make_unique<OutlineRecorder>(pixels, options.size.dpi);
    CompositionRenderOptions render = renderOptions(options);
    OutlineRecorder *parts = recorder.get();
    render.part = [parts](const QString &name) { parts->setPart(name); };
    QPainter painter(recorder.get());
    if (paper.isValid()) {
        render.background = CompositionRenderOptions::Background::Color;
        render.backgroundColor = paper;
    }
    paintOnto(painter, previewOf(composition), render, QSizeF(pixels), options.stretch);
    painter.end();
    return recorder;
}

Result<> writeEncoded(QIODevice &device, const QByteArray &data)
{
    if (!writeAll(device, data.constData(), data.size()))
        return Result<>::failure(device.errorString());
    return Result<>::success();
}

QString svgLength(double length)
{
    return QString::number(length, 'g', 12);
}

QString titleOf(const Composition &composition)
{
    QStringList texts;
    for (const CompositionLine &line : composition.lines) {
        if (!line.text.trimmed().isEmpty())
            texts.append(line.text.simplified());
    }
    // The title also goes into XML (the SVG's title, the PDF's metadata, which Qt's PDF writer makes as well).
    return XmlAllowedText(texts.join(QStringLiteral(" / ")));
}

} // namespace

Result<> WriteSvgDrawing(const Composition &composition, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress)
{
    const auto recorder = recordOutlines(composition, options);
    if (progress)
        progress(50);
    TSvgDocument document;
    document.pixels = PrintPixelSize(options);
    document.width = svgLength(options.size.width) + UnitSuffix(options.size.unit);
    document.height = svgLength(options.size.height) + UnitSuffix(options.size.unit);
    document.title = titleOf(composition);
    document.description = QStringLiteral("An award laurel made with Corvanta");
    const QByteArray data = CompactSvg(recorder->fills(), document);
    if (progress)
        progress(90);
    return writeEncoded(device, data);
}

namespace {

// A number written over another in place: as many characters, the decimals filling what the integer part leaves.
QByteArray sameLengthNumber(double value, qsizetype length)
{
    const int integerDigits = int(QByteArray::number(qint64(std::floor(value))).size());
    const int decimals = int(length) - integerDigits - 1;
    if (decimals < 1)
        return QByteArray();
    QByteArray text = QByteArray::number(value, 'f', decimals);
    return text.size() == length ? text : QByteArray();
}

// Qt's PDF writer rounds the page to whole points (up to 0.18 mm off). The page's MediaBox is rewritten in place with
// the exact size, keeping every byte offset of the file. Qt places the content from the top of its rounded page,
// which the caller has allowed for. False when the box is not where it should be.
bool setExactMediaBox(QByteArray &pdf, const QSize &roundedPoints, const QSizeF &points, qsizetype pages = 1)
{
    const QByteArray width = QByteArray::number(qreal(roundedPoints.width()), 'f');
    const QByteArray height = QByteArray::number(qreal(roundedPoints.height()), 'f');
    const QByteArray box = "/MediaBox [0 0 " + width + ' ' + height + ']';
    // Every page carries the box once; anything else in the file that reads the same means the guess is unsafe.
    QList<qsizetype> found;
    for (qsizetype at = pdf.indexOf(box); at >= 0; at = pdf.indexOf(box, at + 1))
        found.append(at);
    if (found.size() != pages)
        return false;
    const QByteArray exactWidth = sameLengthNumber(points.width(), width.size());
    const QByteArray exactHeight = sameLengthNumber(points.height(), height.size());
    if (exactWidth.isEmpty() || exactHeight.isEmpty())
        return false;
    const QByteArray exact = "/MediaBox [0 0 " + exactWidth + ' ' + exactHeight + ']';
    for (const qsizetype at : found)
        pdf.replace(at, box.size(), exact);
    return true;
}

} // namespace

namespace {

// The part of the composition that goes on the foil plate: the wreath alone, the lines alone, or all of it.
Composition foilPartOf(const Composition &composition, TFoil foil)
{
    Composition part = composition;
    if (foil == TFoil::Wreath) {
        for (CompositionLine &line : part.lines)
            line.text.clear();
    } else if (foil == TFoil::Text) {
        part.wreathStyle = -1;
    }
    return part;
}

// The composition without the part on the foil plate: what the foil's trap spreads under its edge.
Composition surroundOf(const Composition &composition, TFoil foil)
{
    Composition rest = composition;
    if (foil == TFoil::Wreath || foil == TFoil::All)
        rest.wreathStyle = -1;
    if (foil == TFoil::Text || foil == TFoil::All) {
        for (CompositionLine &line : rest.lines)
            line.text.clear();
    }
    return rest;
}

// How viewers show the foil: the metal of the foiled element's finish (its tones' mean), else its flat colour, else
// gold.
QColor foilPreview(const Composition &composition, const TPrintExportOptions &options)
{
    const bool wreath = options.foil != TFoil::Text && composition.wreathStyle >= 0;
    WreathFinish finish = wreath ? composition.finish : composition.textFinish;
    if (finish == WreathFinish::Flat && options.foil == TFoil::All)
        finish = composition.textFinish;
    if (finish != WreathFinish::Flat) {
        const QBrush metal = WreathInkBrush(finish, QColor(), QColor(Qt::transparent));
        const QGradientStops stops = metal.gradient() ? metal.gradient()->stops() : QGradientStops();
        double red = 0, green = 0, blue = 0;
        for (const QGradientStop &stop : stops) {
            red += stop.second.redF();
            green += stop.second.greenF();
            blue += stop.second.blueF();
        }
        if (!stops.isEmpty()) {
            const auto n = double(stops.size());
            return QColor::fromRgbF(float(red / n), float(green / n), float(blue / n));
        }
    }
    if (wreath && options.wreathColor.isValid())
        return options.wreathColor;
    if (wreath && composition.wreathColor.isValid())
        return composition.wreathColor;
    return TPdfXFoil().preview;
}

// The foil plate's elements, alone on a transparent background (a wreath's veins and rims cut out of its leaves).
QList<OutlineRecorder::Fill> foilFills(const Composition &composition, const TPrintExportOptions &options)
{
    const Composition part = foilPartOf(composition, options.foil);
    TPrintExportOptions alone = options;
    alone.background = TPrintBackground::Transparent;
    const QList<OutlineRecorder::Fill> pieces = recordOutlines(part, alone)->fills();
    // A leaf is painted in many abutting pieces (body, shade, gleam); the trap follows the edge of what they cover
    // together, so the foil goes on as one area, their union.
    // United pairwise, as a balanced tree: each union meets areas of about its own size.
    QList<QPainterPath> areas;
    for (const OutlineRecorder::Fill &piece : pieces)
        areas.append(piece.area);
    while (areas.size() > 1) {
        QList<QPainterPath> next;
        for (qsizetype i = 0; i < areas.size(); i += 2)
            next.append(i + 1 < areas.size() ? areas[i].united(areas[i + 1]) : areas[i]);
        areas = next;
    }
    if (pieces.isEmpty())
        return pieces;
    OutlineRecorder::Fill whole = pieces.first();
    whole.area = areas.first();
    return {whole};
}

// A composition's page of the CMYK PDF: its boxes, fills and foil.
TPdfXSheet pdfXSheet(const Composition &composition, const TPrintExportOptions &options)
{
    TPdfXSheet sheet;
    sheet.fills = recordOutlines(composition, options)->fills();
    TPdfXFoil &foil = sheet.foil;
    if (options.foil != TFoil::None) {
        foil.fills = foilFills(composition, options);
        // The wreath picture's paper stays under the surround when the wreath itself goes on the foil.
        const QColor paper
            = options.background == TPrintBackground::Picture ? backgroundColorOf(composition, options) : QColor();
        foil.surround = recordOutlines(surroundOf(composition, options.foil), options, paper)->fills();
        foil.trapPoints = options.trapPoints;
        foil.name = options.foilName;
        foil.preview = foilPreview(composition, options);
    }
    const double pointsPerMillimetre = kPointsPerInch / MillimetresPerInch;
    TPdfXPage &page = sheet.page;
    page.pixels = PrintPixelSize(options);
    page.trimPoints
        = QSizeF(options.size.widthIn(TSizeUnit::Millimetres), options.size.heightIn(TSizeUnit::Millimetres))
        * pointsPerMillimetre;
    page.bleedPoints = options.bleedMillimetres * pointsPerMillimetre;
    page.title = titleOf(composition);
    page.richBlack = options.richBlack;
    page.cmykProfile = options.cmykProfile;
    page.marks = options.marks;
    if (options.bleedMillimetres > 0)
        page.background = backgroundColorOf(composition, options);
    return sheet;
}

Result<> writePdfX(const Composition &composition, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress)
{
    const TPdfXSheet sheet = pdfXSheet(composition, options);
    if (progress)
        progress(50);
    const Result<QByteArray> data = WritePdfXPages({sheet});
    if (!data)
        return Result<>::failure(data.message());
    if (progress)
        progress(90);
    return writeEncoded(device, data.value());
}

} // namespace

namespace {

// An RGB PDF of one page per composition, every page of the options' size, drawn as outlines by Qt's PDF writer.
Result<> writeRgbPdfPages(const QList<Composition> &compositions, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress)
{
    const QSize pixels = PrintPixelSize(options);
    const QSizeF millimetres(
        options.size.widthIn(TSizeUnit::Millimetres), options.size.heightIn(TSizeUnit::Millimetres));
    const QSizeF points = millimetres * (kPointsPerInch / MillimetresPerInch);
    const QPageSize pageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const QSize roundedPoints = pageSize.sizePoints();
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        const int resolution = options.size.dpi;
        writer.setResolution(resolution);
        writer.setCreator(QStringLiteral("Corvanta"));
        writer.setTitle(titleOf(compositions.first()));
        if (!writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF())))
            return Result<>::failure(QStringLiteral("The PDF page size could not be set."));
        QPainter painter;
        if (!painter.begin(&writer))
            return Result<>::failure(QStringLiteral("The PDF document could not be started."));
        // Device units are 1/resolution inch, from the top of Qt's rounded page; the exact page's top lies
        // (exact - rounded) points above it.
        const double unitsPerPoint = resolution / kPointsPerInch;
        for (qsizetype page = 0; page < compositions.size(); ++page) {
            const auto recorder = recordOutlines(compositions[page], options);
            if (page > 0 && !writer.newPage())
                return Result<>::failure(QStringLiteral("The PDF document could not take another page."));
            painter.save();
            painter.translate(0, (roundedPoints.height() - points.height()) * unitsPerPoint);
            painter.scale(
                points.width() * unitsPerPoint / pixels.width(), points.height() * unitsPerPoint / pixels.height());
            recorder->replay(painter);
            painter.restore();
            if (progress)
                progress(int(50 * (page + 1) / compositions.size()));
        }
        if (!painter.end())
            return Result<>::failure(QStringLiteral("The PDF document could not be finished."));
    }
    if (!setExactMediaBox(data, roundedPoints, points, compositions.size()))
        return Result<>::failure(QStringLiteral("The PDF page could not be given its exact size."));
    if (progress)
        progress(90);
    return writeEncoded(device, data);
}

} // namespace

Result<> WritePdfDocument(const Composition &composition, const TPrintExportOptions &options, QIODevice &device,
    const TProgressCallback &progress)
{
    if (options.color == TPrintColor::Cmyk)
        return writePdfX(composition, options, device, progress);
    return writeRgbPdfPages({composition}, options, device, progress);
}

Result<> PrintExportError(const TPrintExportOptions &options)
{
    if (Result<> size = PrintSizeError(options.size); !size)
        return size;
    if (Result<> background = PrintBackgroundError(options.background, options.format); !background)
        return background;
    if (Result<> production = PrintProductionError(options); !production)
        return production;
    // The press profile a CMYK PDF names is read (and checked) before anything is written.
    if (!options.cmykProfile.isEmpty()) {
        if (const Result<TCmykProfile> profile = CmykProfile(options.cmykProfile); !profile)
            return Result<>::failure(
                QStringLiteral("The CMYK profile %1 cannot be used: %2.").arg(options.cmykProfile, profile.message()));
    }
    return Result<>::success();
}

namespace {

// The check's mask has about this many pixels: a pixel of 0.05 mm for a laurel of 150 mm.
constexpr double kThinCheckPixels = 5e6;

// The thinnest strip or gap of a part of the composition below limit millimetres at the options' physical size, or
// none (millimetres 0).
struct ThinFinding
{
    double millimetres = 0;
    bool gap = false;
    bool about = false; // a pixel of the mask: no finer than that
    QString where; // "the wreath", "line 2"
};

QString partTitle(const QString &part)
{
    if (part.startsWith(QLatin1String("line-")))
        return QStringLiteral("line %1").arg(part.mid(5));
    return QStringLiteral("the wreath");
}

// The coverage of a part of the composition with its distances, for a physical size of one proportion: the mask has
// about kThinCheckPixels whatever the size, so one mask serves every size of that proportion, and the dialog asks
// again as the size changes. The last few are kept.
struct ThinMask
{
    Composition part;
    QColor wreathColor;
    CompositionRenderOptions::Backdrop backdrop;
    bool stretch;
    QSize size;
    std::shared_ptr<const TThinShapes> shapes;

    bool sameAs(const ThinMask &other) const
    {
        const Composition &a = part;
        const Composition &b = other.part;
        return a.wreathStyle == b.wreathStyle && a.wreathColor == b.wreathColor && a.paperColor == b.paperColor
            && a.finish == b.finish && a.textFinish == b.textFinish && a.foot == b.foot && a.lines == b.lines
            && a.topMargin == b.topMargin && a.layout == b.layout && a.dpi == b.dpi && a.palette == b.palette
            && wreathColor == other.wreathColor && backdrop == other.backdrop && stretch == other.stretch
            && size == other.size;
    }
};

std::shared_ptr<const TThinShapes> thinMaskOf(
    const Composition &part, const TPrintExportOptions &options, const QSize &size)
{
    static QMutex mutex;
    static QList<ThinMask> kept;
    ThinMask wanted {part, options.wreathColor, options.backdrop, options.stretch, size, {}};
    {
        const QMutexLocker lock(&mutex);
        for (const ThinMask &mask : std::as_const(kept)) {
            if (mask.sameAs(wanted))
                return mask.shapes;
        }
    }
    TPrintExportOptions alone = options;
    alone.background = TPrintBackground::Transparent;
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return {};
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        paintOnto(painter, previewOf(part), renderOptions(alone), QSizeF(size), options.stretch);
    }
    wanted.shapes = std::make_shared<const TThinShapes>(mask);
    const QMutexLocker lock(&mutex);
    kept.prepend(wanted);
    while (kept.size() > 2)
        kept.removeLast();
    return wanted.shapes;
}

ThinFinding thinnestOf(const Composition &part, const TPrintExportOptions &options, double limit)
{
    QSizeF millimetres(options.size.widthIn(TSizeUnit::Millimetres), options.size.heightIn(TSizeUnit::Millimetres));
    // Sizes that round the laurel's own proportion share its mask.
    if (hasOwnProportion(millimetres))
        millimetres.setHeight(millimetres.width() * CompositionHeight / CompositionWidth);
    const double perMillimetre = std::sqrt(kThinCheckPixels / (millimetres.width() * millimetres.height()));
    const QSize size(
        qMax(1, qRound(millimetres.width() * perMillimetre)), qMax(1, qRound(millimetres.height() * perMillimetre)));
    const auto mask = thinMaskOf(part, options, size);
    if (!mask)
        return {};
    // A leaf's tip tapers below any width; a strip counts from three times the limit's length on.
    const double limitPixels = limit * perMillimetre;
    const QList<TThinShape> shapes = mask->find(limitPixels, 3 * std::max(limitPixels, 2.0));
    // Only what is surely thinner than the limit, half a pixel allowed for the mask's rounding (at the largest sizes
    // the limit comes near a pixel, and a strip a pixel wide may be the limit itself).
    auto thinnest = shapes.cbegin();
    while (thinnest != shapes.cend() && thinnest->width + 0.5 >= limitPixels)
        ++thinnest;
    if (thinnest == shapes.cend())
        return {};
    ThinFinding finding;
    finding.millimetres = thinnest->width / perMillimetre;
    // A strip of a pixel is as thin as the mask tells.
    finding.about = thinnest->width <= 1;
    finding.gap = thinnest->gap;
    // The line it lies in or beside, from the captions' outlines at the file's own pixels; else the wreath.
    TPrintExportOptions alone = options;
    alone.background = TPrintBackground::Transparent;
    Composition captions = part;
    captions.wreathStyle = -1;
    const QSize filePixels = PrintPixelSize(options);
    const QPointF at((thinnest->at.x() + 0.5) * filePixels.width() / size.width(),
        (thinnest->at.y() + 0.5) * filePixels.height() / size.height());
    const double reach = (thinnest->width + 1) * filePixels.width() / size.width();
    const QRectF near(at - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
    const QList<OutlineRecorder::Fill> fills = recordOutlines(captions, alone)->fills();
    finding.where = partTitle(QString());
    for (auto fill = fills.crbegin(); fill != fills.crend(); ++fill) {
        if (fill->area.boundingRect().intersects(near) && fill->area.intersects(near)) {
            finding.where = partTitle(fill->part);
            break;
        }
    }
    return finding;
}

QString findingText(const ThinFinding &finding)
{
    return QStringLiteral("%1%2 mm, %3 %4")
        .arg(finding.about ? QStringLiteral("about ") : QString(), QString::number(finding.millimetres, 'f', 2),
            finding.gap ? QStringLiteral("a gap in") : QStringLiteral("a stroke of"), finding.where);
}

} // namespace

QString PrintThinLineWarning(const Composition &composition, const TPrintExportOptions &options)
{
    if (options.size.unit == TSizeUnit::Pixels && options.color == TPrintColor::Rgb && options.foil == TFoil::None)
        return QString();
    if (!PrintSizeError(options.size))
        return QString();
    const auto text = [](double millimetres) { return QString::number(millimetres, 'f', 2); };
    // The foil plate and the ink each on their own: a gap in the foil is paper or ink showing through it.
    const double foilLimit = options.minFoilLineMillimetres;
    if (options.foil != TFoil::None && foilLimit > 0) {
        const ThinFinding foilFinding = thinnestOf(foilPartOf(composition, options.foil), options, foilLimit);
        if (foilFinding.millimetres > 0) {
            return QStringLiteral("The foil's thinnest line or gap is %1, below the %2 mm foil holds: print the "
                                  "laurel larger or without foil.")
                .arg(findingText(foilFinding), text(foilLimit));
        }
    }
    const Composition ink = options.foil == TFoil::None ? composition : surroundOf(composition, options.foil);
    const ThinFinding inkFinding = thinnestOf(ink, options, kInkMinimumMillimetres);
    if (inkFinding.millimetres > 0) {
        return QStringLiteral("The thinnest line or gap is %1, below the %2 mm printing holds: print the laurel "
                              "larger.")
            .arg(findingText(inkFinding), text(kInkMinimumMillimetres));
    }
    return QString();
}

QString PrintTrapWarning(const Composition &composition, const TPrintExportOptions &options)
{
    if (options.foil == TFoil::None || options.trapPoints <= 0 || !PrintExportError(options))
        return QString();
    // The foil and its surround at a small size: the pixels just outside the foil's edge tell what its trap spreads.
    TPrintExportOptions alone = options;
    alone.background = TPrintBackground::Transparent;
    const QSize size(480, 480);
    const QImage foil = PrintPreview(foilPartOf(composition, options.foil), alone, size);
    // The surround's own elements over the background, which is paper when it is white or none.
    const QImage surround
        = PrintPreview(surroundOf(composition, options.foil), alone, size).convertToFormat(QImage::Format_ARGB32);
    const QColor background = backgroundColorOf(composition, options);
    const bool paperBackground = !background.isValid() || background.alpha() == 0
        || std::min({background.red(), background.green(), background.blue()}) >= 250;
    if (foil.isNull() || surround.size() != foil.size())
        return QString();
    const auto covered = [&foil](int x, int y) { return qAlpha(foil.pixel(x, y)) >= 128; };
    const auto paper = [&surround, paperBackground](int x, int y) {
        const QRgb rgb = surround.pixel(x, y);
        if (qAlpha(rgb) < 128)
            return paperBackground;
        return std::min({qRed(rgb), qGreen(rgb), qBlue(rgb)}) >= 250;
    };
    qint64 edge = 0, onPaper = 0;
    for (int y = 1; y + 1 < foil.height(); ++y) {
        for (int x = 1; x + 1 < foil.width(); ++x) {
            if (covered(x, y))
                continue;
            if (!covered(x - 1, y) && !covered(x + 1, y) && !covered(x, y - 1) && !covered(x, y + 1))
                continue;
            ++edge;
            onPaper += paper(x, y) ? 1 : 0;
        }
    }
    // A few stray pixels of antialiasing are no finding.
    if (edge == 0 || onPaper * 50 < edge)
        return QString();
    return QStringLiteral("%1 % of the foil's edge lies on paper: there is no ink to spread under the foil there, "
                          "so a foil out of register shows the paper beside it.")
        .arg(qRound(100.0 * double(onPaper) / double(edge)));
}

QRectF PrintSafeZone(const TPrintExportOptions &options)
{
    const double margin = options.safeMarginMillimetres / MillimetresPerInch * options.size.dpi;
    return QRectF(QPointF(0, 0), QSizeF(PrintPixelSize(options))).adjusted(margin, margin, -margin, -margin);
}

QString PrintSafeMarginWarning(const Composition &composition, const TPrintExportOptions &options)
{
    // Only a file made for a press: a CMYK PDF, or a picture with bleed.
    if (options.color != TPrintColor::Cmyk && options.bleedMillimetres <= 0)
        return QString();
    if (options.safeMarginMillimetres <= 0 || !PrintSizeError(options.size))
        return QString();
    Composition text = composition;
    text.wreathStyle = -1;
    TPrintExportOptions alone = options;
    alone.background = TPrintBackground::Transparent;
    const QRectF safe = PrintSafeZone(options);
    for (int i = 0; i < text.lineCount(); ++i) {
        Composition line = text;
        for (int j = 0; j < line.lineCount(); ++j) {
            if (j != i)
                line.lines[j].text.clear();
        }
        if (line.lines[i].text.trimmed().isEmpty())
            continue;
        QRectF ink;
        for (const OutlineRecorder::Fill &fill : recordOutlines(line, alone)->fills())
            ink |= fill.area.boundingRect();
        if (!ink.isEmpty() && !safe.contains(ink)) {
            return QStringLiteral("Line %1 comes within %2 mm of the trim, where a cut a little off may reach it: "
                                  "keep text inside the safe zone.")
                .arg(i + 1)
                .arg(options.safeMarginMillimetres);
        }
    }
    return QString();
}

QString PrintBleedWarning(const Composition &composition, const TPrintExportOptions &options)
{
    if (options.color != TPrintColor::Cmyk || options.bleedMillimetres > 0)
        return QString();
    const QColor paper = backgroundColorOf(composition, options);
    if (!paper.isValid() || paper.alpha() == 0 || std::min({paper.red(), paper.green(), paper.blue()}) >= 250)
        return QString();
    return QStringLiteral("The coloured background runs to the trim without bleed: a cut a little off shows a white "
                          "edge. Add a bleed (3 mm is usual).");
}

QSize PrintPixelSize(const TPrintExportOptions &options)
{
    return QSize(options.size.pixelWidth(), options.size.pixelHeight());
}

Result<> ExportForPrint(const Composition &composition, const TPrintExportOptions &options, const QString &fileName,
    const TProgressCallback &progress)
{
    if (Result<> checked = PrintExportError(options); !checked)
        return checked;
    const QString shown = QDir::toNativeSeparators(fileName);
    if (progress)
        progress(0);
    Result<> result = WriteFileAtomically(fileName, [&](QIODevice &device) {
        try {
            return DrawnFormatOf(options.format).drawn(composition, options, device, progress);
        } catch (const ECorvantaError &failure) {
            return Result<>::failure(failure.message());
        } catch (const std::bad_alloc &) {
            return Result<>::failure(QStringLiteral("Out of memory."));
        }
    });
    if (!result.ok()) {
        // Every message names the file; the device's own failures already do.
        if (!result.message().contains(shown))
            return Result<>::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, result.message()));
        return result;
    }
    if (progress)
        progress(100);
    return result;
}

Result<> ExportPdfPages(const QList<Composition> &compositions, const TPrintExportOptions &options,
    const QString &fileName, const TProgressCallback &progress)
{
    if (Result<> checked = PrintExportError(options); !checked)
        return checked;
    if (options.format != FileFormat::Pdf)
        return Result<>::failure(QStringLiteral("A document of many pages is a PDF."));
    if (compositions.isEmpty())
        return Result<>::failure(QStringLiteral("There is no page."));
    const QString shown = QDir::toNativeSeparators(fileName);
    Result<> result = WriteFileAtomically(fileName, [&](QIODevice &device) {
        try {
            if (options.color != TPrintColor::Cmyk)
                return writeRgbPdfPages(compositions, options, device, progress);
            QList<TPdfXSheet> sheets;
            for (qsizetype i = 0; i < compositions.size(); ++i) {
                sheets.append(pdfXSheet(compositions[i], options));
                if (progress)
                    progress(int(90 * (i + 1) / compositions.size()));
            }
            const Result<QByteArray> data = WritePdfXPages(sheets);
            if (!data)
                return Result<>::failure(data.message());
            return writeEncoded(device, data.value());
        } catch (const ECorvantaError &failure) {
            return Result<>::failure(failure.message());
        } catch (const std::bad_alloc &) {
            return Result<>::failure(QStringLiteral("Out of memory."));
        }
    });
    if (!result.ok() && !result.message().contains(shown))
        return Result<>::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, result.message()));
    if (result.ok() && progress)
        progress(100);
    return result;
}

QImage PrintPreview(const Composition &composition, const TPrintExportOptions &options, const QSize &maxSize)
{
    if (maxSize.isEmpty())
        return QImage();
    QSize target = PrintPixelSize(options);
    if (target.width() < 1 || target.height() < 1)
        target = QSize(CompositionWidth, CompositionHeight);
    // Never larger than the file itself: a small picture is shown at its own size.
    QSize fitted = target.width() <= maxSize.width() && target.height() <= maxSize.height()
        ? target
        : target.scaled(maxSize, Qt::KeepAspectRatio);
    fitted = fitted.expandedTo(QSize(1, 1));

    const bool alpha = options.background == TPrintBackground::Transparent;
    QImage image(fitted, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(alpha ? QColor(Qt::transparent) : QColor(Qt::black));
    QPainter painter(&image);
    paintOnto(painter, previewOf(composition), renderOptions(options), QSizeF(fitted), options.stretch);
    painter.end();
    return image;
}
