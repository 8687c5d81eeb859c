#include "export/PrintProduction.h"

#include <QRegularExpression>

TParsed<TPrintColor> ParsePrintColor(const QString &text)
{
    const QString value = text.toLower();
    if (value == QLatin1String("rgb"))
        return {TPrintColor::Rgb, {}};
    if (value == QLatin1String("cmyk"))
        return {TPrintColor::Cmyk, {}};
    return {TPrintColor::Rgb, QStringLiteral("bad colour %1: expected rgb or cmyk").arg(text)};
}

TParsed<TFoil> ParseFoil(const QString &text)
{
    const QString value = text.toLower();
    if (value == QLatin1String("wreath"))
        return {TFoil::Wreath, {}};
    if (value == QLatin1String("text"))
        return {TFoil::Text, {}};
    if (value == QLatin1String("all"))
        return {TFoil::All, {}};
    return {TFoil::None, QStringLiteral("bad foil %1: expected wreath, text or all").arg(text)};
}

TParsed<double> ParseBleed(const QString &text, int dpi)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d+(?:\\.\\d+)?|\\.\\d+)(mm|in|px)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text.trimmed());
    const QString bad = QStringLiteral("bad bleed %1: expected a length such as 3mm, 0.125in or 35px, up to %2 mm")
                            .arg(text)
                            .arg(PrintMaxBleedMillimetres);
    if (!match.hasMatch())
        return {0, bad};
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2).toLower();
    const TSizeUnit from = unit == QLatin1String("mm") ? TSizeUnit::Millimetres
        : unit == QLatin1String("in")                  ? TSizeUnit::Inches
                                                       : TSizeUnit::Pixels;
    const double millimetres = from == TSizeUnit::Millimetres ? value
        : from == TSizeUnit::Inches                           ? value * 25.4
                                                              : value * 25.4 / dpi;
    if (!(millimetres <= PrintMaxBleedMillimetres + 1e-9))
        return {0, bad};
    return {millimetres, {}};
}
