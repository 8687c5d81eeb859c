#pragma once

#include <QImage>
#include <QRect>

// Smallest rectangle holding every pixel that is at least half covered.
inline QRect inkBox(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) >= 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}
