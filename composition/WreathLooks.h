#pragma once

#include <QColor>
#include <QString>

// One wreath look the program offers: a row of WreathLooks. The window's style list shows the names in this order,
// a project stores a look by its index, the renderer draws it from its picture or from the vector drawing, and the
// artwork generator draws its picture. A new look is a row here, its picture (drawn by the generator into
// resources/) and that picture in the "wreaths" resources of CMakeLists.txt; test_composition checks every row.
struct WreathLook
{
    const char *name; // as the window's style list shows it
    int drawing; // the WreathArtwork drawing (1 slender, 2 full)
    bool whiteOnBlack; // the picture is the drawing's negative
    const char *picture; // the picture in the ":/wreath/" resources, drawn by the artwork generator

    QColor ink() const { return whiteOnBlack ? Qt::white : Qt::black; }
    QColor paper() const { return whiteOnBlack ? Qt::black : Qt::white; }
    QString displayName() const { return QString::fromLatin1(name); }
};

inline constexpr WreathLook WreathLooks[] = {
    {"Style 1 Black on White", 1, false, "wreath1.jpg"},
    {"Style 1 White on Black", 1, true, "wreath2.jpg"},
    {"Style 2 Black on White", 2, false, "wreath3.jpg"},
    {"Style 2 White on Black", 2, true, "wreath4.jpg"},
};
inline constexpr int WreathLookCount = int(sizeof(WreathLooks) / sizeof(WreathLooks[0]));

// The look of a wreath style, or nullptr for a style that names none (the canvas then shows no wreath).
inline const WreathLook *WreathLookOf(int style)
{
    return style >= 0 && style < WreathLookCount ? &WreathLooks[style] : nullptr;
}
