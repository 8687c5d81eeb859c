#pragma once

#include <QList>

// How one control of the canvas is docked: stacked from the top, stacked from the bottom, or filling what is left.
enum class TDock { Top, Bottom, Fill };

struct TDockItem
{
    TDock dock = TDock::Top;
    int height = 0; // requested height (ignored for the fill)
    bool visible = true; // hidden controls take no space
};

struct TDockPlace
{
    int top = 0;
    int height = 0;
};

// Stacks the items in a panel of the given height: top items in list order from the top edge, bottom items in list
// order from the bottom edge upward, the fill between them. Heights never come out negative: when the fixed bands
// need more than the panel has, the fill is empty.
QList<TDockPlace> DockItems(int panelHeight, const QList<TDockItem> &items);

// The band height and font size that new lines get for a line count n (3..10).
int BandHeightForLineCount(int n);
int FontSizeForLineCount(int n);
