// The print and web export at large sizes, and the SVG that rsvg-convert renders as the anchor to compare with. The
// laurel is a three-line award on the full wreath in gold, drawn afresh by ExportForPrint at the target size: PNG
// with a transparent background, JPEG on the wreath picture's paper. One export per process, so that the peak
// resident size belongs to that export alone.
// Usage: print_bench svg|png|jpg|foil|thin OUT WIDTH HEIGHT
//   svg: our SVG of the same laurel at WIDTH x HEIGHT pixels (width and height in px), for rsvg-convert
//   png: transparent PNG; jpg: JPEG at quality 90; both at 300 dpi
//   foil: a CMYK PDF/X-4 on black, wreath and text on the foil plate, WIDTH x HEIGHT in millimetres at 300 dpi
//   thin: the thin-line check of that foil PDF (what the batch and the print dialog run before the export), OUT unused;
//         the check's time beside the export's tells what it adds
#include "composition/Composition.h"
#include "export/PrintExport.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

const QColor Gold(0xD4, 0xAF, 0x37);

CompositionLine line(const char *text, const char *font, int size, TFontStyles style, int bandHeight)
{
    CompositionLine result;
    result.text = QString::fromUtf8(text);
    result.fontName = QString::fromLatin1(font);
    result.fontSize = size;
    result.color = TColor(Gold.red() | Gold.green() << 8 | Gold.blue() << 16);
    result.style = style;
    result.bandHeight = bandHeight;
    return result;
}

Composition award()
{
    Composition composition;
    composition.wreathStyle = 2;
    composition.lines = {line("Best Picture", "DejaVu Sans", 28, fsBold, 150),
        line("Corvanta Film Days", "DejaVu Serif", 20, TFontStyles(fsItalic) | fsUnderline, 140),
        line("2024", "DejaVu Sans", 16, {}, 151)};
    return composition;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s svg|png|jpg|foil|thin OUT WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv); // fonts need it, as in the batch tool
    const QByteArray kind(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);

    TPrintExportOptions options;
    options.size.width = std::atof(argv[3]);
    options.size.height = std::atof(argv[4]);
    options.size.unit = TSizeUnit::Pixels;
    options.size.dpi = 300;
    options.wreathColor = Gold;
    if (kind == "svg") {
        options.format = FileFormat::Svg;
    } else if (kind == "png") {
        options.format = FileFormat::Png;
    } else if (kind == "jpg") {
        options.format = FileFormat::Jpeg;
        options.background = TPrintBackground::Picture;
    } else if (kind == "foil" || kind == "thin") {
        options.format = FileFormat::Pdf;
        options.size.unit = TSizeUnit::Millimetres;
        options.color = TPrintColor::Cmyk;
        options.foil = TFoil::All;
        options.background = TPrintBackground::Black;
    } else {
        std::fprintf(stderr, "unknown kind %s\n", argv[1]);
        return 2;
    }
    const Composition composition = award();

    const auto start = std::chrono::steady_clock::now();
    if (kind == "thin") {
        const QString warning = PrintThinLineWarning(composition, options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("ours-thin %sx%s wall=%.3f s peak=%ld KB (%s)\n", argv[3], argv[4], seconds, usage.ru_maxrss,
            warning.isEmpty() ? "holds" : "warns");
        return 0;
    }
    const Result<> result = ExportForPrint(composition, options, out);
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message()));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("ours-%s %sx%s wall=%.3f s peak=%ld KB\n", argv[1], argv[3], argv[4], seconds, usage.ru_maxrss);
    return 0;
}
