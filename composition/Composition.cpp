/*
 * Converts lines to and from their stored records, docks the canvas's margin, bands and bars to
 * find their rectangles, and maps stored colour, finish and foot codes to values. Codes outside 1
 * to the count minus one fall back to Flat or Apart.
 */
#include "composition/Composition.h"

#include "composition/BandLayout.h"
#include "model/ColorTable.h"

#include <QtGlobal>

CompositionLine CompositionLine::fromRecord(const TLineRecord &record)
{
    CompositionLine line;
    line.text = record.LabelCaption();
    line.fontName = record.FontName;
    line.fontSize = record.FontSize;
    line.color = record.FontColor;
    // Only bold and italic are taken from the record's style. Underline comes from its own field.
    line.style = record.FontStyle & (TFontStyles(fsBold) | fsItalic);
    line.style.setFlag(fsUnderline, record.Underline);
    line.bandHeight = record.LabelHeight();
    line.letterSpacing = record.LetterSpacing;
    line.capitals = record.Capitals;
    return line;
}

void CompositionLine::formatRecord(TLineRecord *record) const
{
    record->FontName = fontName;
    record->FontSize = fontSize;
    record->FontColor = color;
    // Text and band height are not written back. The style goes in whole, underline included,
    // beside the separate Underline field.
    record->FontStyle = style;
    record->Underline = style.testFlag(fsUnderline);
    record->LetterSpacing = letterSpacing;
    record->Capitals = capitals;
}

bool CompositionLine::operator==(const CompositionLine &other) const
{
    return text == other.text && fontName == other.fontName && fontSize == other.fontSize && color == other.color
        && style == other.style && bandHeight == other.bandHeight && letterSpacing == other.letterSpacing
        && capitals == other.capitals;
}

Composition::Places Composition::places() const
{
    const int n = lineCount();
    const bool preview = layout == Layout::Preview;
    // The canvas docks, line by line, the line's label and then, except for the fill line, its bar.
    QList<TDockItem> items;
    items.reserve(2 * n + 1);
    // The top margin is docked first, above the first band.
    items.append({TDock::Top, qBound(0, topMargin, MaxBandHeight), true});
    for (int k = 0; k < n; ++k) {
        // The last line docks at the bottom, the one before it fills, and the rest stack from the
        // top. Three lines give Top, Fill, Bottom; one line gives only Bottom.
        const TDock dock = k == n - 1 ? TDock::Bottom : (k == n - 2 ? TDock::Fill : TDock::Top);
        // The band height is clamped to MaxBandHeight both before and after the layout's growth is
        // added.
        const int height
            = qMin(qBound(0, lines.at(k).bandHeight, MaxBandHeight) + bandGrowth(layout, k, n), MaxBandHeight);
        items.append({dock, height, true});
        if (dock != TDock::Fill)
            items.append({dock, BarHeight, !preview});
    }
    const QList<TDockPlace> docked = DockItems(Canvas.height(), items);

    Places result;
    const TDockPlace &margin = docked.at(0);
    // The margin bar sits at the bottom edge of the top margin, and only when the margin is at
    // least one bar high.
    if (!preview && margin.height >= BarHeight)
        result.marginBar
            = QRect(Canvas.left(), Canvas.top() + margin.top + margin.height - BarHeight, Canvas.width(), BarHeight);
    result.bands.reserve(n);
    result.bars.reserve(n);
    // Item 0 is the margin. Each band is followed by its bar item, except line n - 2, the fill,
    // which has none.
    int item = 1;
    for (int k = 0; k < n; ++k) {
        const TDockPlace &band = docked.at(item++);
        result.bands.append(QRect(Canvas.left(), Canvas.top() + band.top, Canvas.width(), band.height));
        QRect bar;
        if (k != n - 2) {
            const TDockPlace &place = docked.at(item++);
            if (!preview)
                bar = QRect(Canvas.left(), Canvas.top() + place.top, Canvas.width(), place.height);
        }
        result.bars.append(bar);
    }
    return result;
}

void Composition::setWreathColors(TColor wreath, TColor paper, int finishCode)
{
    // clNone becomes an invalid QColor instead of a palette lookup.
    const auto colorOf = [this](TColor value) { return value == clNone ? QColor() : ColorToQColor(value, palette); };
    wreathColor = colorOf(wreath);
    paperColor = colorOf(paper);
    finish = finishCode > 0 && finishCode < WreathFinishCount ? WreathFinish(finishCode) : WreathFinish::Flat;
}

void Composition::setFoot(int footCode)
{
    foot = footCode > 0 && footCode < WreathFootCount ? WreathFoot(footCode) : WreathFoot::Apart;
}

void Composition::setTextFinish(int finishCode)
{
    textFinish = finishCode > 0 && finishCode < WreathFinishCount ? WreathFinish(finishCode) : WreathFinish::Flat;
}
