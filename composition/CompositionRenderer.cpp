#include "composition/CompositionRenderer.h"

#include "composition/CaptionPainter.h"
#include "composition/WreathArtwork.h"
#include "composition/WreathLooks.h"
#include "composition/WreathPainter.h"

#include <QFile>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>

#include <jpeglib.h>

namespace {

using Options = CompositionRenderOptions;

QColor paperOf(const Composition &composition)
{
    const WreathLook *look = WreathLookOf(composition.wreathStyle);
    if (!look)
        return composition.palette.color(QPalette::Window);
    return composition.paperColor.isValid() ? composition.paperColor : look->paper();
}

QColor inkOf(const Composition &composition, const Options &options)
{
    if (options.wreathColor.isValid())
        return options.wreathColor;
    if (composition.wreathColor.isValid())
        return composition.wreathColor;
    const WreathLook *look = WreathLookOf(composition.wreathStyle);
    return look ? look->ink() : QColor(Qt::black);
}

// The painter of a drawn look with its feet, built once: a batch draws the same look many times from several threads.
const WreathPainter &drawnLook(int style, WreathFoot foot)
{
    static std::once_flag built[WreathLookCount][WreathFootCount];
    static std::unique_ptr<WreathPainter> painters[WreathLookCount][WreathFootCount];
    const int f = int(foot);
    std::call_once(built[style][f], [style, foot, f] {
        painters[style][f] = std::make_unique<WreathPainter>(WreathLooks[style].design.footed(foot));
    });
    return *painters[style][f];
}

// The look's branches as paths in the ink over whatever the painter's surface holds, grown as far as asked.
void drawLook(QPainter &painter, int style, WreathFoot foot, const WreathInk &ink, const QColor &paper,
    const std::function<void(const QString &)> &part = {}, const WreathGrowth &growth = {})
{
    const WreathLook &look = WreathLooks[style];
    std::function<void(int)> branch;
    if (part) {
        branch
            = [&part](int side) { part(side == 0 ? QStringLiteral("wreath-left") : QStringLiteral("wreath-right")); };
    }
    if (look.drawn() && look.design.lift != 0) {
        // The drawing moves up; a gradient in the brush stays where the picture has it.
        painter.save();
        painter.translate(0, -look.design.lift);
        drawnLook(style, foot)
            .paint(painter, ink.transformed(QTransform::fromTranslate(0, look.design.lift)), paper, branch, growth);
        painter.restore();
    } else if (look.drawn()) {
        drawnLook(style, foot).paint(painter, ink, paper, branch, growth);
    } else {
        WreathArtwork::paintWreath(painter, look.drawing, ink.body, paper, branch, growth);
    }
    if (part)
        part(QString());
}

// The paper a metal's tones are picked for: the background's colour, or on a transparent one the backdrop the
// picture will be laid on, by default the wreath's own paper.
QColor metalPaperOf(const Composition &composition, const Options &options)
{
    if (options.background == Options::Background::Color)
        return options.backgroundColor;
    if (options.background == Options::Background::Transparent) {
        if (options.backdrop == Options::Backdrop::Dark)
            return Qt::black;
        if (options.backdrop == Options::Backdrop::Light)
            return Qt::white;
    }
    return paperOf(composition);
}

// The picture's ink alone, in the given colour: each pixel's distance from the paper becomes its coverage. The
// faint noise that JPEG leaves around the branches stays clear, so the paper is fully transparent.
QImage inkOfPicture(const QImage &picture, bool inkIsWhite, const QColor &ink)
{
    constexpr int NoiseFloor = 6;
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        throw std::bad_alloc();
    const QRgb color = ink.rgba();
    for (int y = 0; y < picture.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int grey = qGray(in[x]);
            const int distance = inkIsWhite ? grey : 255 - grey;
            const int coverage = qMax(0, distance - NoiseFloor) * 255 / (255 - NoiseFloor);
            out[x] = qPremultiply(qRgba(qRed(color), qGreen(color), qBlue(color), qAlpha(color) * coverage / 255));
        }
    }
    return result;
}

void paintWreath(QPainter &painter, const Composition &composition, qreal scale, const Options &options)
{
    const int style = composition.wreathStyle;
    const WreathLook *look = WreathLookOf(style);
    const QRectF area(0, 0, CompositionWidth, CompositionHeight);
    const bool onPicture = options.background == Options::Background::Picture;
    if (onPicture)
        painter.fillRect(area, paperOf(composition));
    if (!look || options.reveal.opacity <= 0.0)
        return;
    painter.setOpacity(painter.opacity() * options.reveal.opacity);

    const bool ownPicture = !look->drawn() && composition.ownWreathColors();
    if (options.wreath == Options::Wreath::Bitmap && (ownPicture || onPicture)) {
        // Over its paper, a look in other colours (or a drawn look) is the picture WreathImage draws, the one the
        // window shows.
        QImage picture = ownPicture ? WreathPicture(style) : WreathImage(composition);
        if (!onPicture)
            picture = inkOfPicture(picture, look->whiteOnBlack, inkOf(composition, options));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
        painter.drawImage(area, picture);
        return;
    }

    QColor paper;
    switch (options.background) {
    case Options::Background::Picture:
        paper = paperOf(composition);
        break;
    case Options::Background::Color:
        paper = options.backgroundColor;
        break;
    case Options::Background::Transparent:
        // The leaves' rims and veins cut through the ink where the surface can do it; elsewhere they are left out.
        paper = Qt::transparent;
        if (painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::PorterDuff))
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        break;
    }
    // A metal takes its shade from the paper it will lie on, also when the file leaves the paper out.
    const QColor under = metalPaperOf(composition, options);
    drawLook(painter, style, composition.foot, WreathMetalInk(composition.finish, inkOf(composition, options), under),
        paper, options.part, options.reveal.wreath);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The text's metal and the paper that shades it, chosen as for the wreath; flat for each line's own colour.
CaptionFinish textFinishOf(const Composition &composition, const Options &options)
{
    if (composition.textFinish == WreathFinish::Flat)
        return {};
    return {composition.textFinish, metalPaperOf(composition, options)};
}

// Line k's caption, as far as the reveal shows it.
void paintLine(QPainter &painter, const QRect &band, const Composition &composition, int k, const Options &options,
    const CaptionFinish &metal)
{
    const CompositionReveal &reveal = options.reveal;
    const CompositionReveal::Line line = k < reveal.lines.size() ? reveal.lines.at(k) : CompositionReveal::Line();
    const qreal opacity = reveal.opacity * line.opacity;
    if (opacity <= 0.0)
        return;
    const bool whole = opacity >= 1.0 && line.drop == 0.0;
    if (!whole) {
        painter.save();
        painter.setOpacity(painter.opacity() * opacity);
        painter.translate(0.0, line.drop);
    }
    PaintCaption(
        painter, band, composition.lines.at(k), composition.dpi, composition.palette, options.textAsPaths, metal);
    if (!whole)
        painter.restore();
}

// What lies under the text: the background and the wreath, clipped to the composition.
void paintUnderlay(QPainter &painter, const Composition &composition, qreal scale, const Options &options)
{
    painter.save();
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(0, 0, CompositionWidth, CompositionHeight), Qt::IntersectClip);
    if (options.background == Options::Background::Color)
        painter.fillRect(QRectF(0, 0, CompositionWidth, CompositionHeight), options.backgroundColor);
    paintWreath(painter, composition, scale, options);
    painter.restore();
}

QImage::Format formatFor(const Options &options)
{
    return options.background == Options::Background::Transparent ? QImage::Format_ARGB32_Premultiplied
                                                                  : QImage::Format_RGB32;
}

// An image the painter can draw on, filled with the background.
QImage backgroundImage(int width, int height, const Composition &composition, const Options &options)
{
    QImage image(width, height, formatFor(options));
    if (image.isNull())
        throw std::bad_alloc();
    switch (options.background) {
    case Options::Background::Transparent:
        image.fill(Qt::transparent);
        break;
    case Options::Background::Color:
        image.fill(options.backgroundColor);
        break;
    case Options::Background::Picture:
        image.fill(paperOf(composition));
        break;
    }
    return image;
}

// The composition at scale 1 on an image of the canvas's size (the composition lies at 1, 1). Each caption is drawn
// on a view of its band's visible part of the image, as the window draws a label on the part of its surface the
// label covers: Qt's rasteriser places the edges of large glyphs a little differently on surfaces of other extents,
// and this keeps the capture the window's pixels exactly.
QImage renderCanvas(const Composition &composition, const Options &options)
{
    const QRect canvas(0, 0, Composition::Canvas.width(), Composition::Canvas.height());
    const QPoint origin = -Composition::Canvas.topLeft();
    QImage image = backgroundImage(canvas.width(), canvas.height(), composition, options);
    {
        QPainter painter(&image);
        painter.translate(origin);
        paintUnderlay(painter, composition, 1.0, options);
    }

    const Composition::Places places = composition.places();
    const QColor barColor = composition.palette.color(QPalette::Button);
    const CaptionFinish metal = textFinishOf(composition, options);
    for (int k = 0; k < composition.lineCount(); ++k) {
        const QRect band = places.bands.at(k).translated(origin);
        const QRect visible = band & canvas;
        if (!visible.isEmpty()) {
            QImage view(image.bits() + visible.top() * image.bytesPerLine() + visible.left() * 4, visible.width(),
                visible.height(), image.bytesPerLine(), image.format());
            QPainter painter(&view);
            painter.translate(-visible.topLeft());
            paintLine(painter, band, composition, k, options, metal);
        }
        if (!places.bars.at(k).isEmpty()) {
            QPainter painter(&image);
            painter.fillRect(places.bars.at(k).translated(origin), barColor);
        }
    }
    if (!places.marginBar.isEmpty()) {
        QPainter painter(&image);
        painter.fillRect(places.marginBar.translated(origin), barColor);
    }
    return image;
}

} // namespace

void PaintComposition(QPainter &painter, const Composition &composition, qreal scale, const Options &options)
{
    if (options.reveal.underlay)
        paintUnderlay(painter, composition, scale, options);

    painter.save();
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(0, 0, CompositionWidth, CompositionHeight), Qt::IntersectClip);
    // Each label, then its bar, in the order the window stacks them.
    const Composition::Places places = composition.places();
    const QColor barColor = composition.palette.color(QPalette::Button);
    const CaptionFinish metal = textFinishOf(composition, options);
    for (int k = 0; k < composition.lineCount(); ++k) {
        if (options.part)
            options.part(QStringLiteral("line-%1").arg(k + 1));
        paintLine(painter, places.bands.at(k), composition, k, options, metal);
        if (options.part)
            options.part(QString());
        if (!places.bars.at(k).isEmpty())
            painter.fillRect(places.bars.at(k), barColor);
    }
    if (!places.marginBar.isEmpty())
        painter.fillRect(places.marginBar, barColor);
    painter.restore();
}

QImage RenderComposition(const Composition &composition, qreal scale, const Options &options)
{
    if (scale == 1.0) {
        const QPoint origin = -Composition::Canvas.topLeft();
        return renderCanvas(composition, options).copy(QRect(origin, QSize(CompositionWidth, CompositionHeight)));
    }
    const double width = std::ceil(CompositionWidth * scale);
    const double height = std::ceil(CompositionHeight * scale);
    if (!(width >= 1 && height >= 1 && width <= 1 << 20 && height <= 1 << 20))
        throw std::bad_alloc();
    // A scale that leaves part of the last column or row uncovered shows the background there.
    QImage image = backgroundImage(int(width), int(height), composition, options);
    QPainter painter(&image);
    PaintComposition(painter, composition, scale, options);
    painter.end();
    return image;
}

QImage ExportCapture(const Composition &composition)
{
    Composition preview = composition;
    preview.layout = Composition::Layout::Preview;
    const QImage canvas = renderCanvas(preview, CompositionRenderOptions());

    // The composition's pixels 1,1 .. 799,442 (799 x 442) onto 800 x 443: a nearest-pixel stretch sampling at pixel
    // centres. The composition lies at 1,1 of the canvas.
    constexpr int srcLeft = 2, srcTop = 2, srcWidth = CompositionWidth - 1, srcHeight = CompositionHeight - 1;
    constexpr int dstWidth = CompositionWidth, dstHeight = CompositionHeight;
    QImage picture(dstWidth, dstHeight, QImage::Format_RGB32);
    if (picture.isNull())
        throw std::bad_alloc();
    int columns[dstWidth];
    for (int x = 0; x < dstWidth; ++x)
        columns[x] = srcLeft + (2 * x + 1) * srcWidth / (2 * dstWidth);
    for (int y = 0; y < dstHeight; ++y) {
        const int sy = srcTop + (2 * y + 1) * srcHeight / (2 * dstHeight);
        const auto *src = reinterpret_cast<const QRgb *>(canvas.constScanLine(sy));
        auto *dst = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < dstWidth; ++x)
            dst[x] = src[columns[x]];
    }
    return picture;
}

namespace {

// libjpeg's failures jump back to decodeJpeg(), whose frame holds nothing that needs destroying.
struct JpegReader
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
};

void jpegFailed(j_common_ptr info)
{
    std::longjmp(static_cast<JpegReader *>(info->client_data)->jump, 1);
}

void jpegSilent(j_common_ptr) { }

bool readJpeg(JpegReader *reader, const QByteArray &bytes, QImage *image)
{
    if (setjmp(reader->jump))
        return false;
    jpeg_mem_src(&reader->info, reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&reader->info, TRUE) != JPEG_HEADER_OK || reader->info.num_components != 3)
        return false;
    // Blue, green, red and an opaque fourth byte: Format_RGB32 in a little-endian word.
    reader->info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&reader->info);
    *image = QImage(int(reader->info.output_width), int(reader->info.output_height), QImage::Format_RGB32);
    if (image->isNull())
        return false;
    uchar *bits = image->bits();
    while (reader->info.output_scanline < reader->info.output_height) {
        JSAMPROW row = bits + qsizetype(reader->info.output_scanline) * image->bytesPerLine();
        jpeg_read_scanlines(&reader->info, &row, 1);
    }
    jpeg_finish_decompress(&reader->info);
    return true;
}

// A colour JPEG from the resources as Format_RGB32, decoded by libjpeg as Qt's JPEG plugin decodes it (the same
// library, its default decoding), without loading the image plugins; a null image where it cannot.
QImage decodeJpeg(const QString &path)
{
#if defined(JCS_EXTENSIONS) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    JpegReader reader;
    reader.info.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = jpegFailed;
    reader.errors.output_message = jpegSilent;
    jpeg_create_decompress(&reader.info);
    reader.info.client_data = &reader;
    QImage image;
    const bool read = readJpeg(&reader, bytes, &image);
    jpeg_destroy_decompress(&reader.info);
    return read ? image : QImage();
#else
    (void)path;
    return QImage();
#endif
}

} // namespace

QImage WreathPicture(int style)
{
    const WreathLook *look = WreathLookOf(style);
    if (!look || look->drawn())
        return QImage();
    // Each picture is decoded when first asked for: a batch needs one of them.
    static std::once_flag loaded[WreathLookCount];
    static QImage pictures[WreathLookCount];
    std::call_once(loaded[style], [style, look] {
        const QString path = QStringLiteral(":/wreath/") + QLatin1String(look->picture);
        pictures[style] = decodeJpeg(path);
        if (pictures[style].isNull())
            pictures[style] = QImage(path).convertToFormat(QImage::Format_RGB32);
    });
    return pictures[style];
}

QColor WreathPaper(const Composition &composition)
{
    return paperOf(composition);
}

QImage WreathImage(const Composition &composition)
{
    const int style = composition.wreathStyle;
    const WreathLook *look = WreathLookOf(style);
    if (!look)
        return QImage();
    if (!look->drawn() && composition.ownWreathColors())
        return WreathPicture(style);
    const QColor ink = inkOf(composition, CompositionRenderOptions());
    const QColor paper = paperOf(composition);
    // The window and the export ask for the same picture again and again: keep the last few.
    using Key = std::tuple<int, QRgb, QRgb, int, int>;
    const Key key(style, ink.rgba(), paper.rgba(), int(composition.finish), int(composition.foot));
    static std::mutex guard;
    static std::list<std::pair<Key, QImage>> recent;
    {
        const std::lock_guard<std::mutex> lock(guard);
        for (auto it = recent.begin(); it != recent.end(); ++it) {
            if (it->first == key) {
                recent.splice(recent.begin(), recent, it);
                return it->second;
            }
        }
    }
    QImage image(CompositionWidth, CompositionHeight, QImage::Format_RGB32);
    if (image.isNull())
        throw std::bad_alloc();
    image.fill(paper);
    {
        QPainter painter(&image);
        drawLook(painter, style, composition.foot, WreathMetalInk(composition.finish, ink, paper), paper);
    }
    const std::lock_guard<std::mutex> lock(guard);
    recent.emplace_front(key, image);
    if (recent.size() > 4)
        recent.pop_back();
    return image;
}
