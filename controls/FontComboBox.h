#pragma once

#include "controls/ComboBox.h"

#include <QLocale>
#include <QStringList>

// A drop-down list (no typing) of the installed font families.
class TFontComboBox : public TComboBox
{
    Q_OBJECT

public:
    explicit TFontComboBox(QWidget *parent = nullptr);

    // "Default" and every installed family once, sorted without regard to case in the user's collation.
    static QStringList ScreenFontNames();
    // The ordering rules of ScreenFontNames applied to a given family list: adds "Default", lists a family that
    // several foundries supply ("Name [foundry]") once under its plain name, sorts case-insensitively with the
    // locale's collation and drops a name equal (case ignored) to the one just before it.
    static QStringList SortFontNames(const QStringList &families, const QLocale &locale = QLocale::system());

    // The first item equal to the whole name, case ignored, or -1.
    int IndexOfFont(const QString &name) const;

protected:
    // Refills the list from the installed fonts and selects the first name; runs once at construction.
    void CreateWnd();
};
