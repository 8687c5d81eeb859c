#pragma once

#include "composition/Composition.h"

#include <QList>
#include <QString>

// Whether each line's text fits in its laurel, and the two commands that set it: shrinking the lines in proportion
// until they fit, and setting them as one compact block centred in the wreath. Everything is measured at 800 x 443 in
// composition coordinates, on the ink (pixels at least half covered) of the captions and of the wreath picture, so it
// holds for every look of WreathLooks without knowing its drawing.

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

// What Fit keeps between a line's ink and the leaves on either side: 2.5 % of the picture's width, and 2 pixels more
// for the wreath drawn at other sizes, whose edges fall a little differently from those of the measured picture.
constexpr int FitSideMargin = CompositionWidth / 40 + 2;
// Below this cap height (composition pixels) Fit rather breaks a long line onto an empty one, where there is one.
constexpr int LegibleCapHeight = 12;

// The same overshoot against the free run narrowed by margin on each side.
int LineOvershoot(const Composition &composition, int k, int margin);

// The height of line k's capitals in composition pixels as drawn, 0 for a line that shows nothing.
qreal LineCapHeight(const Composition &composition, int k);

// Whether line k has text but draws none of it (a size of 0 or less, or too large to show in its band).
bool LineDrawsNothing(const Composition &composition, int k);

// How Fit may change the lines besides their sizes.
struct FitOptions
{
    // A line that would shrink below LegibleCapHeight may break at a space onto an empty line: the lines between
    // move down (or up) by one, each keeping its formatting, and both halves keep the broken line's.
    bool breakLines = false;
};

// Shrinks every line by one factor (sizes rounded down, never below 1 point) until each keeps FitSideMargin from the
// leaves on both sides where it lies, and the lines set as one compact block (as Balance sets them) are no taller
// than the wreath's free area: a line set larger never ends smaller than a line set smaller. Nothing changes when all
// fit. Returns the lines changed (0-based, in order).
QList<int> FitLines(Composition &composition, const FitOptions &options = {});

// The wreath's free area as the eye weighs it: the row that halves the free area's pixels (wide rows between the
// leaves weigh more than narrow ones at the foot), where a block of text looks centred.
double OpticalMiddle(int style);

// A balanced layout: the top margin and the band heights (as CompositionLine::bandHeight holds them).
struct BalancedLayout
{
    int topMargin = 0;
    QList<int> heights;
};

// The lines set as one compact block: between each two lines with text, a gap of about 0.4 of the larger one's cap
// height (more only where a band must start above its line's ink, never cutting into the line above), the block's
// middle at the wreath's optical middle and, where it is no taller than the free area, inside it. The top margin
// places the first band. A layout that is already such a block (gaps between a quarter and two thirds of the larger
// cap height, centred within 3 pixels, inside the area) is returned as it is. Lines without text take no room. The
// fill line's entry is its current height.
BalancedLayout BalanceBands(const Composition &composition);
// The band heights of BalanceBands; they place the block only with its top margin.
QList<int> BalancedBandHeights(const Composition &composition);
// Sets the composition's top margin and band heights to BalanceBands'.
void BalanceLines(Composition &composition);

// Both commands together, as a batch asks for them: the lines balanced, and the common factor of FitLines chosen for
// the lines where balancing places them at each size tried; long lines break where options allow. Returns the lines
// changed (0-based, in order).
QList<int> FitAndBalanceLines(Composition &composition, const FitOptions &options = {});

// The rows of line k's ink in the composition, as drawn (top..bottom inclusive), or an empty pair (top > bottom).
struct InkRows
{
    int top = 0;
    int bottom = -1;
};
InkRows LineInkRows(const Composition &composition, int k);
