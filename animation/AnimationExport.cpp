#include "animation/AnimationExport.h"

#include "animation/VideoEncoder.h"
#include "model/AtomicFile.h"
#include "model/CorvantaError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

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

TStripPainter AnimationFramePainter(
    const Composition &composition, const TPrintExportOptions &options, const AnimationFrame &frame)
{
    TStripPainter base = PrintStripPainter(composition, options, frame.reveal);
    if (std::isnan(frame.shine))
        return base;
    // The light falls on the metal alone: the parts of the composition in a metal finish, drawn on nothing, give
    // the coverage it is laid through.
    Composition metal = composition;
    if (metal.finish == WreathFinish::Flat)
        metal.wreathStyle = -1;
    if (metal.textFinish == WreathFinish::Flat) {
        for (CompositionLine &line : metal.lines)
            line.text.clear();
    }
    TPrintExportOptions alone = options;
    alone.background = TPrintBackground::Transparent;
    TStripPainter coverage = PrintStripPainter(metal, alone, frame.reveal);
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
        // A slanted band of warm white, brightest in its middle, running across the picture from left to right.
        const double width = pixels.width();
        const double half = AnimationFrame::ShineHalfWidth * width;
        const QPointF middle(shine * width, pixels.height() / 2.0);
        const QPointF across(std::cos(0.35), std::sin(0.35));
        QLinearGradient band(middle - across * half, middle + across * half);
        band.setColorAt(0.0, QColor(255, 250, 236, 0));
        band.setColorAt(0.5, QColor(255, 250, 236, 215));
        band.setColorAt(1.0, QColor(255, 250, 236, 0));
        {
            QPainter painter(&light);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.translate(0, -top);
            painter.fillRect(QRectF(0, top, light.width(), light.height()), band);
        }
        QPainter painter(&strip);
        painter.drawImage(0, 0, light);
    };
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

const QString &cancelledText()
{
    static const QString text = QStringLiteral("Cancelled.");
    return text;
}

TWriteResult writeSequence(const Composition &composition, const TPrintExportOptions &options,
    const AnimationOptions &animation, const QString &fileName, const TProgressCallback &progress,
    const TCancelCheck &cancelled)
{
    const int count = animation.frameCount();
    QStringList written;
    TWriteResult result = TWriteResult::success();
    for (int i = 0; i < count && result.ok(); ++i) {
        if (cancelled && cancelled()) {
            result = TWriteResult::failure(cancelledText());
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

TWriteResult writeVideo(const Composition &composition, const TPrintExportOptions &options,
    const AnimationOptions &animation, AnimationOutput output, const QString &fileName,
    const TProgressCallback &progress, const TCancelCheck &cancelled)
{
    const QSize pixels = PrintPicturePixels(options);
    const bool alpha = options.background == TPrintBackground::Transparent;
    const int count = animation.frameCount();
    return WriteFileAtomically(fileName, [&](QIODevice &device) {
        VideoEncoder encoder;
        TWriteResult result = encoder.open(device, output, pixels, animation.fps, alpha);
        if (!result.ok())
            return result;
        // Each frame painted whole as a PNG's strip is, so that the last one is the still's picture. With alpha, VP9
        // takes straight colour painted at the PNG's depth (16 bits a channel, so that edges keep their colour);
        // ProRes unpremultiplies 8-bit frames itself, straight into its 10-bit planes, which costs a fraction.
        const bool straight = alpha && output != AnimationOutput::ProRes;
        const QImage::Format painted
            = straight ? QImage::Format_RGBA64_Premultiplied : QImage::Format_ARGB32_Premultiplied;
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
            target.fill(Qt::transparent);
            AnimationFramePainter(composition, options, frame)(target, 0);
            if (straight)
                picture = canvas.convertToFormat(QImage::Format_RGBA8888);
        });
        for (int i = 0; i < count; ++i) {
            if (cancelled && cancelled())
                return TWriteResult::failure(cancelledText());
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

TWriteResult WriteAnimation(const Composition &composition, const TPrintExportOptions &options,
    const AnimationOptions &animation, const QString &fileName, const TProgressCallback &progress,
    const TCancelCheck &cancelled)
{
    AnimationOutput output;
    QString error = AnimationNameError(fileName);
    if (error.isEmpty() && !AnimationOutputForName(fileName, &output))
        error = QStringLiteral("cannot tell the animation format of %1").arg(fileName);
    TPrintExportOptions frames = options;
    frames.format = TPrintFormat::Png;
    if (error.isEmpty()) {
        frames.background = AnimationBackground(options, output);
        error = PrintExportError(frames);
    }
    if (error.isEmpty())
        error = AnimationOptionsError(animation);
    if (error.isEmpty())
        error = AnimationCompositionError(composition, animation);
    if (!error.isEmpty())
        return TWriteResult::failure(error);
    if (progress)
        progress(0);
    TWriteResult result = TWriteResult::success();
    try {
        result = output == AnimationOutput::PngSequence
            ? writeSequence(composition, frames, animation, fileName, progress, cancelled)
            : writeVideo(composition, frames, animation, output, fileName, progress, cancelled);
    } catch (const ECorvantaError &failure) {
        result = TWriteResult::failure(failure.message());
    } catch (const std::bad_alloc &) {
        result = TWriteResult::failure(QStringLiteral("Out of memory."));
    }
    if (!result.ok()) {
        // Every message names the file (a frame's own failures name the frame).
        const QString shown = QDir::toNativeSeparators(fileName);
        if (result.message() != cancelledText() && output != AnimationOutput::PngSequence
            && !result.message().contains(shown))
            return TWriteResult::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, result.message()));
        return result;
    }
    if (progress)
        progress(100);
    return result;
}
