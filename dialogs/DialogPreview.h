#pragma once

class QImage;
class QPixmap;

// The picture over a checkerboard of 8-pixel cells, so that its transparent parts show as such in a dialog's preview.
QPixmap OverCheckerboard(const QImage &picture);
