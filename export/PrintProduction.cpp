/*
 * Turns the press options' command-line text into typed values and checks a whole
 * TPrintExportOptions against its format's row of OutputFormats. Each parser returns a Result
 * whose failure message quotes the text as given. Lengths are normalised on the way in: bleed to
 * millimetres, trap to points, the foil line to millimetres. PrintBleedPixels turns the stored
 * bleed back into whole pixels at the options' dpi, which PrintProductionError uses for the
 * picture-size limit.
 */
#include "export/PrintProduction.h"

#include "export/OutputFormats.h"
#include "export/PrintExport.h"

#include <QRegularExpression>

#include <cmath>

Result<TPrintColor> ParsePrintColor(const QString &text)
{
    // Only letter case is folded and the text is not trimmed, so " rgb" is refused.
    const QString value = text.toLower();
    if (value == QLatin1String("rgb"))
        return Result<TPrintColor>::success(TPrintColor::Rgb);
    if (value == QLatin1String("cmyk"))
        return Result<TPrintColor>::success(TPrintColor::Cmyk);
    return Result<TPrintColor>::failure(QStringLiteral("bad colour %1: expected rgb or cmyk").arg(text));
}

Result<TFoil> ParseFoil(const QString &text)
{
    // As in ParsePrintColor the text is not trimmed, and "none" is not among the accepted names.
    const QString value = text.toLower();
    if (value == QLatin1String("wreath"))
        return Result<TFoil>::success(TFoil::Wreath);
    if (value == QLatin1String("text"))
        return Result<TFoil>::success(TFoil::Text);
    if (value == QLatin1String("all"))
        return Result<TFoil>::success(TFoil::All);
    return Result<TFoil>::failure(QStringLiteral("bad foil %1: expected wreath, text or all").arg(text));
}

Result<double> ParseBleed(const QString &text, int dpi)
{
    // No sign, no exponent and a required unit, so "-3mm" and "3" both fail with the same message
    // as any other bad shape.
    static const QRegularExpression form(
        QStringLiteral("^(\\d+(?:\\.\\d+)?|\\.\\d+)(mm|in|px)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text.trimmed());
    const QString bad = QStringLiteral("bad bleed %1: expected a length such as 3mm, 0.125in or 35px, up to %2 mm")
                            .arg(text)
                            .arg(PrintMaxBleedMillimetres);
    if (!match.hasMatch())
        return Result<double>::failure(bad);
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2).toLower();
    const TSizeUnit from = unit == QLatin1String("mm") ? TSizeUnit::Millimetres
        : unit == QLatin1String("in")                  ? TSizeUnit::Inches
                                                       : TSizeUnit::Pixels;
    // Pixels become millimetres at the given dpi: 35px at 300 dpi is 35 * 25.4 / 300 = 2.963 mm,
    // and 0.125in is 3.175 mm.
    const double millimetres = from == TSizeUnit::Millimetres ? value
        : from == TSizeUnit::Inches                           ? value * 25.4
                                                              : value * 25.4 / dpi;
    // The negated <= also fails a NaN, and the 1e-9 lets exactly 20 mm, or a conversion landing a
    // hair above it, pass.
    if (!(millimetres <= PrintMaxBleedMillimetres + 1e-9))
        return Result<double>::failure(bad);
    return Result<double>::success(millimetres);
}

Result<double> ParseTrap(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d+(?:\\.\\d+)?|\\.\\d+)(pt|mm|in)$"), QRegularExpression::CaseInsensitiveOption);
    // A bare 0 is accepted before the pattern, which would otherwise demand a unit; any other
    // number without a unit fails.
    if (text.trimmed() == QLatin1String("0"))
        return Result<double>::success(0);
    const QRegularExpressionMatch match = form.match(text.trimmed());
    const QString bad = QStringLiteral("bad trap %1: expected a length such as 0.25pt, 0.1mm or 0.004in, up to %2 pt")
                            .arg(text)
                            .arg(PrintMaxTrapPoints);
    if (!match.hasMatch())
        return Result<double>::failure(bad);
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2).toLower();
    // 0.1mm is 0.1 * 72 / 25.4 = 0.283 pt and 0.004in is 0.288 pt, both under the 2 pt limit.
    const double points = unit == QLatin1String("pt") ? value
        : unit == QLatin1String("mm")                 ? value * 72 / 25.4
                                                      : value * 72;
    if (!(points <= PrintMaxTrapPoints + 1e-9))
        return Result<double>::failure(bad);
    return Result<double>::success(points);
}

Result<double> ParseMinFoilLine(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d+(?:\\.\\d+)?|\\.\\d+)(mm)?$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text.trimmed());
    // Text that does not match becomes 0, which lies below PrintMinFoilLineLow, so malformed input
    // fails through the range check with the same message.
    const double value = match.hasMatch() ? match.captured(1).toDouble() : 0;
    if (!(value >= PrintMinFoilLineLow - 1e-9 && value <= PrintMinFoilLineHigh + 1e-9))
        return Result<double>::failure(
            QStringLiteral("bad foil line width %1: expected millimetres from %2 to %3, such as 0.5")
                .arg(text)
                .arg(PrintMinFoilLineLow)
                .arg(PrintMinFoilLineHigh));
    return Result<double>::success(value);
}

Result<QString> ParseFoilName(const QString &text)
{
    const QString name = text.trimmed();
    // The length counts UTF-16 units of the trimmed name; once any character is unprintable the
    // loop keeps the flag false.
    bool printable = !name.isEmpty() && name.size() <= 60;
    for (const QChar c : name)
        printable = printable && c.isPrint();
    // Reserved names are compared whole and case-insensitively, so "black" is refused but "Black
    // Foil" passes.
    for (const char *reserved : {"Cyan", "Magenta", "Yellow", "Black", "All", "None"})
        printable = printable && name.compare(QLatin1String(reserved), Qt::CaseInsensitive) != 0;
    if (!printable)
        return Result<QString>::failure(
            QStringLiteral("bad foil name %1: expected 1 to 60 printable characters, not a process ink, All or None")
                .arg(text));
    return Result<QString>::success(name);
}

Result<> PrintProductionError(const TPrintExportOptions &options)
{
    const OutputFormatRow &row = DrawnFormatOf(options.format);
    // The checks run in this order and the first failure is returned, so a CMYK PNG reports the
    // colour model even when its bleed is also out of range.
    if (options.color == TPrintColor::Cmyk && !row.cmyk)
        return Result<>::failure(QStringLiteral("CMYK is for PDF documents only."));
    if (options.foil != TFoil::None && !FormatTakesFoil(options.format, options.color))
        return Result<>::failure(QStringLiteral("A foil plate needs a PDF document in CMYK."));
    if (options.bleedMillimetres < 0 || options.bleedMillimetres > PrintMaxBleedMillimetres + 1e-9)
        return Result<>::failure(QStringLiteral("The bleed must be from 0 to %1 mm.").arg(PrintMaxBleedMillimetres));
    // The negated form also rejects a NaN trap.
    if (!(options.trapPoints >= 0 && options.trapPoints <= PrintMaxTrapPoints + 1e-9))
        return Result<>::failure(QStringLiteral("The trap must be from 0 to %1 pt.").arg(PrintMaxTrapPoints));
    if (options.bleedMillimetres > 0) {
        // A format whose row never takes bleed gets the SVG message; one that takes bleed only in
        // some colour models fails FormatTakesBleed and is told it needs CMYK.
        if (row.bleed == PrintOptionUse::Never)
            return Result<>::failure(QStringLiteral("An SVG drawing takes no bleed."));
        if (!FormatTakesBleed(options.format, options.color))
            return Result<>::failure(QStringLiteral("Bleed in a PDF document needs CMYK."));
        // Bleed lies on both sides, so each side is checked with twice the rounded-up bleed added;
        // vector formats skip the limit.
        const int bleed = PrintBleedPixels(options);
        // A picture of pixels has its size limit; a drawing has none.
        if (!row.vector
            && (options.size.pixelWidth() + 2 * bleed > PrintMaxPixels
                || options.size.pixelHeight() + 2 * bleed > PrintMaxPixels))
            return Result<>::failure(
                QStringLiteral("With the bleed the picture is larger than %1 pixels.").arg(PrintMaxPixels));
    }
    // Marks and a custom profile only need CMYK here; the CMYK check above already restricts CMYK
    // to formats whose row allows it.
    if (options.marks && options.color != TPrintColor::Cmyk)
        return Result<>::failure(QStringLiteral("Crop marks are for PDF documents in CMYK."));
    if (!options.cmykProfile.isEmpty() && options.color != TPrintColor::Cmyk)
        return Result<>::failure(QStringLiteral("A CMYK profile is for PDF documents in CMYK."));
    return Result<>::success();
}

int PrintBleedPixels(const TPrintExportOptions &options)
{
    // Up to the next whole pixel, so that the bleed is never short of the length asked for (a whole number of pixels,
    // given as a length, stays as it is).
    return int(std::ceil(options.bleedMillimetres / MillimetresPerInch * options.size.dpi - 1e-6));
}
