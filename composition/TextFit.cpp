#include "composition/TextFit.h"

#include "composition/CaptionPainter.h"
#include "composition/CompositionRenderer.h"
#include "composition/WreathLooks.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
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
InkOffset inkOffset(const CompositionLine &line, int dpi, const QPalette &palette)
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
        worst = qMax(worst, qMax(0, free.left - ink.left) + qMax(0, ink.right - free.right));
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

QList<int> FitLines(Composition &composition)
{
    QList<int> changed;
    for (int k = 0; k < composition.lineCount(); ++k) {
        CompositionLine &line = composition.lines[k];
        const int original = line.fontSize;
        if (original <= 1 || LineOvershoot(composition, k) == 0)
            continue;
        // Ink narrows as the size falls, so halving finds a size that fits. But a larger caption also sits lower in
        // its band, where the laurel may be wider, so a size a little above the one found can fit too: those are
        // tried from the top (a quarter more is far beyond what the move can make up for in width).
        int fits = 1, tooWide = original;
        while (tooWide - fits > 1) {
            const int size = fits + (tooWide - fits) / 2;
            line.fontSize = size;
            if (LineOvershoot(composition, k) == 0)
                fits = size;
            else
                tooWide = size;
        }
        for (int size = qMin(original - 1, fits + fits / 4 + 2); size > fits; --size) {
            line.fontSize = size;
            if (LineOvershoot(composition, k) == 0) {
                fits = size;
                break;
            }
        }
        line.fontSize = fits;
        changed.append(k);
    }
    return changed;
}

QList<int> BalancedBandHeights(const Composition &composition)
{
    const int n = composition.lineCount();
    QList<int> heights;
    for (const CompositionLine &line : composition.lines)
        heights.append(line.bandHeight);
    if (n < 3)
        return heights;

    QList<InkOffset> ink;
    int total = 0;
    for (const CompositionLine &line : composition.lines) {
        ink.append(inkOffset(line, composition.dpi, composition.palette));
        total += ink.constLast().height;
    }
    // A band starts this far above its ink; the gap above a line must hold that and the editing layout's bar, or the
    // band would cut into the line above.
    int minGap = 0;
    for (int k = 1; k < n; ++k)
        minGap = qMax(minGap, ink.at(k).top + Composition::BarHeight);

    const FreeArea area = WreathFreeArea(composition.wreathStyle);
    const int firstTop = Composition::Canvas.top() + ink.at(0).top;
    // Centred: the block from firstTop down has its middle at the area's middle.
    const double blockHeight = double(area.top + area.bottom + 1) - 2.0 * firstTop;
    // The block never reaches past the composition's bottom (the first line cannot move, so a free area centred low
    // would otherwise push the last line off the picture).
    const int lowest = CompositionHeight;
    const double room = double(lowest - firstTop - total) / (n - 1);
    const double gap = qMax<double>(minGap, qMin((blockHeight - total) / (n - 1), room));

    QList<int> bandTops;
    double inkTop = firstTop;
    for (int k = 0; k < n; ++k) {
        bandTops.append(int(std::lround(inkTop)) - ink.at(k).top);
        inkTop += ink.at(k).height + gap;
    }
    for (int k = 0; k + 2 < n; ++k)
        heights[k] = qMax(0, bandTops.at(k + 1) - bandTops.at(k) - Composition::BarHeight);
    // The last band reaches the canvas's bottom edge in the preview.
    const int canvasBottom = Composition::Canvas.top() + Composition::Canvas.height();
    heights[n - 1] = qBound(0, canvasBottom - bandTops.at(n - 1), Composition::MaxBandHeight);
    return heights;
}

QList<int> FitAndBalanceLines(Composition &composition)
{
    QList<int> changed;
    const auto balance = [&] {
        const QList<int> heights = BalancedBandHeights(composition);
        for (int k = 0; k < composition.lineCount(); ++k)
            composition.lines[k].bandHeight = heights.at(k);
    };
    // Sizes only fall, so the rounds settle, mostly after the first; a line still too wide after the last is reported
    // by the caller as any other.
    constexpr int Rounds = 8;
    balance();
    for (int round = 0; round < Rounds; ++round) {
        const QList<int> shrunk = FitLines(composition);
        if (shrunk.isEmpty())
            break;
        for (int k : shrunk) {
            if (!changed.contains(k))
                changed.append(k);
        }
        balance();
    }
    std::sort(changed.begin(), changed.end());
    return changed;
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
