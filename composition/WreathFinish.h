#pragma once

#include <QBrush>
#include <QColor>
#include <QString>
#include <QStringList>

// How the wreath's ink is laid down: one flat colour, or a metal drawn as a linear gradient of light and dark bands
// (a real gradient in vector files, not a picture).
enum class WreathFinish { Flat, Gold, Silver, Bronze, RoseGold };

inline constexpr int WreathFinishCount = 5;

// The names the batch tool and the gallery use: "flat", "gold", "silver", "bronze", "rose-gold".
QString WreathFinishName(WreathFinish finish);
// What the user reads: "Flat", "Gold", "Silver", "Bronze", "Rose Gold".
QString WreathFinishTitle(WreathFinish finish);
// The finish of a name (any letter case), false for none.
bool WreathFinishFromName(const QString &name, WreathFinish *finish);

// The brush the wreath is filled with in the 800 x 443 coordinates of the pictures: the flat colour, or the metal's
// gradient running across each branch from its top outer corner, so that the mirrored branch shows the same light.
// On light paper the metal takes the darker half of its scale, so that its highlights still stand out from the paper.
QBrush WreathInkBrush(WreathFinish finish, const QColor &flat, const QColor &paper);

// The brush a line of text is filled with: the flat colour, or the metal's bands running down the glyphs from the top
// of the capitals (top) to the baseline (bottom), in the painter's coordinates. Every line gets the same bands over its
// own letters, so that the lines read as one piece of metal; light paper darkens the metal as it does the wreath's.
QBrush TextInkBrush(WreathFinish finish, const QColor &flat, const QColor &paper, qreal top, qreal bottom);
