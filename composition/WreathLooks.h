#pragma once

#include "composition/WreathDesign.h"

#include <QColor>
#include <QString>

// One wreath look the program offers: a row of WreathLooks. The window's style list shows the names in this order,
// a project stores a look by its index, the renderer draws it from its picture or from the vector drawing, and the
// artwork generator draws its picture. The four classic looks have pictures (drawn by the generator into
// resources/ and listed in the "wreaths" resources of CMakeLists.txt); the looks after them have none and are drawn
// from their design by WreathPainter, in any colour. test_composition checks every row.
struct WreathLook
{
    const char *name; // as the window's style list shows it
    int drawing; // the WreathArtwork drawing (1 slender, 2 full)
    bool whiteOnBlack; // the picture is the drawing's negative
    const char *picture; // the picture in the ":/wreath/" resources, drawn by the artwork generator, or nullptr
    WreathDesign design = {}; // what a look without a picture is drawn from

    bool drawn() const { return picture == nullptr; }

    QColor ink() const { return whiteOnBlack ? Qt::white : Qt::black; }
    QColor paper() const { return whiteOnBlack ? Qt::black : Qt::white; }
    QString displayName() const { return QString::fromLatin1(name); }
};

inline constexpr WreathLook WreathLooks[] = {
    {"Style 1 Black on White", 1, false, "wreath1.jpg"},
    {"Style 1 White on Black", 1, true, "wreath2.jpg"},
    {"Style 2 Black on White", 2, false, "wreath3.jpg"},
    {"Style 2 White on Black", 2, true, "wreath4.jpg"},
    // The drawn looks, black on white unless the composition gives other colours.
    {"Laurel", 0, false, nullptr, WreathDesign(LeafShape::Laurel).engraved().lifted(-2)},
    {"Laurel with Berries", 0, false, nullptr,
        WreathDesign(LeafShape::Laurel)
            .arranged(LeafArrangement::Alternating)
            .fruit(WreathFruit::Berries, 2)
            .engraved()
            .lifted(-2)},
    {"Double Laurel", 0, false, nullptr, WreathDesign(LeafShape::Laurel).leaves(13).twoRows()},
    {"Slender Laurel", 0, false, nullptr,
        WreathDesign(LeafShape::Laurel)
            .leaves(15)
            .size(58, 0.21, 0.45)
            .lean(24)
            .bend(0.14)
            .arranged(LeafArrangement::Alternating)
            .lifted(-1)},
    {"Staggered Laurel", 0, false, nullptr,
        WreathDesign(LeafShape::Laurel).leaves(18).size(54, 0.30, 0.42).arranged(LeafArrangement::Staggered).lifted(1)},
    {"Curled Laurel", 0, false, nullptr,
        WreathDesign(LeafShape::Laurel).leaves(15).arc(0.85, 140).curl(0.6).lifted(17)},
    {"Laurel with Ribbon", 0, false, nullptr,
        WreathDesign(LeafShape::Laurel).leaves(13).tie(WreathTie::Ribbon).engraved().lifted(10)},
    {"Olive", 0, false, nullptr,
        WreathDesign(LeafShape::Olive)
            .leaves(16)
            .size(56, 0.2, 0.5)
            .lean(30)
            .arranged(LeafArrangement::Alternating)
            .lifted(-1)},
    {"Olive with Berries", 0, false, nullptr,
        WreathDesign(LeafShape::Olive)
            .leaves(12)
            .size(62, 0.22, 0.5)
            .lean(40)
            .fruit(WreathFruit::Berries, 2)
            .engraved()
            .lifted(-3)},
    {"Olive Branch with Olives", 0, false, nullptr,
        WreathDesign(LeafShape::Olive)
            .leaves(15)
            .size(58, 0.21, 0.5)
            .lean(34)
            .fruit(WreathFruit::Olives, 3)
            .lifted(-2)},
    {"Fine Olive", 0, false, nullptr,
        WreathDesign(LeafShape::Olive).leaves(19).size(40, 0.2, 0.5).lean(26).bend(0.12).lifted(1)},
    {"Tied Olive", 0, false, nullptr,
        WreathDesign(LeafShape::Olive).leaves(15).size(54, 0.22, 0.5).lean(32).tie(WreathTie::Band)},
    {"Oak", 0, false, nullptr,
        WreathDesign(LeafShape::Oak)
            .leaves(10)
            .size(52, 0.46, 0.5)
            .lean(40)
            .arranged(LeafArrangement::Alternating)
            .engraved()
            .lifted(2)},
    {"Oak with Acorns", 0, false, nullptr,
        WreathDesign(LeafShape::Oak)
            .leaves(9)
            .size(56, 0.44, 0.5)
            .lean(48)
            .stem(4.2, 1.4)
            .fruit(WreathFruit::Acorns, 2)
            .engraved()
            .lifted(5)},
    {"Bay", 0, false, nullptr,
        WreathDesign(LeafShape::Bay).leaves(12).size(50, 0.40, 0.45).lean(38).engraved().lifted(1)},
    {"Double Bay", 0, false, nullptr,
        WreathDesign(LeafShape::Bay).leaves(11).size(48, 0.40, 0.45).twoRows().engraved().lifted(2)},
    {"Bay with Ribbon", 0, false, nullptr,
        WreathDesign(LeafShape::Bay)
            .leaves(12)
            .size(48, 0.40, 0.45)
            .tie(WreathTie::Ribbon)
            .fruit(WreathFruit::Berries, 3)
            .engraved()
            .lifted(11)},
    {"Myrtle", 0, false, nullptr, WreathDesign(LeafShape::Myrtle).leaves(21).size(30, 0.5, 0.55).lean(42).lifted(5)},
    {"Myrtle with Berries", 0, false, nullptr,
        WreathDesign(LeafShape::Myrtle)
            .leaves(16)
            .size(36, 0.5, 0.55)
            .lean(50)
            .arranged(LeafArrangement::Alternating)
            .fruit(WreathFruit::Berries, 2)
            .lifted(9)},
    {"Ivy", 0, false, nullptr,
        WreathDesign(LeafShape::Ivy)
            .leaves(10)
            .size(40, 0.9, 0.5)
            .lean(52)
            .arranged(LeafArrangement::Alternating)
            .engraved()
            .lifted(8)},
    {"Palm Frond", 0, false, nullptr,
        WreathDesign(LeafShape::Frond)
            .leaves(22)
            .size(66, 0.085, 0.4)
            .lean(44)
            .stem(4.2, 1.0)
            .bend(-0.1)
            .plain()
            .lifted(4)},
    {"Fern", 0, false, nullptr,
        WreathDesign(LeafShape::Pinna)
            .leaves(24)
            .size(40, 0.3, 0.35)
            .lean(62)
            .arranged(LeafArrangement::Alternating)
            .arc(0.95, 146)
            .curl(0.55)
            .bend(0.05)
            .plain()
            .lifted(24)},
    {"Wheat", 0, false, nullptr,
        WreathDesign(LeafShape::Grain).leaves(18).size(22, 0.46, 0.65).lean(24).stem(2.4, 1.0).bend(0.0).lifted(2)},
    {"Wheat with Ribbon", 0, false, nullptr,
        WreathDesign(LeafShape::Grain)
            .leaves(18)
            .size(22, 0.46, 0.65)
            .lean(24)
            .stem(2.4, 1.0)
            .bend(0.0)
            .tie(WreathTie::Ribbon)
            .lifted(4)},
    {"Feather", 0, false, nullptr,
        WreathDesign(LeafShape::Feather)
            .leaves(15)
            .size(68, 0.3, 0.45)
            .lean(30)
            .arranged(LeafArrangement::Single)
            .lifted(-5)},
    {"Double Feather", 0, false, nullptr,
        WreathDesign(LeafShape::Feather)
            .leaves(14)
            .size(64, 0.3, 0.45)
            .lean(30)
            .arranged(LeafArrangement::Single)
            .twoRows()
            .lifted(-1)},
    {"Open Laurel", 0, false, nullptr, WreathDesign(LeafShape::Laurel).leaves(13).arc(0.8, 140).engraved().lifted(6)},
    {"Victory Laurel", 0, false, nullptr,
        WreathDesign(LeafShape::Laurel)
            .leaves(14)
            .size(58, 0.32, 0.42)
            .twoRows()
            .fruit(WreathFruit::Berries, 3)
            .tie(WreathTie::Ribbon)
            .engraved()
            .lifted(10)},
};
inline constexpr int WreathLookCount = int(sizeof(WreathLooks) / sizeof(WreathLooks[0]));

// The look of a wreath style, or nullptr for a style that names none (the canvas then shows no wreath).
inline const WreathLook *WreathLookOf(int style)
{
    return style >= 0 && style < WreathLookCount ? &WreathLooks[style] : nullptr;
}
