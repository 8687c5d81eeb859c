#pragma once

#include "export/PrintSize.h"

#include <QString>

// What a press needs beyond the picture: the PDF's colour model, a foil plate, and bleed around the trimmed size.

enum class TPrintColor { Rgb, Cmyk };
// The elements that go on the foil plate.
enum class TFoil { None, Wreath, Text, All };

// The largest bleed on each side.
constexpr double PrintMaxBleedMillimetres = 20.0;

// "--color": rgb or cmyk, any letter case.
Result<TPrintColor> ParsePrintColor(const QString &text);
// "--foil": wreath, text or all, any letter case.
Result<TFoil> ParseFoil(const QString &text);
// The widest trap: how far the ink around a foil may spread under its edge.
constexpr double PrintMaxTrapPoints = 2.0;

// "--trap": a length with its unit, "0.25pt", "0.1mm" or "0.004in" (or 0 alone), up to 2 pt; the result in points.
Result<double> ParseTrap(const QString &text);
// "--foil-name": the foil plate's spot colour name, 1 to 60 printable characters, none of the process inks' names nor
// All or None (a separation by those names means something else to a press).
Result<QString> ParseFoilName(const QString &text);
// The range of the foil's thinnest line a finisher may ask for, in millimetres.
constexpr double PrintMinFoilLineLow = 0.05;
constexpr double PrintMinFoilLineHigh = 2.0;
// "--min-foil-line": millimetres, "0.5" or "0.5mm", from PrintMinFoilLineLow to PrintMinFoilLineHigh.
Result<double> ParseMinFoilLine(const QString &text);
// "--bleed": a length with its unit, "3mm", "0.125in" or "35px" (decimals with a point), 0 up to 20 mm; the result
// in millimetres, pixels taken at dpi.
Result<double> ParseBleed(const QString &text, int dpi);
