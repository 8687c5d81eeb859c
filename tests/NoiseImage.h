#pragma once

#include <QImage>

#include <random>

// An RGB picture of seeded random bytes: no run or repeat for a writer to lean on.
inline QImage NoiseImage(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < 3 * width; ++x)
            line[x] = uchar(random());
    }
    return image;
}
