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

    // The list's names and their ordering rules (composition/FontNames.h).
    static QStringList ScreenFontNames();
    static QStringList SortFontNames(const QStringList &families, const QLocale &locale = QLocale::system());

    // The first item equal to the whole name, case ignored, or -1.
    int IndexOfFont(const QString &name) const;
    // The names the list offers, in order.
    QStringList FontNames() const;

protected:
    // Refills the list from the installed fonts and selects the first name; runs once at construction.
    void CreateWnd();
};
