/*
 * Fills a combo box that takes no typing with the screen font names and looks names up in it; the
 * static members only forward to the free functions of the same names.
 */
#include "controls/FontComboBox.h"

#include "composition/FontNames.h"

TFontComboBox::TFontComboBox(QWidget *parent)
    : TComboBox(parent)
{
    setEditable(false);
    CreateWnd();
}

void TFontComboBox::CreateWnd()
{
    clear();
    addItems(ScreenFontNames());
    setCurrentIndex(0);
}

QStringList TFontComboBox::ScreenFontNames()
{
    // The leading :: calls the free function; without it this static member would call itself.
    return ::ScreenFontNames();
}

QStringList TFontComboBox::SortFontNames(const QStringList &families, const QLocale &locale)
{
    return ::SortFontNames(families, locale);
}

QStringList TFontComboBox::FontNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names.append(itemText(i));
    return names;
}

int TFontComboBox::IndexOfFont(const QString &name) const
{
    for (int i = 0; i < count(); ++i) {
        // Case is ignored, so "arial" finds "Arial"; of two names differing only in case, the
        // earlier index is returned.
        if (itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
