#pragma once

#include "composition/CompositionSize.h"
#include "composition/WreathDesign.h"
#include "composition/WreathFinish.h"
#include "model/CorvantaType.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QString>

// One text line of a composition: what its label on the canvas shows.
struct CompositionLine
{
    QString text;
    QString fontName;
    int fontSize = 0; // in points, drawn at PixelSizeForPoints(fontSize, dpi) pixels
    TColor color = 0;
    TFontStyles style; // bold, italic and underline
    // The band's height in the editing layout, as the project file stores it. The last line but one fills
    // whatever the others leave, so its own height is not used.
    int bandHeight = 0;
    // Extra space between letters in thousandths of the character height, and the capitals: 0 as typed, 1 all
    // capitals, 2 small capitals.
    int letterSpacing = 0;
    int capitals = 0;

    // A line as a record of the project file or of the window holds it: its label's caption and height, and the
    // record's formatting.
    static CompositionLine fromRecord(const TLineRecord &record);
    // Gives a record this line's formatting (not its caption or height, which its label keeps).
    void formatRecord(TLineRecord *record) const;

    bool operator==(const CompositionLine &other) const;
    bool operator!=(const CompositionLine &other) const { return !(*this == other); }
};

// A laurel as a plain value: the wreath, the lines top first, and the layout of their bands. It is built from the
// records the window and the project file use, and drawn by PaintComposition (CompositionRenderer.h). Coordinates
// are those of the 800 x 443 wreath picture; the canvas the bands are docked in is one pixel larger on each side.
struct Composition
{
    enum class Layout { Editing, Preview };

    // The bands of the editing layout are separated by 3-pixel bars; the preview hides the bars and every top band
    // grows over its bar.
    static constexpr int BarHeight = 3;
    // How much taller than its editing height line k (0-based) of count is in a layout: the preview grows each top
    // band (every line above the last two) over its hidden bar.
    static constexpr int bandGrowth(Layout layout, int k, int count)
    {
        return layout == Layout::Preview && k < count - 2 ? BarHeight : 0;
    }
    // The canvas (the window's image panel) in composition coordinates.
    static constexpr QRect Canvas {-1, -1, CompositionWidth + 2, CompositionHeight + 2};
    // The tallest band a line can have (the window's widgets cannot be taller).
    static constexpr int MaxBandHeight = (1 << 24) - 1;

    int wreathStyle = 0; // an index of WreathLooks (WreathLooks.h); any other value shows none
    // The wreath's ink and paper; invalid: the look's own (black on white, or white on black for the negatives).
    QColor wreathColor;
    QColor paperColor;
    WreathFinish finish = WreathFinish::Flat; // a metal finish replaces the ink colour
    // A metal finish for every line's text; flat draws each line in its own colour.
    WreathFinish textFinish = WreathFinish::Flat;
    // Where a drawn look's two branches end under the middle (the classic pictures keep theirs).
    WreathFoot foot = WreathFoot::Apart;
    QList<CompositionLine> lines;
    // Space above the first band, in composition pixels: the top bands start this far below the canvas's top edge.
    int topMargin = 0;
    Layout layout = Layout::Preview;
    // Dots per inch at which font sizes in points become character heights: the screen's, as the window uses it.
    int dpi = 96;
    // Resolves system colours, and gives the canvas its colour where no wreath picture is shown.
    QPalette palette;

    int lineCount() const { return int(lines.size()); }
    // The wreath colours and finish from the values a project stores: clNone keeps the look's own colour, a
    // finish outside 0..4 is flat. System colours are resolved through the palette.
    void setWreathColors(TColor wreath, TColor paper, int finishCode);
    // The text's finish from the value a project stores; a value outside 0..4 is flat.
    void setTextFinish(int finishCode);
    // The feet from the value a project stores; a value outside 0..2 is apart.
    void setFoot(int footCode);
    // The wreath is drawn in the look's own colours: a classic look then shows its picture unchanged.
    bool ownWreathColors() const
    {
        return !wreathColor.isValid() && !paperColor.isValid() && finish == WreathFinish::Flat;
    }

    struct Places
    {
        QList<QRect> bands; // one per line, top line first
        QList<QRect> bars; // one per line: below its band, above it for the last line, empty for the fill line
        // The handle of the top margin in the editing layout: the margin's last BarHeight rows, empty where the
        // margin is lower than that (the handle then lies unseen over the first band's top) and in the preview.
        QRect marginBar;
    };
    // Where the bands and bars lie in the current layout, docked as the window docks its labels and splitters (see
    // DockItems): the lines above the last two stacked from the top below the top margin, the last one at the
    // bottom, the last but one filling the rest. In the preview every bar is empty and each top band is BarHeight
    // taller.
    Places places() const;
};
