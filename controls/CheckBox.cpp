/*
 * Relays every toggled change, from the user or SetChecked, as Click.
 */
#include "controls/CheckBox.h"

TCheckBox::TCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { Q_EMIT Click(); });
}
