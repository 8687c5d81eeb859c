// One export per process, so that the peak resident size belongs to that export alone.
// Usage: export_bench SOURCE WIDTH HEIGHT jpg|bmp|gif|gif-transparent|bmp8 OUTFILE
#include "export/ExportPipeline.h"
#include "model/CorvantaError.h"

#include <QImage>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    // Exit code 2 marks bad arguments or an unreadable source, and 1 marks a failed export.
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s SOURCE WIDTH HEIGHT jpg|bmp|gif|gif-transparent|bmp8 OUTFILE\n", argv[0]);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    TExportOptions options;
    // std::atoi yields 0 for non-numeric text, and that 0 is passed on unchecked.
    options.width = std::atoi(argv[2]);
    options.height = std::atoi(argv[3]);
    const QByteArray kind(argv[4]);
    // The kind is matched by prefix, so "bmp" and "bmp8" both give Bmp, and any unknown word, such
    // as "png", falls through to Gif.
    options.format = kind.startsWith("jpg") ? FileFormat::Jpeg
        : kind.startsWith("bmp")            ? FileFormat::Bmp
                                            : FileFormat::Gif;
    options.jpegQuality = 100;
    // Only the exact word "bmp8" selects 8 bits, and every other kind keeps 24.
    options.bmpBits = kind == "bmp8" ? 8 : 24;
    options.gifTransparent = kind == "gif-transparent";

    // The clock starts after the source has been decoded, so the wall time covers the export
    // alone.
    const auto start = std::chrono::steady_clock::now();
    const Result<> written = ExportPicture(source, options, QString::fromLocal8Bit(argv[5]));
    if (!written.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(written.message()));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage {};
    // The peak resident size still includes the decoded source image.
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "ours-%s %dx%d wall=%.3f s peak=%ld KB\n", argv[4], options.width, options.height, seconds, usage.ru_maxrss);
    return 0;
}
