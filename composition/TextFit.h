#pragma once

#include "composition/Composition.h"

#include <QList>
#include <QString>

// Whether each line's text fits in its laurel, and the two commands that make it fit: shrinking the lines that do not
// and spacing the lines evenly in the wreath. Everything is measured at 800 x 443 in composition coordinates, on
// the ink (pixels at least half covered) of the captions and of the wreath picture, so it holds for every look of
// WreathLooks without knowing its drawing.

// The pixels of one row of the composition that the wreath leaves free around the centre column: left..right
// inclusive. A row whose centre pixel is the wreath's has left == right + 1 (no free pixel).
struct FreeRow
{
    int left = 0;
    int right = -1;
    int width() const { return right - left + 1; }
};

// The free run of every row (CompositionHeight of them) of a wreath style, measured once per style from its picture
// and kept; any other style (no wreath) leaves every row free from edge to edge. Safe from any thread.
QList<FreeRow> WreathFreeRows(int style);

// The rows the branches enclose, top..bottom inclusive: through the rows around the middle whose centre is free, from
// the highest to the lowest row with the wreath's ink on both sides (from its tips to its foot). The whole height for
// a style without a wreath.
struct FreeArea
{
    int top = 0;
    int bottom = -1;
};
FreeArea WreathFreeArea(int style);

// By how many pixels line k's ink is too wide for its laurel: the most, over the rows the line's ink covers in its
// band (the part of the band inside the composition), of the ink beyond the free run on the left plus that on the
// right. Ink outside the composition counts as beyond the free run. 0 when the line fits or shows nothing.
int LineOvershoot(const Composition &composition, int k);
// The same for every line, top first.
QList<int> LineOvershoots(const Composition &composition);

// "line 2 is wider than the laurel by 72 px", for a 0-based line and its overshoot.
QString OvershootText(int k, int overshoot);
// The overflowing lines of a list of overshoots, named for a dialog: "Too wide for the laurel: line 2 by 72 px,
// line 4 by 10 px." Empty when every line fits.
QString OverflowSummary(const QList<int> &overshoots);

// Each line that is too wide gets the largest font size below its own at which it fits (1 when none does); the other
// lines are not touched and no line ever grows. Returns the lines changed (0-based).
QList<int> FitLines(Composition &composition);

// Band heights (as CompositionLine::bandHeight holds them) that centre the block of text vertically in the wreath's
// free area with even gaps between the lines' ink, as the preview draws it; the first line stays where it is (its
// band starts at the top edge), so the gap is what centres the block. Gaps never let a band cut into the line above,
// and the block never reaches below the composition; where the two cannot both hold with the block centred it is not
// centred. The fill line's entry is its current height.
QList<int> BalancedBandHeights(const Composition &composition);

// Both commands together, as a batch asks for them: the bands balanced, then the lines too wide for the rows they
// have come to lie in shrunk, and balanced again (a smaller line moves the others) until no line needs shrinking.
// Returns the lines shrunk (0-based, in order).
QList<int> FitAndBalanceLines(Composition &composition);

// The rows of line k's ink in the composition, as drawn (top..bottom inclusive), or an empty pair (top > bottom).
struct InkRows
{
    int top = 0;
    int bottom = -1;
};
InkRows LineInkRows(const Composition &composition, int k);
