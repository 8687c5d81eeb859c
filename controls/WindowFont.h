#pragma once

#include <QFont>

// The windows are laid out in pixels for "MS Sans Serif", which Linux desktops lack. This gives the substitute
// (Liberation Sans, metric-compatible with Arial, else the default sans serif) for a layout character height.
QFont WindowFont(int characterHeight, bool bold = false);
