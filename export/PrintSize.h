#pragma once

#include "export/FileFormat.h"
#include "model/CorvantaType.h"
#include "model/Result.h"

#include <QString>

// The arithmetic of sizes for print and web export, and the reading of the batch tool's values for it. Pure
// functions: the export dialog, the batch tool and the tests share them.

enum class TSizeUnit { Pixels, Millimetres, Inches };

// Millimetres to the inch.
constexpr double MillimetresPerInch = 25.4;

constexpr int PrintMinDpi = 72;
constexpr int PrintMaxDpi = 1200;
// The dpi a size is taken at when none is given.
constexpr int PrintDefaultDpi = 300;
// The largest side in pixels: of the picture for PNG and JPEG, of the viewBox for SVG and of the page at the dpi
// for PDF.
constexpr int PrintMaxPixels = 9999;

// The composition's proportion, which the size lock keeps.
constexpr int PrintLockWidth = 800;
constexpr int PrintLockHeight = 443;

// Nearest integer, halves to the even one, as every computed size of the program. A value within a billionth of a
// half counts as the half, so that 0.127 mm at 100 dpi (exactly half a pixel, not so in binary) rounds as the
// half it is. Kept inside int.
int RoundHalfEven(double value);

// Pixels for a length: inches times dpi (25.4 mm to the inch), rounded by RoundHalfEven; a length in pixels is
// only rounded. 120 mm at 300 dpi is 1417 pixels (1417.32), 5 in at 300 dpi 1500.
int LengthToPixels(double length, TSizeUnit unit, int dpi);
// The length of a number of pixels at dpi, not rounded: 1417 pixels at 300 dpi are 119.97 mm.
double PixelsToLength(int pixels, TSizeUnit unit, int dpi);
// A length in another unit at dpi; only a result in pixels is rounded.
double ConvertLength(double length, TSizeUnit from, TSizeUnit to, int dpi);

// The step a size is kept to in each unit, and its decimals: 1 pixel, 0.1 mm, 0.01 in.
double UnitStep(TSizeUnit unit);
int UnitDecimals(TSizeUnit unit);
// Short names as the batch tool writes them: "px", "mm", "in".
QString UnitSuffix(TSizeUnit unit);

// The proportion lock in each unit: the other side of 800:443, rounded to the unit's step, halves to the even one.
// In pixels these are the export dialog's HeightForWidth and WidthForHeight: 1600 gives 886. 120 mm gives 66.4 mm
// (66.45 rounds to even), 5 in gives 2.77 in (2.76875).
double LockedHeight(double width, TSizeUnit unit);
double LockedWidth(double height, TSizeUnit unit);

// A requested output size: two lengths in one unit, at a dpi.
struct TPrintSize
{
    double width = PrintLockWidth;
    double height = PrintLockHeight;
    TSizeUnit unit = TSizeUnit::Pixels;
    int dpi = PrintDefaultDpi;

    int pixelWidth() const { return LengthToPixels(width, unit, dpi); }
    int pixelHeight() const { return LengthToPixels(height, unit, dpi); }
    // The physical size, exact for lengths in mm or inches (the page of a PDF, the width and height of an SVG).
    double widthIn(TSizeUnit target) const { return ConvertLength(width, unit, target, dpi); }
    double heightIn(TSizeUnit target) const { return ConvertLength(height, unit, target, dpi); }
};

// Whether a size can be exported, or why not. Every format takes the same sizes: each side more
// than 0, and from 1 to PrintMaxPixels pixels at the dpi; the dpi from PrintMinDpi to PrintMaxDpi.
Result<> PrintSizeError(const TPrintSize &size);

enum class TPrintBackground { Transparent, White, Black, Picture };

// Whether the background can go with the format, or why not (JPEG has no transparency).
Result<> PrintBackgroundError(TPrintBackground background, FileFormat format);

// "--size": "WxH" in whole pixels, or with a unit "WxHpx", "WxHmm", "WxHin" (decimals with a point; x and the unit
// in any letter case). The dpi of the result is PrintDefaultDpi; the value is only read, PrintSizeError judges it
// once the dpi is known, but a side of 0 or below is refused here already.
Result<TPrintSize> ParsePrintSize(const QString &text);
// "--dpi": a whole number from PrintMinDpi to PrintMaxDpi.
Result<int> ParseDpi(const QString &text);
// "--background": transparent, white, black or picture, any letter case.
Result<TPrintBackground> ParseBackground(const QString &text);
// "--wreath-color", "--paper-color" and "--text-color": a name the window's colour lists show, any letter case: the
// colour table's ("Navy", "btnface"; "Silver" is the table's) and the metals after it ("Gold", "Bronze"), or
// "#RRGGBB". The value is a colour value as the project file keeps them: 0x00BBGGRR, or a system colour. "None" is
// refused: it would hide what it colours. An unknown name is answered with the nearest names, if any, and the plain
// colours. what names the colour in messages ("wreath colour").
Result<TColor> ParseColorName(const QString &text, const QString &what);
Result<TColor> ParseWreathColor(const QString &text);
