/*
 * Places docked controls vertically in three passes, and derives the default band height and font
 * size from a line count.
 */
#include "composition/BandLayout.h"

#include <QtGlobal>

QList<TDockPlace> DockItems(int panelHeight, const QList<TDockItem> &items)
{
    QList<TDockPlace> places(items.size());
    int top = 0;
    int bottom = panelHeight;
    for (int i = 0; i < items.size(); ++i) {
        const TDockItem &item = items[i];
        if (!item.visible || item.dock != TDock::Top)
            continue;
        const int height = qMax(0, item.height);
        places[i] = {top, height};
        top += height;
    }
    for (int i = 0; i < items.size(); ++i) {
        const TDockItem &item = items[i];
        if (!item.visible || item.dock != TDock::Bottom)
            continue;
        const int height = qMax(0, item.height);
        bottom -= height;
        places[i] = {bottom, height};
    }
    // The fill runs last, so it spans whatever the top and bottom passes left. Hidden items keep a
    // zero place.
    for (int i = 0; i < items.size(); ++i) {
        const TDockItem &item = items[i];
        if (item.visible && item.dock == TDock::Fill)
            places[i] = {top, qMax(0, bottom - top)};
    }
    return places;
}

int BandHeightForLineCount(int n)
{
    // Integer division: three lines give (442 - 3) / 3 = 146, and ten give 432 / 10 = 43.
    return n > 0 ? (442 - n) / n : 0;
}

int FontSizeForLineCount(int n)
{
    // Three lines give 50 and ten give 15.
    return 50 - 5 * (n - 3);
}
