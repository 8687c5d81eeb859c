#include "animation/AnimationExport.h"

#include "animation/VideoModule.h"
#include "model/AtomicFile.h"
#include "model/CorvantaError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

TPrintBackground AnimationBackground(const TPrintExportOptions &options, AnimationOutput output)
{
    if (options.background == TPrintBackground::Transparent && !AnimationOutputHasAlpha(output))
        return TPrintBackground::Picture;
    return options.background;
}

namespace {

// Lays the light of a shine over strip, whose first row is the picture's row top: light holds the metal's coverage
// for the strip's rows and is used up. A slanted band of warm white, brightest in its middle, runs across the picture
// from left to right; only the columns it reaches are touched.
void layLight(QImage &strip, int top, QImage &light, const QSize &pixels, double shine)
{
    const double width = pixels.width();
    const double half = AnimationFrame::ShineHalfWidth * width;
    const QPointF middle(shine * width, pixels.height() / 2.0);
    const double angle = 0.35;
    const QPointF across(std::cos(angle), std::sin(angle));
    // The band's points project onto across within half of its middle: over the picture's height it spans these
    // columns.
    const double reach = (half + pixels.height() / 2.0 * std::sin(angle)) / std::cos(angle);
    const int left = std::max(0, int(std::floor(middle.x() - reach)) - 1);
    const int right = std::min(strip.width(), int(std::ceil(middle.x() + reach)) + 1);
    if (right <= left)
        return;
    const QRect columns(left, 0, right - left, strip.height());
    QLinearGradient band(middle - across * half, middle + across * half);
    band.setColorAt(0.0, QColor(255, 250, 236, 0));
    band.setColorAt(0.5, QColor(255, 250, 236, 215));
    band.setColorAt(1.0, QColor(255, 250, 236, 0));
    {
        QPainter painter(&light);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.translate(0, -top);
        painter.fillRect(QRectF(columns.translated(0, top)), band);
    }
    QPainter painter(&strip);
    painter.drawImage(columns, light, columns);
}

// The parts of the composition in a metal finish, drawn on nothing: the coverage a shine's light is laid through.
TStripPainter metalCoverage(
    const Composition &composition, const TPrintExportOptions &options, const CompositionReveal &reveal)
{
    Composition metal = composition;
    if (metal.finish == WreathFinish::Flat)
        metal.wreathStyle = -1;
    if (metal.textFinish == WreathFinish::Flat) {
        for (CompositionLine &line : metal.lines)
            line.text.clear();
    }
    TPrintExportOptions alone = options;
    alone.background = TPrintBackground::Transparent;
    return PrintStripPainter(metal, alone, reveal);
}

} // namespace

TStripPainter AnimationFramePainter(
    const Composition &composition, const TPrintExportOptions &options, const AnimationFrame &frame)
{
    TStripPainter base = PrintStripPainter(composition, options, frame.reveal);
    if (std::isnan(frame.shine))
        return base;
    // The light falls on the metal alone.
    TStripPainter coverage = metalCoverage(composition, options, frame.reveal);
    const QSize pixels = PrintPicturePixels(options);
    const double shine = frame.shine;
    return [base, coverage, pixels, shine](QImage &strip, int top) {
        base(strip, top);
        // Kept for the thread's next frame: a fresh picture each time costs more than the drawing.
        thread_local QImage light;
        if (light.size() != strip.size())
            light = QImage(strip.size(), QImage::Format_ARGB32_Premultiplied);
        if (light.isNull())
            throw std::bad_alloc();
        light.fill(Qt::transparent);
        coverage(light, top);
        layLight(strip, top, light, pixels, shine);
    };
}

AnimationClipPainter::AnimationClipPainter(const Composition &composition, const TPrintExportOptions &options)
    : m_composition(composition)
    , m_options(options)
{
}

namespace {

// Copies source's pixels into target, into its own memory where it has the same layout.
void copyPixels(const QImage &source, QImage &target)
{
    if (source.bytesPerLine() != target.bytesPerLine() || source.height() != target.height()
        || source.format() != target.format()) {
        target = source.copy();
        return;
    }
    std::memcpy(target.bits(), source.constBits(), size_t(source.sizeInBytes()));
}

QImage blank(const QSize &size, QImage::Format format)
{
    QImage image(size, format);
    if (image.isNull())
        throw std::bad_alloc();
    image.fill(Qt::transparent);
    return image;
}

} // namespace

void AnimationClipPainter::paint(const AnimationFrame &frame, QImage &target)
{
    const bool kept = m_kept.size() == target.size() && m_kept.format() == target.format();
    if (!std::isnan(frame.shine)) {
        // The laurel stands still under the light: it and its metal's coverage are drawn once.
        if (!kept || m_keptKind != Kept::Laurel) {
            CompositionReveal still = frame.reveal;
            m_kept = blank(target.size(), target.format());
            PrintStripPainter(m_composition, m_options, still)(m_kept, 0);
            // At 8 bits a channel, as AnimationFramePainter lays the light on any picture.
            m_metal = blank(target.size(), QImage::Format_ARGB32_Premultiplied);
            metalCoverage(m_composition, m_options, still)(m_metal, 0);
            m_keptKind = Kept::Laurel;
        }
        copyPixels(m_kept, target);
        thread_local QImage light;
        copyPixels(m_metal, light);
        layLight(target, 0, light, target.size(), frame.shine);
        return;
    }
    if (!frame.still() && frame.reveal.wreath.complete() && frame.reveal.opacity >= 1.0) {
        // The lines come in over a wreath grown full: the background and the wreath are drawn once.
        if (!kept || m_keptKind != Kept::Underlay) {
            CompositionReveal under = frame.reveal;
            under.lines.fill(CompositionReveal::Line {0.0, 0.0}, m_composition.lineCount());
            m_kept = blank(target.size(), target.format());
            PrintStripPainter(m_composition, m_options, under)(m_kept, 0);
            m_keptKind = Kept::Underlay;
        }
        copyPixels(m_kept, target);
        CompositionReveal lines = frame.reveal;
        lines.underlay = false;
        PrintStripPainter(m_composition, m_options, lines)(target, 0);
        return;
    }
    target.fill(Qt::transparent);
    AnimationFramePainter(m_composition, m_options, frame)(target, 0);
}

QImage AnimationPreview(const Composition &composition, const TPrintExportOptions &options, AnimationKind kind,
    double progress, const QSize &maxSize)
{
    if (maxSize.isEmpty())
        return QImage();
    QSize target = PrintPixelSize(options);
    if (target.width() < 1 || target.height() < 1)
        target = QSize(CompositionWidth, CompositionHeight);
    const QSize fitted = (target.width() <= maxSize.width() && target.height() <= maxSize.height()
            ? target
            : target.scaled(maxSize, Qt::KeepAspectRatio))
                             .expandedTo(QSize(1, 1));
    TPrintExportOptions small = options;
    small.size.unit = TSizeUnit::Pixels;
    small.size.width = fitted.width();
    small.size.height = fitted.height();
    small.bleedMillimetres = 0;
    QImage image(fitted, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    AnimationFramePainter(composition, small, AnimationFrameAt(composition, kind, progress))(image, 0);
    if (small.background != TPrintBackground::Transparent)
        return image.convertToFormat(QImage::Format_RGB32);
    return image;
}

namespace {

// Renders the frames of a clip in order on a worker thread, at most two ahead of the encoder, into pictures that go
// round between the two threads: the encoder's thread converts and encodes one frame while the next is drawn.
class FrameRenderer
{
public:
    using Render = std::function<void(int frame, QImage &picture)>;

    FrameRenderer(int count, Render render)
        : m_count(count)
        , m_render(std::move(render))
        , m_worker([this] { work(); })
    {
    }
    ~FrameRenderer()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }
    FrameRenderer(const FrameRenderer &) = delete;
    FrameRenderer &operator=(const FrameRenderer &) = delete;

    // The next frame's pixels, valid until the next call; rethrows what the worker threw.
    const QImage &next()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_current) {
            m_free.push_back(std::move(*m_current));
            m_current.reset();
            m_changed.notify_all();
        }
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_error; });
        if (m_ready.empty())
            std::rethrow_exception(m_error);
        m_current = std::make_unique<QImage>(std::move(m_ready.front()));
        m_ready.pop_front();
        m_changed.notify_all();
        return *m_current;
    }

private:
    static constexpr size_t Ahead = 2;

    void work()
    {
        for (int frame = 0; frame < m_count; ++frame) {
            QImage pixels;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < Ahead; });
                if (m_stopping)
                    return;
                if (!m_free.empty()) {
                    pixels = std::move(m_free.back());
                    m_free.pop_back();
                }
            }
            try {
                m_render(frame, pixels);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_error = std::current_exception();
                m_changed.notify_all();
                return;
            }
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ready.push_back(std::move(pixels));
            m_changed.notify_all();
        }
    }

    const int m_count;
    const Render m_render;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QImage> m_ready;
    std::vector<QImage> m_free;
    std::unique_ptr<QImage> m_current;
    std::exception_ptr m_error;
    bool m_stopping = false;
    std::thread m_worker; // last: it starts once the rest is in place
};

// Premultiplied RGBA at 16 bits a channel into straight RGBA at 8, in a picture kept from frame to frame: a fresh
// one every frame would cost the kernel more in page faults than the conversion takes.
void straighten(const QImage &from, QImage &to)
{
    if (to.size() != from.size() || to.format() != QImage::Format_RGBA8888)
        to = QImage(from.size(), QImage::Format_RGBA8888);
    if (to.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < from.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgba64 *>(from.constScanLine(y));
        uchar *out = to.scanLine(y);
        for (int x = 0; x < from.width(); ++x, out += 4) {
            const QRgba64 pixel = in[x];
            if (pixel.alpha() == 0) {
                std::memset(out, 0, 4);
                continue;
            }
            const QRgba64 plain = pixel.unpremultiplied();
            out[0] = plain.red8();
            out[1] = plain.green8();
            out[2] = plain.blue8();
            out[3] = plain.alpha8();
        }
    }
}

const QString &cancelledText()
{
    static const QString text = QStringLiteral("Cancelled.");
    return text;
}

Result<> writeSequence(const Composition &composition, const TPrintExportOptions &options,
    const AnimationOptions &animation, const QString &fileName, const TProgressCallback &progress,
    const TCancelCheck &cancelled)
{
    const int count = animation.frameCount();
    QStringList written;
    Result<> result = Result<>::success();
    for (int i = 0; i < count && result.ok(); ++i) {
        if (cancelled && cancelled()) {
            result = Result<>::failure(cancelledText());
            break;
        }
        const QString name = FrameFileName(fileName, i + 1);
        const AnimationFrame frame = AnimationFrameAt(composition, animation.kind, animation.progressAt(i));
        result = WriteFileAtomically(name, [&](QIODevice &device) {
            return WritePaintedPicture(AnimationFramePainter(composition, options, frame), options, device, {});
        });
        if (result.ok())
            written.append(name);
        if (progress)
            progress(100 * (i + 1) / count);
    }
    if (!result.ok()) {
        for (const QString &name : std::as_const(written))
            QFile::remove(name);
    }
    return result;
}

Result<> writeVideo(VideoEncoder &encoder, const Composition &composition, const TPrintExportOptions &options,
    const AnimationOptions &animation, AnimationOutput output, const QString &fileName,
    const TProgressCallback &progress, const TCancelCheck &cancelled)
{
    const QSize pixels = PrintPicturePixels(options);
    const bool alpha = options.background == TPrintBackground::Transparent;
    const int count = animation.frameCount();
    return WriteFileAtomically(fileName, [&](QIODevice &device) {
        Result<> result = encoder.open(device, output, pixels, animation.fps, alpha);
        if (!result.ok())
            return result;
        // Each frame painted whole as a PNG's strip is, so that the last one is the still's picture. With alpha, VP9
        // takes straight colour painted at the PNG's depth (16 bits a channel, so that edges keep their colour);
        // ProRes unpremultiplies 8-bit frames itself, straight into its 10-bit planes, which costs a fraction.
        const bool straight = alpha && output != AnimationOutput::ProRes;
        const QImage::Format painted
            = straight ? QImage::Format_RGBA64_Premultiplied : QImage::Format_ARGB32_Premultiplied;
        AnimationClipPainter painter(composition, options);
        FrameRenderer frames(count, [&](int i, QImage &picture) {
            const AnimationFrame frame = AnimationFrameAt(composition, animation.kind, animation.progressAt(i));
            // Otherwise the encoder takes straight colour, as the PNG holds it; opaque frames are read as laid over
            // black.
            thread_local QImage canvas;
            QImage &target = straight ? canvas : picture;
            if (target.size() != pixels || target.format() != painted)
                target = QImage(pixels, painted);
            if (target.isNull())
                throw std::bad_alloc();
            painter.paint(frame, target);
            if (straight)
                straighten(canvas, picture);
        });
        for (int i = 0; i < count; ++i) {
            if (cancelled && cancelled())
                return Result<>::failure(cancelledText());
            result = encoder.addFrame(frames.next());
            if (!result.ok())
                return result;
            if (progress)
                progress(99 * (i + 1) / count);
        }
        return encoder.finish();
    });
}

} // namespace

Result<> WriteAnimation(const Composition &composition, const TPrintExportOptions &options,
    const AnimationOptions &animation, const QString &fileName, const TProgressCallback &progress,
    const TCancelCheck &cancelled)
{
    AnimationOutput output;
    QString error = AnimationNameError(fileName);
    if (error.isEmpty() && !AnimationOutputForName(fileName, &output))
        error = QStringLiteral("cannot tell the animation format of %1").arg(fileName);
    TPrintExportOptions frames = options;
    frames.format = FileFormat::Png;
    if (error.isEmpty()) {
        frames.background = AnimationBackground(options, output);
        error = PrintExportError(frames);
    }
    if (error.isEmpty())
        error = AnimationOptionsError(animation);
    if (error.isEmpty())
        error = AnimationCompositionError(composition, animation);
    // The video module is loaded before the file is begun: a system without it learns so in the module's words.
    std::unique_ptr<VideoEncoder> encoder;
    if (error.isEmpty() && output != AnimationOutput::PngSequence)
        encoder = CreateVideoEncoder(&error);
    if (!error.isEmpty())
        return Result<>::failure(error);
    if (progress)
        progress(0);
    Result<> result = Result<>::success();
    try {
        result = output == AnimationOutput::PngSequence
            ? writeSequence(composition, frames, animation, fileName, progress, cancelled)
            : writeVideo(*encoder, composition, frames, animation, output, fileName, progress, cancelled);
    } catch (const ECorvantaError &failure) {
        result = Result<>::failure(failure.message());
    } catch (const std::bad_alloc &) {
        result = Result<>::failure(QStringLiteral("Out of memory."));
    }
    if (!result.ok()) {
        // Every message names the file (a frame's own failures name the frame).
        const QString shown = QDir::toNativeSeparators(fileName);
        if (result.message() != cancelledText() && output != AnimationOutput::PngSequence
            && !result.message().contains(shown))
            return Result<>::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, result.message()));
        return result;
    }
    if (progress)
        progress(100);
    return result;
}
