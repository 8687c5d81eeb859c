// Animated laurels: the frame plan (growth, lines, light), every kind's last frame against the still PNG byte for
// byte, the seam into the wreath painters at a frame part-way, the video files as ffprobe reads them, and the names,
// failures and cancelling that must leave nothing behind.
#include "PngDecode.h"

#include "animation/Animation.h"
#include "animation/AnimationExport.h"
#include "animation/VideoModule.h"
#include "composition/WreathLooks.h"
#include "export/PrintExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <tuple>

namespace {

CompositionLine line(const char *text, int size, int band)
{
    CompositionLine result;
    result.text = QString::fromUtf8(text);
    result.fontName = QStringLiteral("DejaVu Sans");
    result.fontSize = size;
    result.color = 0x000080;
    result.bandHeight = band;
    return result;
}

// Three lines, the middle one empty: it has nothing to reveal.
Composition award(int look, WreathFinish finish = WreathFinish::Flat)
{
    Composition composition;
    composition.wreathStyle = look;
    composition.finish = finish;
    composition.lines = {line("BEST PICTURE", 28, 150), line("", 20, 140), line("2026", 16, 151)};
    return composition;
}

TPrintExportOptions pixels(int width, int height, TPrintBackground background = TPrintBackground::Transparent)
{
    TPrintExportOptions options;
    options.size.unit = TSizeUnit::Pixels;
    options.size.width = width;
    options.size.height = height;
    options.background = background;
    return options;
}

QByteArray readAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The alpha of the picture's rows from top (inclusive) to bottom (exclusive), summed.
qint64 inkInRows(const QImage &image, int top, int bottom)
{
    qint64 sum = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    }
    return sum;
}

// ffprobe's answer for one stream entry, or an empty string.
QString probe(const QString &file, const QString &entries, const QStringList &extra = {})
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        QStringList {
            "-v", "error", "-select_streams", "v:0", "-show_entries", entries, "-of", "default=noprint_wrappers=1"}
            + extra + QStringList {file});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestAnimation : public QObject
{
    Q_OBJECT

private slots:
    void videoModuleComesWithTheFirstClip(); // first: no clip before it
    void framePlan();
    void lastFrameIsTheStill_data();
    void lastFrameIsTheStill();
    void growingFrameShowsTheFoot_data();
    void growingFrameShowsTheFoot();
    void keptLayersChangeNoPixel();
    void twoPaintersHandOverTheSameFrames();
    void videoFilesAsFfprobeReadsThem();
    void names_data();
    void names();
    void failuresLeaveNothing();
};

// FFmpeg's libraries come with the video module on the first video, never before: stills and PNG frames leave them
// unmapped. A place without the module, or a file there that is not one, is refused in words.
void TestAnimation::videoModuleComesWithTheFirstClip()
{
    const auto ffmpegMapped = [] { return readAll(QStringLiteral("/proc/self/maps")).contains("libavcodec"); };
    const Composition composition = award(4);
    const TPrintExportOptions options = pixels(32, 18);
    AnimationOptions animation;
    animation.duration = 0.1;
    animation.fps = 20;
    QTemporaryDir dir;
    QVERIFY(ExportForPrint(composition, options, dir.filePath(QStringLiteral("still.png"))).ok());
    QVERIFY(WriteAnimation(composition, options, animation, dir.filePath(QStringLiteral("f{frame}.png"))).ok());
    QVERIFY(!ffmpegMapped());
    const Result<> written = WriteAnimation(composition, options, animation, dir.filePath(QStringLiteral("c.mp4")));
    QVERIFY2(written.ok(), qPrintable(written.message()));
    QVERIFY(ffmpegMapped());

    const QString absent = dir.filePath(QStringLiteral("lib/corvanta-video.so"));
    const Result<VideoEncoderFactory> missing = LoadVideoModule({absent});
    QVERIFY(!missing);
    QString error = missing.message();
    QVERIFY2(error.startsWith(QLatin1String("Video export is not available: ")) && error.contains(absent),
        qPrintable(error));
    const QString notOne = dir.filePath(QStringLiteral("corvanta-video.so"));
    QFile text(notOne);
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no library\n") > 0);
    text.close();
    const Result<VideoEncoderFactory> foreign = LoadVideoModule({absent, notOne});
    QVERIFY(!foreign);
    error = foreign.message();
    QVERIFY2(error.startsWith(QLatin1String("Video export is not available: ")) && error.contains(notOne),
        qPrintable(error));
}

void TestAnimation::framePlan()
{
    AnimationOptions options;
    options.duration = 2.0;
    options.fps = 25;
    QCOMPARE(options.frameCount(), 50);
    options.duration = 0.1;
    options.fps = 4; // 0.4 frames round to none: one frame, the still
    QCOMPARE(options.frameCount(), 1);
    QCOMPARE(options.progressAt(0), 1.0);
    options.duration = 1.0;
    options.fps = 5;
    for (AnimationEasing easing :
        {AnimationEasing::Linear, AnimationEasing::EaseIn, AnimationEasing::EaseOut, AnimationEasing::EaseInOut}) {
        options.easing = easing;
        QCOMPARE(options.progressAt(0), 0.0);
        QCOMPARE(options.progressAt(4), 1.0);
        QVERIFY(options.progressAt(1) < options.progressAt(2) && options.progressAt(2) < options.progressAt(3));
    }
    QCOMPARE(Ease(AnimationEasing::EaseInOut, 0.5), 0.5);
    QVERIFY(Ease(AnimationEasing::EaseIn, 0.25) < 0.25 && Ease(AnimationEasing::EaseOut, 0.25) > 0.25);

    const Composition composition = award(4);
    // Grow: nothing at first; the wreath done before the last line has come in; the empty line never counts.
    const AnimationFrame first = AnimationFrameAt(composition, AnimationKind::Grow, 0.0);
    QCOMPARE(first.reveal.wreath.grown, 0.0);
    QCOMPARE(first.reveal.lines.size(), 3);
    QCOMPARE(first.reveal.lines[0].opacity, 0.0);
    QVERIFY(first.reveal.lines[0].drop > 0.0);
    const AnimationFrame late = AnimationFrameAt(composition, AnimationKind::Grow, 0.8);
    QVERIFY(late.reveal.wreath.complete());
    QVERIFY(late.reveal.lines[0].opacity > late.reveal.lines[2].opacity);
    QVERIFY(late.reveal.lines[2].opacity < 1.0);
    QCOMPARE(late.reveal.lines[1].opacity, 1.0);
    // Fade and shine.
    QCOMPARE(AnimationFrameAt(composition, AnimationKind::Fade, 0.25).reveal.opacity, 0.25);
    QVERIFY(AnimationFrameAt(composition, AnimationKind::Shine, 0.0).shine <= 0.0);
    QVERIFY(AnimationFrameAt(composition, AnimationKind::Shine, 0.999).shine > 1.0);
    for (AnimationKind kind : {AnimationKind::Grow, AnimationKind::Fade, AnimationKind::Shine}) {
        QVERIFY(AnimationFrameAt(composition, kind, 1.0).still());
        QVERIFY(!AnimationFrameAt(composition, kind, 0.5).still());
    }
    // A shine needs metal.
    AnimationOptions shine;
    shine.kind = AnimationKind::Shine;
    QVERIFY(!AnimationCompositionError(award(4), shine).message().isEmpty());
    QVERIFY(AnimationCompositionError(award(4, WreathFinish::Gold), shine).message().isEmpty());
    Composition metalText = award(4);
    metalText.textFinish = WreathFinish::Silver;
    QVERIFY(AnimationCompositionError(metalText, shine).message().isEmpty());
}

void TestAnimation::lastFrameIsTheStill_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("background");
    // A classic look (LaurelPainter), drawn looks (WreathPainter) plain and lifted, in gold; with and without alpha.
    QTest::newRow("grow classic") << int(AnimationKind::Grow) << 0 << int(TPrintBackground::Transparent);
    QTest::newRow("grow drawn") << int(AnimationKind::Grow) << 4 << int(TPrintBackground::Picture);
    QTest::newRow("fade lifted") << int(AnimationKind::Fade) << 10 << int(TPrintBackground::Black);
    QTest::newRow("shine drawn") << int(AnimationKind::Shine) << 5 << int(TPrintBackground::Transparent);
}

void TestAnimation::lastFrameIsTheStill()
{
    QFETCH(int, kind);
    QFETCH(int, look);
    QFETCH(int, background);
    Composition composition = award(look, WreathFinish::Gold);
    composition.textFinish = WreathFinish::Silver; // the light crosses the middle of the picture too
    const TPrintExportOptions options = pixels(64, 36, TPrintBackground(background));
    QTemporaryDir dir;
    const QString still = dir.filePath(QStringLiteral("still.png"));
    QVERIFY(ExportForPrint(composition, options, still).ok());

    AnimationOptions animation;
    animation.kind = AnimationKind(kind);
    animation.duration = 0.5;
    animation.fps = 6;
    const Result<> written
        = WriteAnimation(composition, options, animation, dir.filePath(QStringLiteral("f{frame:2}.png")));
    QVERIFY2(written.ok(), qPrintable(written.message()));
    QDir folder(dir.path());
    QCOMPARE(folder.entryList({QStringLiteral("f*.png")}, QDir::Files), QStringList({"f01.png", "f02.png", "f03.png"}));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("f03.png"))), readAll(still));
    QVERIFY(readAll(dir.filePath(QStringLiteral("f02.png"))) != readAll(still));
}

void TestAnimation::growingFrameShowsTheFoot_data()
{
    QTest::addColumn<int>("look");
    QTest::newRow("classic") << 0;
    QTest::newRow("drawn") << 4;
    QTest::newRow("drawn, lifted, ribbon") << 10;
}

void TestAnimation::growingFrameShowsTheFoot()
{
    QFETCH(int, look);
    const Composition composition = award(look);
    const TPrintExportOptions options = pixels(400, 222);
    const auto at = [&](double progress) {
        return AnimationPreview(composition, options, AnimationKind::Grow, progress, QSize(400, 222));
    };
    // Nothing on the first frame; a third of the way the foot of each branch is out and the tip is not.
    QCOMPARE(inkInRows(at(0.0), 0, 222), 0);
    const QImage growing = at(0.2);
    QCOMPARE(growing.size(), QSize(400, 222));
    QCOMPARE(inkInRows(growing, 0, 60), 0);
    QVERIFY(inkInRows(growing, 150, 222) > 0);
    // Both branches grow at once.
    QImage left = growing.copy(0, 0, 200, 222);
    QImage right = growing.copy(200, 0, 200, 222).mirrored(true, false);
    QVERIFY(std::abs(inkInRows(left, 0, 222) - inkInRows(right, 0, 222)) < inkInRows(left, 0, 222) / 20);
    // No line before the wreath is done.
    QCOMPARE(inkInRows(growing.copy(150, 0, 100, 222), 0, 222), 0);
}

// A clip's painter keeps the wreath while the lines come in, and the laurel under a shine's light: its frames are
// those drawn whole, pixel for pixel, at 8 and 16 bits a channel, transparent or on a colour.
void TestAnimation::keptLayersChangeNoPixel()
{
    Composition composition = award(4, WreathFinish::Gold);
    composition.textFinish = WreathFinish::Silver;
    for (const auto &[background, format] :
        {std::pair(TPrintBackground::Transparent, QImage::Format_ARGB32_Premultiplied),
            std::pair(TPrintBackground::Black, QImage::Format_ARGB32_Premultiplied),
            std::pair(TPrintBackground::Transparent, QImage::Format_RGBA64_Premultiplied)}) {
        const TPrintExportOptions options = pixels(120, 67, background);
        AnimationClipPainter clip(composition, options);
        for (const auto &[kind, progress] : {std::pair(AnimationKind::Grow, 0.3), std::pair(AnimationKind::Grow, 0.8),
                 std::pair(AnimationKind::Grow, 0.9), std::pair(AnimationKind::Shine, 0.4),
                 std::pair(AnimationKind::Shine, 0.6), std::pair(AnimationKind::Grow, 0.9)}) {
            const AnimationFrame frame = AnimationFrameAt(composition, kind, progress);
            QImage whole(120, 67, format);
            whole.fill(Qt::transparent);
            AnimationFramePainter(composition, options, frame)(whole, 0);
            QImage kept(120, 67, format);
            kept.fill(Qt::red); // whatever the picture held before
            clip.paint(frame, kept);
            QVERIFY2(kept == whole,
                qPrintable(QStringLiteral("%1 at %2 in format %3").arg(int(kind)).arg(progress).arg(int(format))));
        }
    }
}

// Two workers paint neighbouring frames at once, each with its kept layers: the frames come out in order, each the
// one a single worker paints.
void TestAnimation::twoPaintersHandOverTheSameFrames()
{
    const Composition composition = award(4, WreathFinish::Gold);
    const TPrintExportOptions options = pixels(120, 67);
    AnimationOptions animation;
    animation.duration = 0.28;
    animation.fps = 25; // 7 frames
    for (const AnimationKind kind : {AnimationKind::Grow, AnimationKind::Shine}) {
        animation.kind = kind;
        AnimationFrameSource one(composition, options, animation, QImage::Format_ARGB32_Premultiplied, 1);
        AnimationFrameSource two(composition, options, animation, QImage::Format_ARGB32_Premultiplied, 2);
        QImage previous;
        for (int i = 0; i < animation.frameCount(); ++i) {
            const QImage expected = one.next().copy();
            QVERIFY(expected != previous); // every frame differs from the last, so that order shows
            QVERIFY2(two.next() == expected, qPrintable(QStringLiteral("frame %1 of %2").arg(i).arg(int(kind))));
            previous = expected;
        }
    }
}

void TestAnimation::videoFilesAsFfprobeReadsThem()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffprobe is not installed (scripts/install-deps.sh installs it)");
    const Composition composition = award(4, WreathFinish::Gold);
    AnimationOptions animation;
    animation.duration = 0.2;
    animation.fps = 25; // 5 frames
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        const char *codec;
        const char *alphaFormat; // of the frames decoded with alpha
        const char *size;
    };
    // An odd height: H.264 in 4:2:0 takes one more row.
    const TPrintExportOptions options = pixels(64, 35);
    for (const Case &c : {Case {"clip.mov", "prores", "yuva444p", "64x35"},
             Case {"clip.webm", "vp9", "yuva420p", "64x35"}, Case {"clip.mp4", "h264", "yuv420p", "64x36"}}) {
        const QString file = dir.filePath(QLatin1String(c.name));
        const Result<> written = WriteAnimation(composition, options, animation, file);
        QVERIFY2(written.ok(), qPrintable(written.message()));
        QCOMPARE(probe(file, QStringLiteral("stream=codec_name")), QStringLiteral("codec_name=%1").arg(c.codec));
        QCOMPARE(probe(file, QStringLiteral("stream=width,height")).replace(QLatin1String("\nheight="), "x"),
            QStringLiteral("width=") + QLatin1String(c.size));
        QCOMPARE(probe(file, QStringLiteral("stream=nb_read_frames"), {"-count_frames"}),
            QStringLiteral("nb_read_frames=5"));
        if (QLatin1String(c.codec) != QLatin1String("vp9")) // ffprobe's VP9 decoder leaves the alpha out
            QVERIFY2(
                probe(file, QStringLiteral("stream=pix_fmt")).startsWith(QLatin1String("pix_fmt=") + c.alphaFormat),
                c.name);
    }
    QCOMPARE(probe(dir.filePath("clip.mov"), QStringLiteral("stream=profile,codec_tag_string")),
        QStringLiteral("profile=4444\ncodec_tag_string=ap4h"));
    QCOMPARE(
        probe(dir.filePath("clip.webm"), QStringLiteral("stream_tags=alpha_mode")), QStringLiteral("TAG:ALPHA_MODE=1"));

    // The clip's last frame, decoded, is the still within the codec's loss: ProRes keeps nearly every level, VP9
    // (libvpx's decoder, which reads the alpha) keeps the transparency.
    const QString still = dir.filePath(QStringLiteral("still.png"));
    QVERIFY(ExportForPrint(composition, options, still).ok());
    const QImage expected = QImage(still).convertToFormat(QImage::Format_RGBA8888);
    for (const auto &[clip, decoder, colorLoss] :
        {std::tuple("clip.mov", "prores", 12), std::tuple("clip.webm", "libvpx-vp9", 255)}) {
        const QString last = dir.filePath(QStringLiteral("last.png"));
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-c:v", decoder, "-i", dir.filePath(clip), "-vf", "select=eq(n\\,4)",
                         "-frames:v", "1", "-pix_fmt", "rgba", last}),
            0);
        const QImage decoded = QImage(last).convertToFormat(QImage::Format_RGBA8888);
        QCOMPARE(decoded.size(), expected.size());
        int worstColor = 0;
        qint64 alphaLoss = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = expected.pixel(x, y);
                const QRgb b = decoded.pixel(x, y);
                alphaLoss += std::abs(qAlpha(a) - qAlpha(b));
                if (qAlpha(a) == 255)
                    worstColor = std::max({worstColor, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worstColor <= colorLoss, qPrintable(QString::number(worstColor)));
        QVERIFY2(alphaLoss < 3 * expected.width() * expected.height(), qPrintable(QString::number(alphaLoss)));
    }
}

void TestAnimation::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("output"); // -1: refused
    QTest::newRow("mov") << "a/award.MOV" << int(AnimationOutput::ProRes);
    QTest::newRow("webm") << "award.webm" << int(AnimationOutput::Vp9);
    QTest::newRow("mp4") << "award.mp4" << int(AnimationOutput::H264);
    QTest::newRow("sequence") << "out/award-{frame}.png" << int(AnimationOutput::PngSequence);
    QTest::newRow("padded sequence") << "award-{frame:4}.png" << int(AnimationOutput::PngSequence);
    QTest::newRow("png without frame") << "award.png" << -1;
    QTest::newRow("frame in a video name") << "award-{frame}.mov" << -1;
    QTest::newRow("frame in the folder") << "{frame}/award.png" << -1;
    QTest::newRow("width 0") << "award-{frame:0}.png" << -1;
    QTest::newRow("width 10") << "award-{frame:10}.png" << -1;
    QTest::newRow("width not a number") << "award-{frame:x}.png" << -1;
    QTest::newRow("gif") << "award.gif" << -1;
}

void TestAnimation::names()
{
    QFETCH(QString, name);
    QFETCH(int, output);
    const QString error = AnimationNameError(name).message();
    QCOMPARE(error.isEmpty(), output >= 0);
    AnimationOutput found;
    if (output >= 0) {
        QVERIFY(AnimationOutputForName(name, &found));
        QCOMPARE(int(found), output);
    }
    QCOMPARE(FrameFileName(QStringLiteral("x/{frame}-{frame:3}.png"), 7), QStringLiteral("x/7-007.png"));
    QCOMPARE(FrameFileName(QStringLiteral("x/f{frame:2}.png"), 123), QStringLiteral("x/f123.png"));
}

void TestAnimation::failuresLeaveNothing()
{
    const Composition composition = award(4);
    const TPrintExportOptions options = pixels(64, 36);
    AnimationOptions animation;
    animation.duration = 0.2;
    animation.fps = 25;
    QTemporaryDir dir;

    // Cancelled after the second frame: the frames written so far go again, and so does a video.
    int asked = 0;
    const auto cancelSecond = [&asked] { return ++asked > 2; };
    Result<> result = WriteAnimation(composition, options, animation, dir.filePath("f{frame}.png"), {}, cancelSecond);
    QCOMPARE(result.message(), QStringLiteral("Cancelled."));
    asked = 0;
    result = WriteAnimation(composition, options, animation, dir.filePath("clip.mov"), {}, cancelSecond);
    QCOMPARE(result.message(), QStringLiteral("Cancelled."));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A folder that does not exist: the message names the file.
    const QString missing = dir.filePath(QStringLiteral("none/clip.webm"));
    result = WriteAnimation(composition, options, animation, missing);
    QVERIFY(!result.ok());
    QVERIFY2(result.message().contains(QDir::toNativeSeparators(missing)), qPrintable(result.message()));

    // Options the clip cannot take, before anything is written.
    animation.fps = 0;
    QVERIFY(!WriteAnimation(composition, options, animation, dir.filePath("clip.mov")).ok());
    animation.fps = 25;
    animation.kind = AnimationKind::Shine; // on a flat wreath
    QVERIFY(!WriteAnimation(composition, options, animation, dir.filePath("clip.mov")).ok());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestAnimation)
#include "test_animation.moc"
