#pragma once

#include <QFont>
#include <QRect>
#include <QString>

// The windows are laid out in pixels for "MS Sans Serif", which Linux desktops lack. This gives the substitute
// (Liberation Sans, metric-compatible with Arial, else the default sans serif) for a layout character height.
QFont WindowFont(int characterHeight, bool bold = false);

// The font, made a pixel smaller at a time, until text laid out in room as a word-wrapping label lays it out stays on
// one line within it: a substitute may be wider than the font the layout was drawn for. Never below 6 pixels.
QFont OneLineFont(QFont font, const QString &text, const QRect &room, Qt::Alignment alignment);
