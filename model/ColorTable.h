#pragma once

#include "model/CorvantaType.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <array>

struct TColorTableRow
{
    TColor Value;
    const char *Name;
};

constexpr int ColorTableCount = 42;

// The colours the pickers offer, in the pickers' item order: row i is list index i of every colour picker.
extern const std::array<TColorTableRow, ColorTableCount> ColorTable;

// The name of the first row holding the value, or an empty string when no row does.
QString ColorTableName(TColor color);

// The metals the window's colour pickers offer after the table, as plain colours: the body colours of the wreath's
// gold, silver and bronze finishes, so that text in them matches such a wreath.
constexpr int MetalColorCount = 3;
extern const std::array<TColorTableRow, MetalColorCount> MetalColors;

// The table's name of the colour, else the metal's ("Gold"), else an empty string.
QString PickerColorName(TColor color);

// The colour to paint for a colour value. System colours (0xFF000000 + desktop element index 0..24) are taken from
// the palette's roles, so a changed palette shows at the next repaint; an index beyond 24 gives black. clNone gives
// Qt::transparent, so whatever lies beneath shows through. Any other value is read as 0x00BBGGRR, ignoring the top
// byte.
QColor ColorToQColor(TColor color, const QPalette &palette);
