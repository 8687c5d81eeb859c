#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <vector>

// How far the lightness ranges over the pixels deep inside the ink, from the tenth darkest in a hundred to the tenth
// lightest: those whose whole 3 x 3 neighbourhood differs from the paper by more than 96 in some channel, so that
// anti-aliased edges do not count (nor, by the percentiles, the few part-covered pixels between close strokes). A
// flat colour gives next to nothing (a JPEG's noise), a metal the distance between its light and dark bands.
inline int inkLightnessSpread(const QImage &image, const QColor &paper)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto isInk = [&rgb, &paper](int x, int y) {
        const QRgb c = rgb.pixel(x, y);
        return qMax(qMax(qAbs(qRed(c) - paper.red()), qAbs(qGreen(c) - paper.green())), qAbs(qBlue(c) - paper.blue()))
            > 96;
    };
    std::vector<int> lightness;
    for (int y = 1; y + 1 < rgb.height(); ++y) {
        for (int x = 1; x + 1 < rgb.width(); ++x) {
            bool deep = true;
            for (int dy = -1; dy <= 1 && deep; ++dy) {
                for (int dx = -1; dx <= 1 && deep; ++dx)
                    deep = isInk(x + dx, y + dy);
            }
            if (deep)
                lightness.push_back(QColor(rgb.pixel(x, y)).lightness());
        }
    }
    if (lightness.size() < 100)
        return 0;
    std::sort(lightness.begin(), lightness.end());
    return lightness[lightness.size() * 9 / 10] - lightness[lightness.size() / 10];
}
