/*
 * Returns the picture drawn over a same-size checkerboard of 8-pixel white and light-grey cells,
 * so transparent areas show the pattern. Cell colour alternates with the parity of (x + y) / 8.
 */
#include "dialogs/DialogPreview.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

QPixmap OverCheckerboard(const QImage &picture)
{
    QImage board(picture.size(), QImage::Format_RGB32);
    QPainter painter(&board);
    constexpr int cell = 8;
    for (int y = 0; y < board.height(); y += cell) {
        for (int x = 0; x < board.width(); x += cell)
            painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(204, 204, 204) : QColor(255, 255, 255));
    }
    painter.drawImage(0, 0, picture);
    painter.end();
    return QPixmap::fromImage(board);
}
