#include "composition/TextFit.h"

#include "composition/CaptionPainter.h"
#include "composition/CompositionRenderer.h"
#include "composition/WreathLooks.h"
#include "model/CorvantaImageUnit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace {

constexpr int CentreColumn = CompositionWidth / 2;
// Pixels of the wreath picture at least this far from its paper are its ink; a caption's ink is every pixel it
// touches, so that a caption measured inside the free run never shows a fringe on the leaves.
constexpr int InkLevel = 128;
constexpr int CaptionInkLevel = 1;
// Captions are measured this far beyond the composition's sides; ink further out counts as reaching this far.
constexpr int SideMargin = 4096;

// One row of a caption's ink: left..right inclusive, left > right for none.
struct Span
{
    int left = 0;
    int right = -1;
};

// The caption of a line in its band, or false when the line shows nothing there.
bool captionOutline(const CompositionLine &line, const QRect &band, int dpi, QPainterPath *path)
{
    QFont font;
    if (band.isEmpty() || !CaptionFont(line, band.height(), dpi, &font))
        return false;
    *path = CaptionOutline(band, font, line.text);
    return true;
}

// The ink spans of the outline's rows top..bottom (inclusive), as the painter fills them with antialiasing, from the
// first row with ink (*firstRow) to the last; empty when there is none.
QList<Span> inkSpans(const QPainterPath &path, int top, int bottom, int *firstRow)
{
    QList<Span> spans;
    const QRectF bounds = path.boundingRect();
    top = qMax(top, int(std::floor(bounds.top())));
    bottom = qMin(bottom, int(std::ceil(bounds.bottom())));
    const int left = qMax(-SideMargin, int(std::floor(bounds.left())) - 1);
    const int right = qMin(CompositionWidth + SideMargin, int(std::ceil(bounds.right())) + 1);
    if (top > bottom || left > right)
        return spans;
    QImage image(right - left + 1, bottom - top + 1, QImage::Format_Alpha8);
    if (image.isNull())
        return spans;
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(-left, -top);
        painter.fillPath(path, Qt::black);
    }
    spans.resize(image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] >= CaptionInkLevel) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0)
            spans[y] = {left + first, left + last};
    }
    // Rows without ink at either end are dropped, so that spans[0] is the top row of ink.
    qsizetype firstInk = 0;
    while (firstInk < spans.size() && spans[firstInk].left > spans[firstInk].right)
        ++firstInk;
    qsizetype lastInk = spans.size() - 1;
    while (lastInk >= firstInk && spans[lastInk].left > spans[lastInk].right)
        --lastInk;
    if (firstInk > lastInk)
        return {};
    *firstRow = int(top + firstInk);
    return spans.mid(firstInk, lastInk - firstInk + 1);
}

// The ink of a line in its band within the composition: the first row and the spans from there (empty: none).
QList<Span> lineInk(const Composition &composition, int k, int *firstRow)
{
    const QRect band = composition.places().bands.at(k);
    QPainterPath path;
    if (!captionOutline(composition.lines.at(k), band, composition.dpi, &path))
        return {};
    const int top = qMax(band.top(), 0);
    const int bottom = qMin(band.bottom(), CompositionHeight - 1);
    return inkSpans(path, top, bottom, firstRow);
}

// The top offset of a line's ink below its band's top and the ink's height, for a band tall enough for any caption.
struct InkOffset
{
    int top = 0;
    int height = 0;
};

// Measured as the window draws the caption (its pixels, at least half covered), so that the balanced layout is even
// in the window and the export capture.
InkOffset measureInkOffset(const CompositionLine &line, int dpi, const QPalette &palette)
{
    QFont font;
    if (!CaptionFont(line, 1 << 20, dpi, &font))
        return {};
    const int tall = qMin(4 * font.pixelSize() + 8, 1 << 16);
    QImage image(Composition::Canvas.width(), tall, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        PaintCaption(painter, image.rect(), line, dpi, palette);
    }
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) >= 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? InkOffset() : InkOffset {top, bottom - top + 1};
}

// Fit and Balance measure the same lines at the same sizes again and again: the last few thousand are kept.
InkOffset inkOffset(const CompositionLine &line, int dpi, const QPalette &palette)
{
    static std::mutex mutex;
    static QHash<QString, InkOffset> measured;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|")
                            .arg(line.fontSize)
                            .arg(int(line.style))
                            .arg(line.letterSpacing)
                            .arg(line.capitals)
                            .arg(dpi)
                            .arg(line.fontName.size())
                            .arg(line.fontName)
        + line.text;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto found = measured.constFind(key);
        if (found != measured.constEnd())
            return *found;
    }
    const InkOffset offset = measureInkOffset(line, dpi, palette);
    const std::lock_guard<std::mutex> lock(mutex);
    if (measured.size() > 4096)
        measured.clear();
    measured.insert(key, offset);
    return offset;
}

QList<FreeRow> measureFreeRows(int style)
{
    QList<FreeRow> rows(CompositionHeight, FreeRow {0, CompositionWidth - 1});
    const WreathLook *look = WreathLookOf(style);
    // The look in its own colours: its picture, or its drawing in the look's ink on the look's paper.
    Composition plain;
    plain.wreathStyle = style;
    const QImage picture = WreathImage(plain);
    if (!look || picture.width() < CompositionWidth || picture.height() < CompositionHeight)
        return rows;
    for (int y = 0; y < CompositionHeight; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        const auto ink = [&](int x) {
            const int grey = qGray(line[x]);
            return (look->whiteOnBlack ? grey : 255 - grey) >= InkLevel;
        };
        if (ink(CentreColumn)) {
            rows[y] = {CentreColumn, CentreColumn - 1};
            continue;
        }
        int left = CentreColumn, right = CentreColumn;
        while (left > 0 && !ink(left - 1))
            --left;
        while (right < CompositionWidth - 1 && !ink(right + 1))
            ++right;
        rows[y] = {left, right};
    }
    return rows;
}

} // namespace

QList<FreeRow> WreathFreeRows(int style)
{
    static std::mutex mutex;
    static QHash<int, QList<FreeRow>> measured;
    const int key = WreathLookOf(style) ? style : -1;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = measured.constFind(key);
    if (found == measured.constEnd())
        found = measured.insert(key, measureFreeRows(key));
    return *found;
}

FreeArea WreathFreeArea(int style)
{
    const QList<FreeRow> rows = WreathFreeRows(style);
    const auto open = [&](int y) { return rows.at(y).width() > 0; };
    const auto inside = [&](int y) {
        const FreeRow &row = rows.at(y);
        return open(y) && row.left > 0 && row.right < CompositionWidth - 1;
    };
    // From the middle row up and down through the rows whose centre is free, to the last rows with the wreath's ink
    // on both sides: the tips and the foot. A row the leaves leave open on both sides between them (the gap below a
    // grain's awn) does not end the area.
    const int middle = CompositionHeight / 2;
    if (open(middle)) {
        FreeArea area {middle, middle - 1};
        for (int y = middle; y >= 0 && open(y); --y) {
            if (inside(y))
                area.top = y;
        }
        for (int y = middle; y < CompositionHeight && open(y); ++y) {
            if (inside(y))
                area.bottom = y;
        }
        if (area.top <= area.bottom)
            return area;
    }
    // A wreath that closes over the middle: its longest run of enclosed rows.
    FreeArea best;
    for (int y = 0; y < CompositionHeight;) {
        if (!inside(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < CompositionHeight && inside(y))
            ++y;
        if (y - 1 - top > best.bottom - best.top)
            best = {top, y - 1};
    }
    if (best.top <= best.bottom)
        return best;
    return {0, CompositionHeight - 1};
}

int LineOvershoot(const Composition &composition, int k)
{
    return LineOvershoot(composition, k, 0);
}

int LineOvershoot(const Composition &composition, int k, int margin)
{
    if (k < 0 || k >= composition.lineCount())
        return 0;
    int first = 0;
    const QList<Span> spans = lineInk(composition, k, &first);
    if (spans.isEmpty())
        return 0;
    const QList<FreeRow> rows = WreathFreeRows(composition.wreathStyle);
    int worst = 0;
    for (int i = 0; i < spans.size(); ++i) {
        const Span &ink = spans.at(i);
        if (ink.left > ink.right)
            continue;
        const FreeRow &free = rows.at(first + i);
        worst = qMax(worst, qMax(0, free.left + margin - ink.left) + qMax(0, ink.right - free.right + margin));
    }
    return worst;
}

QList<int> LineOvershoots(const Composition &composition)
{
    QList<int> result;
    for (int k = 0; k < composition.lineCount(); ++k)
        result.append(LineOvershoot(composition, k));
    return result;
}

QString OvershootText(int k, int overshoot)
{
    return QStringLiteral("line %1 is wider than the laurel by %2 px").arg(k + 1).arg(overshoot);
}

QString OverflowSummary(const QList<int> &overshoots)
{
    QStringList lines;
    for (int k = 0; k < overshoots.size(); ++k) {
        if (overshoots.at(k) > 0)
            lines.append(QStringLiteral("line %1 by %2 px").arg(k + 1).arg(overshoots.at(k)));
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("Too wide for the laurel: %1.").arg(lines.join(QLatin1String(", ")));
}

qreal LineCapHeight(const Composition &composition, int k)
{
    if (k < 0 || k >= composition.lineCount())
        return 0;
    QFont font;
    const CompositionLine &line = composition.lines.at(k);
    if (line.text.trimmed().isEmpty() || !CaptionFont(line, 1 << 20, composition.dpi, &font))
        return 0;
    return QFontMetricsF(font).capHeight();
}

bool LineDrawsNothing(const Composition &composition, int k)
{
    if (k < 0 || k >= composition.lineCount() || composition.lines.at(k).text.trimmed().isEmpty())
        return false;
    const InkRows rows = LineInkRows(composition, k);
    return rows.top > rows.bottom;
}

double OpticalMiddle(int style)
{
    const FreeArea area = WreathFreeArea(style);
    const QList<FreeRow> rows = WreathFreeRows(style);
    double total = 0;
    for (int y = area.top; y <= area.bottom; ++y)
        total += qMax(0, rows.at(y).width());
    double sum = 0;
    for (int y = area.top; y <= area.bottom; ++y) {
        const int width = qMax(0, rows.at(y).width());
        if (width > 0 && sum + width >= total / 2)
            return y + (total / 2 - sum) / width;
        sum += width;
    }
    return (area.top + area.bottom + 1) / 2.0;
}

namespace {

// Leading as a share of the larger cap height of two neighbouring lines: what Balance sets, and the range in which a
// block counts as compact.
constexpr double Leading = 0.4;
constexpr double LeastLeading = 0.25;
constexpr double MostLeading = 2.0 / 3.0;
// How far from the optical middle a block still counts as centred.
constexpr int CentreTolerance = 3;

// The lines' ink offsets and cap heights, measured once for a layout.
struct BlockLine
{
    InkOffset ink;
    qreal cap = 0;
    bool shows() const { return ink.height > 0; }
};

QList<BlockLine> blockLines(const Composition &composition)
{
    QList<BlockLine> lines;
    for (int k = 0; k < composition.lineCount(); ++k) {
        const CompositionLine &line = composition.lines.at(k);
        BlockLine measured;
        if (!line.text.trimmed().isEmpty())
            measured.ink = inkOffset(line, composition.dpi, composition.palette);
        measured.cap = measured.shows() ? LineCapHeight(composition, k) : 0;
        lines.append(measured);
    }
    return lines;
}

// The gap Balance sets above line b, whose nearest line with text above it is a, with `between` empty bands between
// them: the leading, or more where b's band must start higher than the gap allows (each band and the editing layout's
// bar below it take BarHeight at least).
double gapAbove(const BlockLine &a, const BlockLine &b, int between)
{
    const double leading = Leading * qMax(a.cap, b.cap);
    return qMax(leading, double(b.ink.top + Composition::BarHeight * (between + 1)));
}

// The compact block's height: every line's ink and the gaps between them.
double blockHeight(const QList<BlockLine> &lines)
{
    double height = 0;
    int previous = -1;
    for (int k = 0; k < lines.size(); ++k) {
        if (!lines.at(k).shows())
            continue;
        height += lines.at(k).ink.height;
        if (previous >= 0)
            height += gapAbove(lines.at(previous), lines.at(k), k - previous - 1);
        previous = k;
    }
    return height;
}

// Whether the composition as laid out is already a compact block centred in the free area.
bool alreadyBalanced(const Composition &composition, const QList<BlockLine> &lines, const FreeArea &area)
{
    Composition preview = composition;
    preview.layout = Composition::Layout::Preview;
    const Composition::Places places = preview.places();
    int top = INT_MAX, bottom = INT_MIN, previous = -1, previousBottom = 0;
    for (int k = 0; k < lines.size(); ++k) {
        const BlockLine &line = lines.at(k);
        if (!line.shows())
            continue;
        // The whole ink inside its band and the composition.
        const QRect band = places.bands.at(k);
        const int inkTop = band.top() + line.ink.top;
        const int inkBottom = inkTop + line.ink.height - 1;
        if (inkBottom > band.bottom() || inkTop < 0 || inkBottom >= CompositionHeight)
            return false;
        if (previous >= 0) {
            const int gap = inkTop - previousBottom - 1;
            const double larger = qMax(lines.at(previous).cap, line.cap);
            if (gap < LeastLeading * larger || gap > MostLeading * larger)
                return false;
        }
        top = qMin(top, inkTop);
        bottom = qMax(bottom, inkBottom);
        previous = k;
        previousBottom = inkBottom;
    }
    if (previous < 0)
        return true;
    const double middle = (top + bottom + 1) / 2.0;
    if (qAbs(middle - OpticalMiddle(composition.wreathStyle)) > CentreTolerance)
        return false;
    return bottom - top + 1 > area.bottom - area.top + 1 || (top >= area.top && bottom <= area.bottom);
}

} // namespace

BalancedLayout BalanceBands(const Composition &composition)
{
    const int n = composition.lineCount();
    BalancedLayout result;
    result.topMargin = composition.topMargin;
    for (const CompositionLine &line : composition.lines)
        result.heights.append(line.bandHeight);
    if (n < 3)
        return result;
    const QList<BlockLine> lines = blockLines(composition);
    const FreeArea area = WreathFreeArea(composition.wreathStyle);
    if (alreadyBalanced(composition, lines, area))
        return result;

    // The block's top: its middle at the optical middle, moved into the free area where it fits there.
    const double height = blockHeight(lines);
    const double areaHeight = area.bottom - area.top + 1;
    double top = OpticalMiddle(composition.wreathStyle) - height / 2;
    if (height <= areaHeight)
        top = qBound<double>(area.top, top, area.bottom + 1 - height);
    else
        top = (area.top + area.bottom + 1 - height) / 2;

    // Band tops: each line with text where its ink belongs; empty lines take BarHeight-high bands just below the
    // line above (above the first line with text, just above it).
    QList<int> bandTops(n, 0);
    int previous = -1;
    double inkTop = top;
    for (int k = 0; k < n; ++k) {
        if (!lines.at(k).shows())
            continue;
        if (previous >= 0)
            inkTop += lines.at(previous).ink.height + gapAbove(lines.at(previous), lines.at(k), k - previous - 1);
        bandTops[k] = int(std::lround(inkTop)) - lines.at(k).ink.top;
        const int firstEmpty = previous >= 0 ? previous + 1 : 0;
        for (int e = firstEmpty; e < k; ++e) {
            if (previous >= 0) {
                const int below = bandTops.at(previous) + lines.at(previous).ink.top + lines.at(previous).ink.height;
                bandTops[e] = below + Composition::BarHeight * (e - previous);
            } else {
                bandTops[e] = bandTops.at(k) - Composition::BarHeight * (k - e);
            }
        }
        previous = k;
    }
    if (previous < 0)
        return result;
    for (int e = previous + 1; e < n; ++e) {
        const int below = bandTops.at(previous) + lines.at(previous).ink.top + lines.at(previous).ink.height;
        bandTops[e] = below + Composition::BarHeight * (e - previous);
    }
    // The first band never starts above the canvas: everything moves down instead.
    const int shift = qMax(0, Composition::Canvas.top() - bandTops.at(0));
    for (int &bandTop : bandTops)
        bandTop += shift;
    const int canvasBottom = Composition::Canvas.top() + Composition::Canvas.height();
    bandTops[n - 1] = qMin(bandTops.at(n - 1), canvasBottom);

    result.topMargin = qBound(0, bandTops.at(0) - Composition::Canvas.top(), MaxTopMargin);
    for (int k = 0; k + 2 < n; ++k)
        result.heights[k] = qMax(0, bandTops.at(k + 1) - bandTops.at(k) - Composition::BarHeight);
    // The last band reaches the canvas's bottom edge.
    result.heights[n - 1] = qBound(0, canvasBottom - bandTops.at(n - 1), Composition::MaxBandHeight);
    return result;
}

QList<int> BalancedBandHeights(const Composition &composition)
{
    return BalanceBands(composition).heights;
}

void BalanceLines(Composition &composition)
{
    const BalancedLayout layout = BalanceBands(composition);
    composition.topMargin = layout.topMargin;
    for (int k = 0; k < composition.lineCount(); ++k)
        composition.lines[k].bandHeight = layout.heights.at(k);
}

namespace {

// Whether every line keeps the margin from the leaves, and the compact block fits the free area.
bool fitsWreath(const Composition &composition)
{
    for (int k = 0; k < composition.lineCount(); ++k) {
        if (LineOvershoot(composition, k, FitSideMargin) > 0)
            return false;
    }
    const FreeArea area = WreathFreeArea(composition.wreathStyle);
    return blockHeight(blockLines(composition)) <= area.bottom - area.top + 1;
}

// The lines at the sizes for the largest line at `largest` points (the others in proportion, rounded down, at least
// 1 point), balanced first where asked.
Composition scaled(const Composition &composition, int largest, int original, bool balance)
{
    Composition result = composition;
    for (CompositionLine &line : result.lines) {
        if (line.fontSize > 1 && !line.text.trimmed().isEmpty())
            line.fontSize = qMax(1, int(qint64(line.fontSize) * largest / original));
    }
    if (balance)
        BalanceLines(result);
    return result;
}

// The largest size the lines' overshoots and the block's height suggest: each line's ink narrowed by its overshoot,
// the block by what it exceeds the free area by.
int estimatedSize(const Composition &composition, int original)
{
    double factor = 1;
    for (int k = 0; k < composition.lineCount(); ++k) {
        const int overshoot = LineOvershoot(composition, k, FitSideMargin);
        QFont font;
        if (overshoot <= 0 || !CaptionFont(composition.lines.at(k), 1 << 20, composition.dpi, &font))
            continue;
        const qreal width = QFontMetricsF(font).horizontalAdvance(composition.lines.at(k).text);
        factor = qMin(factor, width > overshoot ? (width - overshoot) / width : 0.0);
    }
    const FreeArea area = WreathFreeArea(composition.wreathStyle);
    const double height = blockHeight(blockLines(composition));
    if (height > area.bottom - area.top + 1)
        factor = qMin(factor, (area.bottom - area.top + 1) / height);
    return qBound(1, int(original * factor), original);
}

// The composition at the largest common factor that fits (see FitLines); its largest size in *size.
Composition fitted(const Composition &composition, bool balance, int *size)
{
    int original = 0;
    for (const CompositionLine &line : composition.lines) {
        if (!line.text.trimmed().isEmpty())
            original = qMax(original, line.fontSize);
    }
    *size = original;
    Composition best = scaled(composition, original, qMax(original, 1), balance);
    if (original <= 1 || fitsWreath(best))
        return best;
    // The estimate is mostly right or a size off, so it and its neighbour are tried first, then halving. Smaller lines
    // mostly fit better; where a move of the lines makes a size between two tried ones fit, the smaller one is kept.
    const int estimate = estimatedSize(best, original);
    int fits = 0, tooLarge = original, probe = estimate;
    Composition fitting;
    while (tooLarge - fits > 1) {
        probe = qBound(fits + 1, probe, tooLarge - 1);
        Composition trial = scaled(composition, probe, original, balance);
        const int tried = probe;
        if (fitsWreath(trial)) {
            fits = probe;
            fitting = std::move(trial);
        } else {
            tooLarge = probe;
        }
        probe = tried == estimate ? (fits == estimate ? estimate + 1 : estimate - 1) : fits + (tooLarge - fits) / 2;
    }
    *size = qMax(fits, 1);
    return fits > 0 ? fitting : scaled(composition, 1, original, balance);
}

// The lines with a long line broken at its middlemost space onto an empty line, or false when there is no empty line
// or no line to break. The line broken is the widest at its set size.
bool breakLongLine(const Composition &composition, Composition *broken)
{
    const int n = composition.lineCount();
    int widest = -1;
    qreal widestWidth = 0;
    for (int k = 0; k < n; ++k) {
        const CompositionLine &line = composition.lines.at(k);
        QFont font;
        if (!line.text.trimmed().contains(QLatin1Char(' ')) || !CaptionFont(line, 1 << 20, composition.dpi, &font))
            continue;
        const qreal width = QFontMetricsF(font).horizontalAdvance(line.text);
        if (width > widestWidth) {
            widest = k;
            widestWidth = width;
        }
    }
    if (widest < 0)
        return false;
    int empty = -1;
    for (int k = widest + 1; k < n && empty < 0; ++k) {
        if (composition.lines.at(k).text.trimmed().isEmpty())
            empty = k;
    }
    for (int k = widest - 1; k >= 0 && empty < 0; --k) {
        if (composition.lines.at(k).text.trimmed().isEmpty())
            empty = k;
    }
    if (empty < 0)
        return false;

    // The space that leaves the wider half narrowest.
    const CompositionLine &line = composition.lines.at(widest);
    QFont font;
    CaptionFont(line, 1 << 20, composition.dpi, &font);
    const QFontMetricsF metrics(font);
    const QString text = line.text.trimmed();
    qsizetype best = -1;
    qreal bestWidth = 0;
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); i >= 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
        const qreal wider = qMax(
            metrics.horizontalAdvance(text.left(i).trimmed()), metrics.horizontalAdvance(text.mid(i + 1).trimmed()));
        if (best < 0 || wider < bestWidth) {
            best = i;
            bestWidth = wider;
        }
    }
    CompositionLine first = line, second = line;
    first.text = text.left(best).trimmed();
    second.text = text.mid(best + 1).trimmed();

    // The records between the broken line and the empty one move by one; each place keeps its band.
    *broken = composition;
    QList<CompositionLine> &lines = broken->lines;
    const auto place = [&lines](int k, const CompositionLine &from) {
        const int band = lines.at(k).bandHeight;
        lines[k] = from;
        lines[k].bandHeight = band;
    };
    if (empty > widest) {
        for (int k = empty; k > widest + 1; --k)
            place(k, composition.lines.at(k - 1));
        place(widest, first);
        place(widest + 1, second);
    } else {
        for (int k = empty; k < widest - 1; ++k)
            place(k, composition.lines.at(k + 1));
        place(widest - 1, first);
        place(widest, second);
    }
    return true;
}

QList<int> fitLines(Composition &composition, const FitOptions &options, bool balance)
{
    int size = 0;
    Composition result = fitted(composition, balance, &size);
    const auto smallestCap = [](const Composition &laid) {
        qreal smallest = 1e9;
        for (int k = 0; k < laid.lineCount(); ++k) {
            if (const qreal cap = LineCapHeight(laid, k); cap > 0)
                smallest = qMin(smallest, cap);
        }
        return smallest;
    };
    if (options.breakLines) {
        // A break is taken while some line is below a legible size and the break lets the lines be larger.
        Composition broken;
        Composition source = composition;
        while (smallestCap(result) < LegibleCapHeight && breakLongLine(source, &broken)) {
            int brokenSize = 0;
            Composition candidate = fitted(broken, balance, &brokenSize);
            if (brokenSize <= size)
                break;
            source = broken;
            result = candidate;
            size = brokenSize;
        }
    }
    QList<int> changed;
    for (int k = 0; k < composition.lineCount(); ++k) {
        const CompositionLine &before = composition.lines.at(k);
        const CompositionLine &after = result.lines.at(k);
        if (before.fontSize != after.fontSize || before.text != after.text)
            changed.append(k);
    }
    composition = result;
    return changed;
}

} // namespace

QList<int> FitLines(Composition &composition, const FitOptions &options)
{
    return fitLines(composition, options, false);
}

QList<int> FitAndBalanceLines(Composition &composition, const FitOptions &options)
{
    return fitLines(composition, options, true);
}

InkRows LineInkRows(const Composition &composition, int k)
{
    if (k < 0 || k >= composition.lineCount())
        return {};
    int first = 0;
    const QList<Span> spans = lineInk(composition, k, &first);
    if (spans.isEmpty())
        return {};
    return {first, first + int(spans.size()) - 1};
}
