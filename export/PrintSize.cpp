/*
 * Converts and validates print sizes: millimetres, inches and pixels convert through inches at a
 * dpi, and pixel counts come from rounding half to even. The unit's grid (UnitStep, UnitDecimals,
 * UnitSuffix) drives both the side computed from the locked proportion and the lengths shown in
 * messages. PrintSizeError checks a TPrintSize against the dpi range and PrintMaxPixels, and for a
 * side that is too large it suggests the longest length that fits. The Parse functions turn
 * command-line text into sizes, dpi, backgrounds and colours; ParseColorName looks names up in the
 * window's colour lists and suggests near misses by edit distance.
 */
#include "export/PrintSize.h"

#include "export/OutputFormats.h"
#include "model/ColorTable.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Pixels, and any unexpected unit, divide by dpi; the physical units ignore it.
double toInches(double length, TSizeUnit unit, int dpi)
{
    switch (unit) {
    case TSizeUnit::Millimetres:
        return length / MillimetresPerInch;
    case TSizeUnit::Inches:
        return length;
    case TSizeUnit::Pixels:
    default:
        return length / dpi;
    }
}

// The inverse of toInches; only pixels depend on dpi.
double fromInches(double inches, TSizeUnit unit, int dpi)
{
    switch (unit) {
    case TSizeUnit::Millimetres:
        return inches * MillimetresPerInch;
    case TSizeUnit::Inches:
        return inches;
    case TSizeUnit::Pixels:
    default:
        return inches * dpi;
    }
}

// The lock's other side in whole steps of the unit: steps * numerator / denominator, halves to even, in integers
// so that a half is seen as one.
double lockedSide(double side, TSizeUnit unit, qint64 numerator, qint64 denominator)
{
    // The side is first snapped to the grid, so 66.47 mm becomes 665 steps of 0.1 mm before it is
    // scaled.
    const double step = UnitStep(unit);
    const qint64 steps = RoundHalfEven(side / step);
    // Kept in 64-bit integers so the remainder is exact, which lets a true half be told from a
    // near one.
    const qint64 product = steps * numerator;
    qint64 quotient = product / denominator;
    const qint64 twiceRest = 2 * (product % denominator);
    // Twice the remainder against the denominator decides the rounding: steps 5, numerator 3 and
    // denominator 2 give product 15, quotient 7 and twiceRest 2, a tie, and the odd 7 rounds up to
    // 8.
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        ++quotient;
    return double(quotient) * step;
}

// A length for a message: as typed for lengths read from the user, at the unit's decimals for computed ones.
QString lengthText(double length, TSizeUnit unit)
{
    // Twelve significant digits show a typed 120.25 as 120.25 and hide the binary noise of a
    // computed value.
    return QStringLiteral("%1 %2").arg(QString::number(length, 'g', 12), UnitSuffix(unit));
}

Result<> sideError(const char *side, double length, TSizeUnit unit, int dpi)
{
    const QString name = QString::fromLatin1(side);
    // Written negated so NaN is refused as well.
    if (!(length > 0))
        return Result<>::failure(
            QStringLiteral("The %1 must be greater than 0, not %2.").arg(name, lengthText(length, unit)));
    const int pixels = LengthToPixels(length, unit, dpi);
    // Pixel lengths need no check for less than one pixel: being whole and greater than 0 they are
    // at least 1.
    if (unit == TSizeUnit::Pixels) {
        if (length != std::floor(length))
            return Result<>::failure(
                QStringLiteral("The %1 must be a whole number of pixels, not %2.").arg(name, lengthText(length, unit)));
        if (pixels > PrintMaxPixels)
            return Result<>::failure(QStringLiteral("The %1 of %2 is above the largest, %3 px.")
                                         .arg(name, lengthText(length, unit))
                                         .arg(PrintMaxPixels));
        return Result<>::success();
    }
    // A physical length can round to no pixel at all: 0.001 in at 300 dpi is 0.3 px, which rounds
    // to 0.
    if (pixels < 1)
        return Result<>::failure(QStringLiteral("The %1 of %2 is less than one pixel at %3 dpi.")
                                     .arg(name, lengthText(length, unit))
                                     .arg(dpi));
    if (pixels > PrintMaxPixels) {
        // The longest length on the unit's grid that still rounds to at most the largest number of pixels.
        const double step = UnitStep(unit);
        // One pixel past the limit, converted back and floored to the grid, gives a starting
        // length the loop below only has to walk down from.
        qint64 steps = qint64(std::floor(PixelsToLength(PrintMaxPixels + 1, unit, dpi) / step));
        // Each candidate is tested with the same LengthToPixels rounding as the check above, so
        // the suggested length passes it; steps > 0 stops the walk at zero.
        while (steps > 0 && LengthToPixels(double(steps) * step, unit, dpi) > PrintMaxPixels)
            --steps;
        const double fitting = double(steps) * step;
        return Result<>::failure(QStringLiteral("The %1 of %2 is %3 px at %4 dpi, above the largest, %5 px (%6 %7).")
                                     .arg(name, lengthText(length, unit))
                                     .arg(pixels)
                                     .arg(dpi)
                                     .arg(PrintMaxPixels)
                                     .arg(QString::number(fitting, 'f', UnitDecimals(unit)), UnitSuffix(unit)));
    }
    return Result<>::success();
}

} // namespace

int RoundHalfEven(double value)
{
    // NaN maps to 0 instead of reaching the int conversion.
    if (std::isnan(value))
        return 0;
    double whole = std::floor(value);
    double fraction = value - whole;
    // A fraction within a relative 1e-9 of one half counts as a tie, so 2.4999999999 left by a
    // conversion rounds as 2.5 would.
    if (std::abs(fraction - 0.5) <= 1e-9 * std::max(1.0, std::abs(value)))
        fraction = 0.5;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd) gives -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    // Infinities and values beyond int are clamped to int's limits.
    return int(qBound<double>(std::numeric_limits<int>::min(), whole, std::numeric_limits<int>::max()));
}

int LengthToPixels(double length, TSizeUnit unit, int dpi)
{
    // Pixel lengths ignore dpi and are only rounded: 1600.5 px gives 1600.
    if (unit == TSizeUnit::Pixels)
        return RoundHalfEven(length);
    // 2.77 in at 300 dpi is 831 px, and 5 in at 300 dpi is 1500 px.
    return RoundHalfEven(toInches(length, unit, dpi) * dpi);
}

double PixelsToLength(int pixels, TSizeUnit unit, int dpi)
{
    // The result is not snapped to the unit's grid.
    return fromInches(double(pixels) / dpi, unit, dpi);
}

double ConvertLength(double length, TSizeUnit from, TSizeUnit to, int dpi)
{
    if (from == to)
        return length;
    // Only a conversion into pixels rounds, to a whole count; between millimetres and inches the
    // value is kept unrounded.
    if (to == TSizeUnit::Pixels)
        return LengthToPixels(length, from, dpi);
    return fromInches(toInches(length, from, dpi), to, dpi);
}

double UnitStep(TSizeUnit unit)
{
    // The grid that typed lengths and locked sides are snapped to; it agrees with UnitDecimals
    // below.
    switch (unit) {
    case TSizeUnit::Millimetres:
        return 0.1;
    case TSizeUnit::Inches:
        return 0.01;
    case TSizeUnit::Pixels:
    default:
        return 1;
    }
}

int UnitDecimals(TSizeUnit unit)
{
    switch (unit) {
    case TSizeUnit::Millimetres:
        return 1;
    case TSizeUnit::Inches:
        return 2;
    case TSizeUnit::Pixels:
    default:
        return 0;
    }
}

QString UnitSuffix(TSizeUnit unit)
{
    switch (unit) {
    case TSizeUnit::Millimetres:
        return QStringLiteral("mm");
    case TSizeUnit::Inches:
        return QStringLiteral("in");
    case TSizeUnit::Pixels:
    default:
        return QStringLiteral("px");
    }
}

double LockedHeight(double width, TSizeUnit unit)
{
    // The lock's terms go height over width here and width over height in LockedWidth, so each
    // undoes the other up to the grid's rounding.
    return lockedSide(width, unit, PrintLockHeight, PrintLockWidth);
}

double LockedWidth(double height, TSizeUnit unit)
{
    return lockedSide(height, unit, PrintLockWidth, PrintLockHeight);
}

Result<> PrintSizeError(const TPrintSize &size)
{
    // The dpi is checked first because sideError converts with it; the width is checked before the
    // height and the first failure is returned.
    if (size.dpi < PrintMinDpi || size.dpi > PrintMaxDpi)
        return Result<>::failure(QStringLiteral("The resolution must be from %1 to %2 dpi, not %3.")
                                     .arg(PrintMinDpi)
                                     .arg(PrintMaxDpi)
                                     .arg(size.dpi));
    if (Result<> width = sideError("width", size.width, size.unit, size.dpi); !width)
        return width;
    return sideError("height", size.height, size.unit, size.dpi);
}

Result<> PrintBackgroundError(TPrintBackground background, FileFormat format)
{
    const OutputFormatRow &row = DrawnFormatOf(format);
    // Only a transparent background depends on the format; white, black and picture go with every
    // format.
    if (background == TPrintBackground::Transparent && !row.alpha)
        return Result<>::failure(
            QStringLiteral("%1 has no transparency: choose a white, black or picture background.").arg(row.name));
    return Result<>::success();
}

Result<TPrintSize> ParsePrintSize(const QString &text)
{
    // The x is matched case-insensitively too, so 1600X886 is accepted; signs and a trailing point
    // such as "5." pass the pattern, so a negative side gets the message below rather than the
    // shape message.
    static const QRegularExpression form(
        QStringLiteral("^([-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))x([-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))(px|mm|in)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) {
        return Result<TPrintSize>::failure(QStringLiteral("Bad size \"%1\": expected WxH in pixels, or WxHmm or WxHin, "
                                                          "such as 1600x886, 120x66.5mm or 5x2.77in.")
                                               .arg(text));
    }
    const QString unit = match.captured(3).toLower();
    TPrintSize size;
    // No unit means pixels; a fractional pixel count passes here and is refused by PrintSizeError
    // instead.
    size.unit = unit == QLatin1String("mm") ? TSizeUnit::Millimetres
        : unit == QLatin1String("in")       ? TSizeUnit::Inches
                                            : TSizeUnit::Pixels;
    size.width = match.captured(1).toDouble();
    size.height = match.captured(2).toDouble();
    // The dpi is not part of the text and starts at PrintDefaultDpi.
    size.dpi = PrintDefaultDpi;
    for (auto [name, length] : {std::pair("width", size.width), std::pair("height", size.height)}) {
        if (!(length > 0)) {
            return Result<TPrintSize>::failure(
                QStringLiteral("Bad size \"%1\": the %2 must be greater than 0.").arg(text, QString::fromLatin1(name)));
        }
        // A number of hundreds of digits reads as infinity.
        if (!std::isfinite(length)) {
            return Result<TPrintSize>::failure(
                QStringLiteral("Bad size \"%1\": the %2 is too large.").arg(text, QString::fromLatin1(name)));
        }
    }
    return Result<TPrintSize>::success(size);
}

Result<int> ParseDpi(const QString &text)
{
    // The pattern admits a minus sign and any number of digits, so negatives and overflowing
    // numbers reach the range message; toInt clears ok when the value does not fit an int.
    static const QRegularExpression form(QStringLiteral("^-?\\d+$"));
    bool ok = form.match(text.trimmed()).hasMatch();
    const int dpi = ok ? text.trimmed().toInt(&ok) : 0;
    if (!ok || dpi < PrintMinDpi || dpi > PrintMaxDpi)
        return Result<int>::failure(
            QStringLiteral("Bad resolution \"%1\": expected a whole number of dpi from %2 to %3.")
                .arg(text)
                .arg(PrintMinDpi)
                .arg(PrintMaxDpi));
    return Result<int>::success(dpi);
}

Result<TPrintBackground> ParseBackground(const QString &text)
{
    static const std::pair<const char *, TPrintBackground> names[] = {{"transparent", TPrintBackground::Transparent},
        {"white", TPrintBackground::White}, {"black", TPrintBackground::Black}, {"picture", TPrintBackground::Picture}};
    for (const auto &[name, background] : names) {
        // Trimmed and compared case-insensitively; the first of the four names that matches wins.
        if (text.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return Result<TPrintBackground>::success(background);
    }
    return Result<TPrintBackground>::failure(
        QStringLiteral("Bad background \"%1\": expected transparent, white, black or picture.").arg(text));
}

namespace {

// The edits (a letter added, dropped or changed) that make one name of the other, ignoring letter case.
int editDistance(const QString &a, const QString &b)
{
    // Two rows of the distance table, swapped after each letter of a: "Golden" and "Gold" are two
    // edits apart.
    QList<int> previous(b.size() + 1), current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // Letters are compared case-folded, so "gold" and "Gold" are zero edits apart.
            const bool same = a.at(i - 1).toCaseFolded() == b.at(j - 1).toCaseFolded();
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The names of the window's colour lists: the table's (without None), then the metals the table does not name.
QList<TColorTableRow> listedColors()
{
    QList<TColorTableRow> rows;
    for (const TColorTableRow &row : ColorTable) {
        // None is left out both of the lookup and of the list in the message.
        if (row.Value != clNone)
            rows.append(row);
    }
    for (const TColorTableRow &row : MetalColors) {
        // A metal is added only when neither its value nor its name is already in the table, so
        // for a shared colour the table's name is the one used.
        if (ColorTableName(row.Value).isEmpty()
            && std::none_of(ColorTable.begin(), ColorTable.end(),
                [&](const TColorTableRow &named) { return QLatin1String(named.Name) == QLatin1String(row.Name); }))
            rows.append(row);
    }
    return rows;
}

} // namespace

Result<TColor> ParseColorName(const QString &text, const QString &what)
{
    const QString given = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{6})$"));
    if (const QRegularExpressionMatch match = hex.match(given); match.hasMatch()) {
        // "#FF8000" reads as 0xFF8000 and is returned as 0x0080FF, its outer bytes swapped.
        const quint32 rgb = match.captured(1).toUInt(nullptr, 16);
        // The project file's order: red in the low byte.
        return Result<TColor>::success(TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)));
    }
    // None is refused here with its own message rather than as an unknown name.
    if (given.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) {
        // "wreath colour": None would hide the wreath.
        const QString hidden = what.section(QLatin1Char(' '), 0, 0);
        return Result<TColor>::failure(
            QStringLiteral("Bad %1 \"%2\": None would hide the %3.").arg(what, text, hidden));
    }
    const QList<TColorTableRow> rows = listedColors();
    // The first row whose name matches case-insensitively wins, so a table name takes priority
    // over a metal listed after it.
    for (const TColorTableRow &row : rows) {
        if (given.compare(QLatin1String(row.Name), Qt::CaseInsensitive) == 0)
            return Result<TColor>::success(row.Value);
    }
    // The names nearest to the one given: a letter or two apart, or one the start of the other ("Golden", "Gold").
    QStringList nearest;
    // A first pass allows one edit; only if that finds nothing does a second allow two edits or a
    // shared start of at least three letters, and no name is added twice.
    for (int allowed = 1; allowed <= 2 && nearest.isEmpty(); ++allowed) {
        for (const TColorTableRow &row : rows) {
            const QString name = QLatin1String(row.Name);
            const bool start = given.size() >= 3
                && (name.startsWith(given, Qt::CaseInsensitive) || given.startsWith(name, Qt::CaseInsensitive));
            if ((editDistance(given, name) <= allowed || (allowed == 2 && start)) && !nearest.contains(name))
                nearest.append(name);
        }
    }
    QStringList plain;
    for (const TColorTableRow &row : rows) {
        // Only rows whose top byte is zero are named in the message's list.
        if ((quint32(row.Value) & 0xFF000000u) == 0)
            plain.append(QLatin1String(row.Name));
    }
    const QString guess = nearest.isEmpty()
        ? QString()
        : QStringLiteral(" (did you mean %1?)").arg(nearest.mid(0, 3).join(QLatin1String(" or ")));
    return Result<TColor>::failure(
        QStringLiteral("Unknown %1 \"%2\"%3: give a colour of the program's colour lists (%4, or "
                       "a system colour such as Window) or #RRGGBB.")
            .arg(what, text, guess, plain.join(QLatin1String(", "))));
}

Result<TColor> ParseWreathColor(const QString &text)
{
    // The first word, "wreath", is what a None is said to hide in ParseColorName's message.
    return ParseColorName(text, QStringLiteral("wreath colour"));
}
