/*
 * Holds the table of output formats as a function-local static that is built once, and answers
 * lookups over it: by format, by file extension, by which writer a format has, and by the print
 * options a drawn format accepts. Lookups by format fall back to a fixed row rather than failing.
 * The capture writers below adapt each image writer to the common CaptureWriter signature, each
 * passing on only the option its format uses.
 */
#include "export/OutputFormats.h"

#include "export/BmpWriter.h"
#include "export/GifWriter.h"
#include "export/ImageLibrary.h"

#include <QFileInfo>

namespace {

Result<> captureJpeg(TRowSource &rows, const TExportOptions &options, QIODevice &device)
{
    return PictureToJPEG(options.jpegQuality, rows, device);
}

Result<> captureBmp(TRowSource &rows, const TExportOptions &options, QIODevice &device)
{
    return WriteBmp(rows, options.bmpBits, device);
}

Result<> captureGif(TRowSource &rows, const TExportOptions &options, QIODevice &device)
{
    return WriteGif(rows, options.gifTransparent, device);
}

} // namespace

const QList<OutputFormatRow> &OutputFormats()
{
    // format, name, key, suffixes, chooser name, file filter, alpha, dpi, vector, quality, drawn afresh, from the
    // capture, CMYK, bleed, foil
    static const QList<OutputFormatRow> formats = {
        {FileFormat::Png, QStringLiteral("PNG"), QStringLiteral("png"), {QStringLiteral("png")},
            QStringLiteral("PNG image"), QStringLiteral("PNG Image|*.png"), true, true, false, false, WriteDrawnPicture,
            nullptr, false, PrintOptionUse::Always, PrintOptionUse::Never},
        {FileFormat::Svg, QStringLiteral("SVG"), QStringLiteral("svg"), {QStringLiteral("svg")},
            QStringLiteral("SVG drawing"), QStringLiteral("SVG Drawing|*.svg"), true, false, true, false,
            WriteSvgDrawing, nullptr, false, PrintOptionUse::Never, PrintOptionUse::Never},
        {FileFormat::Pdf, QStringLiteral("PDF"), QStringLiteral("pdf"), {QStringLiteral("pdf")},
            QStringLiteral("PDF document"), QStringLiteral("PDF Document|*.pdf"), true, false, true, false,
            WritePdfDocument, nullptr, true, PrintOptionUse::InCmyk, PrintOptionUse::InCmyk},
        {FileFormat::Jpeg, QStringLiteral("JPEG"), QStringLiteral("jpeg"),
            {QStringLiteral("jpg"), QStringLiteral("jpeg")}, QStringLiteral("JPEG image"),
            QStringLiteral("JPEG Image|*.jpg;*.jpeg"), false, true, false, true, WriteDrawnPicture, captureJpeg, false,
            PrintOptionUse::Always, PrintOptionUse::Never},
        {FileFormat::Bmp, QStringLiteral("BMP"), QStringLiteral("bmp"), {QStringLiteral("bmp")}, QString(), QString(),
            false, false, false, false, nullptr, captureBmp, false, PrintOptionUse::Never, PrintOptionUse::Never},
        {FileFormat::Gif, QStringLiteral("GIF"), QStringLiteral("gif"), {QStringLiteral("gif")}, QString(), QString(),
            true, false, false, false, nullptr, captureGif, false, PrintOptionUse::Never, PrintOptionUse::Never},
    };
    return formats;
}

const OutputFormatRow &OutputFormatOf(FileFormat format)
{
    for (const OutputFormatRow &row : OutputFormats()) {
        if (row.format == format)
            return row;
    }
    // A format missing from the table gets the first row, PNG's, so callers always receive a row.
    return OutputFormats().first();
}

QList<const OutputFormatRow *> CapturedFormats()
{
    QList<const OutputFormatRow *> rows;
    for (const OutputFormatRow &row : OutputFormats()) {
        // The pointers stay valid because they point into the static table, which lives as long as
        // the program.
        if (row.capture)
            rows.append(&row);
    }
    return rows;
}

const OutputFormatRow &DrawnFormatOf(FileFormat format)
{
    const OutputFormatRow &row = OutputFormatOf(format);
    // BMP and GIF have no drawn writer, so asking for them here yields PNG's row and PNG's print
    // options.
    return row.drawn ? row : OutputFormatOf(FileFormat::Png);
}

const OutputFormatRow &CapturedFormatOf(FileFormat format)
{
    const OutputFormatRow &row = OutputFormatOf(format);
    // A format without a capture writer, such as PNG or PDF, is written from the capture as JPEG.
    return row.capture ? row : OutputFormatOf(FileFormat::Jpeg);
}

namespace {

bool takesOption(PrintOptionUse use, TPrintColor color)
{
    // InCmyk holds only for CMYK output. PDF takes bleed and foil only in CMYK, while PNG and JPEG
    // take bleed in any colour.
    return use == PrintOptionUse::Always || (use == PrintOptionUse::InCmyk && color == TPrintColor::Cmyk);
}

} // namespace

bool FormatTakesCmyk(FileFormat format)
{
    return DrawnFormatOf(format).cmyk;
}

bool FormatTakesBleed(FileFormat format, TPrintColor color)
{
    return takesOption(DrawnFormatOf(format).bleed, color);
}

bool FormatTakesFoil(FileFormat format, TPrintColor color)
{
    return takesOption(DrawnFormatOf(format).foil, color);
}

const OutputFormatRow *OutputFormatForName(const QString &fileName)
{
    // Only the text after the last dot counts, so "a.tar.png" gives "png", and it is compared
    // lower-cased. A name with no dot gives an empty suffix, which no row holds, so the result is
    // nullptr.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const OutputFormatRow &row : OutputFormats()) {
        if (row.suffixes.contains(suffix))
            return &row;
    }
    return nullptr;
}

QString OutputSuffixList()
{
    QStringList suffixes;
    for (const OutputFormatRow &row : OutputFormats()) {
        for (const QString &suffix : row.suffixes)
            suffixes.append(QLatin1Char('.') + suffix);
    }
    // The table's seven suffixes give ".png, .svg, .pdf, .jpg, .jpeg, .bmp or .gif". takeLast
    // relies on there being at least one suffix, which the table provides.
    const QString last = suffixes.takeLast();
    return suffixes.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}
