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
#include <QThread>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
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

struct AnimationFrameSource::State
{
    State(const Composition &composition, const TPrintExportOptions &options, const AnimationOptions &animation,
        QImage::Format format, int workers)
        : composition(composition)
        , animation(animation)
        , pixels(PrintPicturePixels(options))
        , format(format)
        , count(animation.frameCount())
    {
        for (int w = 0; w < std::max(1, workers); ++w)
            painters.push_back(std::make_unique<AnimationClipPainter>(composition, options));
        // Last: the threads start once the rest is in place.
        for (int w = 0; w < std::max(1, workers); ++w)
            threads.emplace_back([this, w] { work(*painters[size_t(w)]); });
    }

    ~State()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread &thread : threads)
            thread.join();
    }

    // Frames claimed by the workers beyond those handed over: with the one the caller holds, four pictures at most.
    static constexpr int Ahead = 3;

    void work(AnimationClipPainter &painter)
    {
        for (;;) {
            QImage picture;
            int frame = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return stopping || error || claimed >= count || claimed < taken + Ahead; });
                if (stopping || error || claimed >= count)
                    return;
                frame = claimed++;
                if (!free.empty()) {
                    picture = std::move(free.back());
                    free.pop_back();
                }
            }
            try {
                if (picture.size() != pixels || picture.format() != format)
                    picture = QImage(pixels, format);
                if (picture.isNull())
                    throw std::bad_alloc();
                painter.paint(AnimationFrameAt(composition, animation.kind, animation.progressAt(frame)), picture);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!error)
                    error = std::current_exception();
                changed.notify_all();
                return;
            }
            const std::lock_guard<std::mutex> lock(mutex);
            ready.emplace(frame, std::move(picture));
            changed.notify_all();
        }
    }

    const Composition &composition;
    const AnimationOptions animation;
    const QSize pixels;
    const QImage::Format format;
    const int count;
    std::vector<std::unique_ptr<AnimationClipPainter>> painters; // one a worker
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, QImage> ready; // by frame number
    std::vector<QImage> free;
    std::unique_ptr<QImage> current;
    int claimed = 0; // frames given to a worker
    int taken = 0; // frames handed over
    std::exception_ptr error;
    bool stopping = false;
    std::vector<std::thread> threads;
};

AnimationFrameSource::AnimationFrameSource(const Composition &composition, const TPrintExportOptions &options,
    const AnimationOptions &animation, QImage::Format format, int workers)
    : m(std::make_unique<State>(composition, options, animation, format, workers))
{
}

AnimationFrameSource::~AnimationFrameSource() = default;

const QImage &AnimationFrameSource::next()
{
    State &s = *m;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.current) {
        s.free.push_back(std::move(*s.current));
        s.current.reset();
    }
    s.changed.wait(lock, [&s] { return s.ready.count(s.taken) || s.error; });
    const auto found = s.ready.find(s.taken);
    if (found == s.ready.end())
        std::rethrow_exception(s.error);
    s.current = std::make_unique<QImage>(std::move(found->second));
    s.ready.erase(found);
    ++s.taken;
    s.changed.notify_all();
    return *s.current;
}

namespace {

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
        // Each frame painted whole as a PNG's strip is, so that the last one is the still's picture, premultiplied: the
        // encoder converts that straight into its planes. VP9 with alpha takes 16 bits a channel, so that a fading
        // laurel's straight colour stays the same from frame to frame (at 8, the faint pixels' colour jumps, and the
        // stream grows sevenfold); ProRes, whose frames stand alone, 8. The first frames are drawn while the encoder
        // starts.
        const QImage::Format painted = alpha && output == AnimationOutput::Vp9 ? QImage::Format_RGBA64_Premultiplied
                                                                               : QImage::Format_ARGB32_Premultiplied;
        AnimationFrameSource frames(composition, options, animation, painted, std::min(2, QThread::idealThreadCount()));
        Result<> result = encoder.open(device, output, pixels, animation.fps, alpha);
        if (!result.ok())
            return result;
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
    QString error = AnimationNameError(fileName).message();
    if (error.isEmpty() && !AnimationOutputForName(fileName, &output))
        error = QStringLiteral("cannot tell the animation format of %1").arg(fileName);
    TPrintExportOptions frames = options;
    frames.format = FileFormat::Png;
    if (error.isEmpty()) {
        frames.background = AnimationBackground(options, output);
        error = PrintExportError(frames).message();
    }
    if (error.isEmpty())
        error = AnimationOptionsError(animation).message();
    if (error.isEmpty())
        error = AnimationCompositionError(composition, animation).message();
    // The video module is loaded before the file is begun: a system without it learns so in the module's words.
    std::unique_ptr<VideoEncoder> encoder;
    if (error.isEmpty() && output != AnimationOutput::PngSequence) {
        Result<std::unique_ptr<VideoEncoder>> created = CreateVideoEncoder();
        error = created.message();
        encoder = created.take();
    }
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
