#include "export/OutputFormats.h"

#include "export/BmpWriter.h"
#include "export/GifWriter.h"
#include "export/ImageLibrary.h"

#include <QFileInfo>

namespace {

TWriteResult captureJpeg(TRowSource &rows, const TExportOptions &options, QIODevice &device)
{
    return PictureToJPEG(options.jpegQuality, rows, device);
}

TWriteResult captureBmp(TRowSource &rows, const TExportOptions &options, QIODevice &device)
{
    return WriteBmp(rows, options.bmpBits, device);
}

TWriteResult captureGif(TRowSource &rows, const TExportOptions &options, QIODevice &device)
{
    return WriteGif(rows, options.gifTransparent, device);
}

// A format the export dialog does not write has no capture format of its own; this one is never read for it.
constexpr TExportOptions::Format NoCapture = TExportOptions::Jpeg;
// A format that is never drawn afresh; never read for it.
constexpr TPrintFormat NotDrawn = TPrintFormat::Png;

} // namespace

const QList<TOutputFormat> &OutputFormats()
{
    // name, key, suffixes, chooser name, file filter, alpha, dpi, vector, quality, drawn afresh, from the capture,
    // CMYK, bleed, foil
    static const QList<TOutputFormat> formats = {
        {QStringLiteral("PNG"), QStringLiteral("png"), {QStringLiteral("png")}, QStringLiteral("PNG image"),
            QStringLiteral("PNG Image|*.png"), true, true, false, false, TPrintFormat::Png, WriteDrawnPicture,
            NoCapture, nullptr, false, PrintOptionUse::Always, PrintOptionUse::Never},
        {QStringLiteral("SVG"), QStringLiteral("svg"), {QStringLiteral("svg")}, QStringLiteral("SVG drawing"),
            QStringLiteral("SVG Drawing|*.svg"), true, false, true, false, TPrintFormat::Svg, WriteSvgDrawing,
            NoCapture, nullptr, false, PrintOptionUse::Never, PrintOptionUse::Never},
        {QStringLiteral("PDF"), QStringLiteral("pdf"), {QStringLiteral("pdf")}, QStringLiteral("PDF document"),
            QStringLiteral("PDF Document|*.pdf"), true, false, true, false, TPrintFormat::Pdf, WritePdfDocument,
            NoCapture, nullptr, true, PrintOptionUse::InCmyk, PrintOptionUse::InCmyk},
        {QStringLiteral("JPEG"), QStringLiteral("jpeg"), {QStringLiteral("jpg"), QStringLiteral("jpeg")},
            QStringLiteral("JPEG image"), QStringLiteral("JPEG Image|*.jpg;*.jpeg"), false, true, false, true,
            TPrintFormat::Jpeg, WriteDrawnPicture, TExportOptions::Jpeg, captureJpeg, false, PrintOptionUse::Always,
            PrintOptionUse::Never},
        {QStringLiteral("BMP"), QStringLiteral("bmp"), {QStringLiteral("bmp")}, QString(), QString(), false, false,
            false, false, NotDrawn, nullptr, TExportOptions::Bmp, captureBmp, false, PrintOptionUse::Never,
            PrintOptionUse::Never},
        {QStringLiteral("GIF"), QStringLiteral("gif"), {QStringLiteral("gif")}, QString(), QString(), true, false,
            false, false, NotDrawn, nullptr, TExportOptions::Gif, captureGif, false, PrintOptionUse::Never,
            PrintOptionUse::Never},
    };
    return formats;
}

const TOutputFormat &OutputFormatOf(TPrintFormat format)
{
    for (const TOutputFormat &row : OutputFormats()) {
        if (row.drawn && row.printFormat == format)
            return row;
    }
    return OutputFormats().first();
}

const TOutputFormat &OutputFormatOf(TExportOptions::Format format)
{
    for (const TOutputFormat &row : OutputFormats()) {
        if (row.capture && row.captureFormat == format)
            return row;
    }
    // The export dialog's rule: any other format is written as JPEG.
    return OutputFormatOf(TExportOptions::Jpeg);
}

namespace {

bool takesOption(PrintOptionUse use, TPrintColor color)
{
    return use == PrintOptionUse::Always || (use == PrintOptionUse::InCmyk && color == TPrintColor::Cmyk);
}

} // namespace

bool FormatTakesCmyk(TPrintFormat format)
{
    return OutputFormatOf(format).cmyk;
}

bool FormatTakesBleed(TPrintFormat format, TPrintColor color)
{
    return takesOption(OutputFormatOf(format).bleed, color);
}

bool FormatTakesFoil(TPrintFormat format, TPrintColor color)
{
    return takesOption(OutputFormatOf(format).foil, color);
}

const TOutputFormat *OutputFormatForName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const TOutputFormat &row : OutputFormats()) {
        if (row.suffixes.contains(suffix))
            return &row;
    }
    return nullptr;
}

QString OutputSuffixList()
{
    QStringList suffixes;
    for (const TOutputFormat &row : OutputFormats()) {
        for (const QString &suffix : row.suffixes)
            suffixes.append(QLatin1Char('.') + suffix);
    }
    const QString last = suffixes.takeLast();
    return suffixes.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}
