// Times drawing each wreath look at 800 x 443, as the window does when the style list changes: the first drawing
// (paths built) and the best of several later ones (paths kept), flat and in gold.
//   looks_bench [REPEAT]
#include "composition/WreathFinish.h"
#include "composition/WreathLooks.h"
#include "composition/WreathPainter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

double drawMs(const WreathPainter &painter, const QBrush &ink, QImage &image)
{
    QElapsedTimer clock;
    clock.start();
    image.fill(Qt::black);
    QPainter p(&image);
    painter.paint(p, ink, Qt::black);
    p.end();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int repeat = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QImage image(800, 443, QImage::Format_RGB32);
    double worst = 0.0;
    std::printf("%-28s %10s %10s %10s\n", "look", "build ms", "flat ms", "gold ms");
    for (int i = 0; i < WreathLookCount; ++i) {
        if (!WreathLooks[i].drawn())
            continue;
        QElapsedTimer clock;
        clock.start();
        const WreathPainter painter(WreathLooks[i].design);
        const double build = clock.nsecsElapsed() / 1e6;
        double flat = 1e9;
        double gold = 1e9;
        for (int r = 0; r < repeat; ++r) {
            flat = std::min(flat, drawMs(painter, QBrush(Qt::white), image));
            gold = std::min(gold, drawMs(painter, WreathInkBrush(WreathFinish::Gold, Qt::white, Qt::black), image));
        }
        worst = std::max({worst, build + flat, build + gold});
        std::printf("%-28s %10.2f %10.2f %10.2f\n", WreathLooks[i].name, build, flat, gold);
    }
    std::printf("slowest first drawing: %.2f ms (target: 5 ms)\n", worst);
    return 0;
}
