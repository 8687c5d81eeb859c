#pragma once

#include <QBrush>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTransform>

// How the wreath's ink is laid down: one flat colour, or a metal drawn as a linear gradient of light and dark bands
// (a real gradient in vector files, not a picture).
// A project stores the finish by its number: new metals only ever come at the end.
enum class WreathFinish { Flat, Gold, Silver, Bronze, RoseGold, Champagne, Platinum, Copper };

inline constexpr int WreathFinishCount = 8;

// The names the batch tool and the gallery use: "flat", "gold", "silver", "bronze", "rose-gold", "champagne",
// "platinum", "copper".
QString WreathFinishName(WreathFinish finish);
// Every name, in order, as a list for a message: "flat, gold, ... or copper".
QString WreathFinishNameList();
// What the user reads: "Flat", "Gold", "Silver", "Bronze", "Rose Gold", "Champagne", "Platinum", "Copper".
QString WreathFinishTitle(WreathFinish finish);
// The finish of a name (any letter case), false for none.
bool WreathFinishFromName(const QString &name, WreathFinish *finish);

// The brushes a wreath is filled with, in the 800 x 443 coordinates of the pictures. A metal is lit from the upper
// left over the whole wreath: the body runs from light at the top left to darker at the lower right with a few
// reflections, and each leaf's side turned from the light takes the shade brush, a highlight along its lit edge the
// gleam brush (the same gradient, darker and lighter). A flat colour gives the same brush three times, unshaded.
// On light paper a metal keeps the lower part of its scale, so that its highlights still stand out from the paper.
struct WreathInk
{
    QBrush body;
    QBrush shade; // the body's gradient mixed towards shadowColor by shadeAmount at every stop
    QBrush gleam; // and towards gleamColor by gleamAmount
    bool shaded = false;
    QColor shadowColor;
    double shadeAmount = 0.0;
    QColor gleamColor;
    double gleamAmount = 0.0;

    WreathInk() = default;
    explicit WreathInk(const QBrush &flat)
        : body(flat)
        , shade(flat)
        , gleam(flat)
    {
    }
    // The same ink with every brush's gradient moved by the transformation.
    WreathInk transformed(const QTransform &transform) const;
};

WreathInk WreathMetalInk(WreathFinish finish, const QColor &flat, const QColor &paper);

// The body brush alone: the flat colour, or the metal's gradient.
QBrush WreathInkBrush(WreathFinish finish, const QColor &flat, const QColor &paper);

// The brush a line of text is filled with: the flat colour, or the metal's bands running down the glyphs from the top
// of the capitals (top) to the baseline (bottom), in the painter's coordinates. Every line gets the same bands over its
// own letters, so that the lines read as one piece of metal; light paper darkens the metal as it does the wreath's.
QBrush TextInkBrush(WreathFinish finish, const QColor &flat, const QColor &paper, qreal top, qreal bottom);
