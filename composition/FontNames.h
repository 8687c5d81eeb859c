#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The font names the program offers: "Default" and every installed family once, sorted without regard to case in
// the user's collation. Both font pickers list exactly these, and a project's fonts are checked against them.
QStringList ScreenFontNames();

// The ordering rules of ScreenFontNames applied to a given family list: adds "Default", lists a family that several
// foundries supply ("Name [foundry]") once under its plain name, sorts case-insensitively with the locale's
// collation and drops a name equal (case ignored) to the one just before it.
QStringList SortFontNames(const QStringList &families, const QLocale &locale = QLocale::system());

// The first name equal to the whole of name, case ignored, or -1.
int IndexOfFontName(const QStringList &names, const QString &name);

// Whether a family writes Latin text: not a symbol or dingbat font, whose letters are pictures.
bool WritesText(const QString &family);

// The offered name that stands in for a family that is not installed: the family the system's font matching
// (fontconfig) gives for it, else the system's general font, else the first offered family that writes Latin text;
// never a symbol font. The first offered name when none of these is offered.
QString FallbackFontName(const QString &missing, const QStringList &offered);

// What the user is told when a font is not installed and another stands in for it.
QString FontFallbackMessage(const QString &missing, const QString &replacement);
