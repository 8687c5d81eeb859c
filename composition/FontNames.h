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

// What the user is told when a font is not installed and another stands in for it.
QString FontFallbackMessage(const QString &missing, const QString &replacement);
