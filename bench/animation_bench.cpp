// A clip of the laurel as trailers use it: 2 s at 25 frames a second, 1920 x 1063, every frame drawn afresh and
// streamed to the encoder. The laurel is a three-line award on a drawn look in gold; the clip is the grow animation
// (the costliest: the wreath as paths while it grows, the lines with opacity) unless another is named. One clip per
// process, so that the peak resident size belongs to that clip alone; the goal is at most 2 s of wall time on two
// cores, faster than real time, with memory bounded as a still's is.
// Usage: animation_bench OUT [grow|fade|shine] [WIDTH HEIGHT] [SECONDS FPS]
//   OUT ends in .mov, .webm or .mp4, or is a .png name with {frame}
#include "animation/AnimationExport.h"
#include "composition/Composition.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

CompositionLine line(const char *text, const char *font, int size, TFontStyles style, int bandHeight)
{
    CompositionLine result;
    result.text = QString::fromUtf8(text);
    result.fontName = QString::fromLatin1(font);
    result.fontSize = size;
    result.color = 0xFFFFFF;
    result.style = style;
    result.bandHeight = bandHeight;
    return result;
}

Composition award()
{
    Composition composition;
    composition.wreathStyle = 4; // Laurel, drawn
    composition.finish = WreathFinish::Gold;
    composition.textFinish = WreathFinish::Gold;
    composition.lines = {line("Best Picture", "DejaVu Sans", 28, fsBold, 150),
        line("Corvanta Film Days", "DejaVu Serif", 20, TFontStyles(fsItalic) | fsUnderline, 140),
        line("2024", "DejaVu Sans", 16, {}, 151)};
    return composition;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3 && argc != 5 && argc != 7) {
        std::fprintf(stderr, "usage: %s OUT [grow|fade|shine] [WIDTH HEIGHT] [SECONDS FPS]\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv); // fonts need it, as in the batch tool
    const QString out = QString::fromLocal8Bit(argv[1]);
    AnimationOptions animation;
    if (argc >= 3 && !AnimationKindFromName(QString::fromLocal8Bit(argv[2]), &animation.kind)) {
        std::fprintf(stderr, "unknown animation %s\n", argv[2]);
        return 2;
    }
    TPrintExportOptions options;
    options.size.unit = TSizeUnit::Pixels;
    options.size.width = argc >= 5 ? std::atoi(argv[3]) : 1920;
    options.size.height = argc >= 5 ? std::atoi(argv[4]) : 1063;
    options.background = TPrintBackground::Transparent;
    if (argc >= 7) {
        animation.duration = std::atof(argv[5]);
        animation.fps = std::atoi(argv[6]);
    }

    const auto start = std::chrono::steady_clock::now();
    const Result<> result = WriteAnimation(award(), options, animation, out);
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message()));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %s %dx%d %d frames wall=%.3f s (%.1f frames/s) cpu=%.3f s peak=%ld KB\n", argv[1],
        qPrintable(AnimationKindName(animation.kind)), options.size.pixelWidth(), options.size.pixelHeight(),
        animation.frameCount(), seconds, animation.frameCount() / seconds,
        usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6,
        usage.ru_maxrss);
    return 0;
}
