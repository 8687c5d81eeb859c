#pragma once

#include "controls/ComboBox.h"
#include "model/ColorTable.h"
#include "model/CorvantaType.h"

class QPainter;

// A drop-down list of the colour table: each item is a row's value as signed decimal text, drawn as a swatch
// followed by the colour's name. Item i stands for ColorTable row i while the list is as CreateWnd built it.
// A picker that offers any colour (OfferAnyColor) lists after the table the metals "Gold", "Silver" and "Bronze", then
// "Custom...", which asks for a colour through the colour chooser (ChooseColor, controls/Choosers.h). A colour
// outside that list gets an entry of its own, "#RRGGBB", just before "Custom...".
class TColorComboBox : public TComboBox
{
    Q_OBJECT

public:
    static constexpr int ItemHeight = 16;
    static constexpr int PickerWidth = 175;

    explicit TColorComboBox(QWidget *parent = nullptr);

    // Adds the metals, "Custom..." and own entries after the table's 42 entries, which keep their indices, and
    // selects "Black".
    void OfferAnyColor();
    // The index of "Custom...", or -1 for a picker that offers only the table.
    int CustomIndex() const;
    // The entry a colour outside the list was given (ShowColor or the chooser), or -1 while there is none.
    int OwnColorIndex() const;

    // The colour an item stands for: its text as a signed integer, 0 for text that is not one.
    TColor ItemColor(int index) const;
    // The first item whose colour equals the value, or -1.
    int IndexOfColor(TColor color) const;

    // Paints item `index` into `rect` of the painter's device, in both the open list and the closed field.
    void DrawItem(QPainter &painter, int index, const QRect &rect, bool selected) const;

    // Selects the colour's item and remembers the colour, so that the picker can still name it. A colour outside the
    // list selects nothing, or in a picker that offers any colour its own entry.
    void ShowColor(TColor color);
    // The name of the colour the picker stands for, as assistive technology reads it: the table's name ("Maroon"),
    // "#RRGGBB" for a colour outside the table given to ShowColor, or empty.
    QString ColorName() const;
    // A colour as a person reads it: the table's name, or "#RRGGBB".
    static QString NameOfColor(TColor color);

protected:
    // Fills the list with the table and selects "Black"; runs once at construction.
    void CreateWnd();
    void paintEvent(QPaintEvent *event) override;
    // "Custom..." runs the colour chooser: the chosen colour is selected, a cancelled chooser leaves the colour.
    bool PickEntry(int index, int previousIndex) override;

private:
    bool m_anyColor = false;
    TColor m_shownColor = 0;
    bool m_hasShownColor = false;
};
