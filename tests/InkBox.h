#pragma once

#include <QImage>
#include <QRect>

// Smallest rectangle holding every pixel that is at least half covered. Alpha is the same in straight and
// premultiplied ARGB, so either is read as it is; other formats are converted.
inline QRect inkBox(const QImage &image)
{
    const QImage argb
        = image.format() == QImage::Format_ARGB32_Premultiplied ? image : image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    int left = width, top = argb.height(), right = -1, bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        int first = 0;
        while (first < width && row[first] >> 24 < 128)
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (row[last] >> 24 < 128)
            --last;
        left = qMin(left, first);
        right = qMax(right, last);
        top = qMin(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
