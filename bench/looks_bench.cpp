// Times drawing each wreath look at 800 x 443, as the window does when the style list changes: the first drawing
// (paths built) and the best of several later ones (paths kept), flat and in gold. With --save, each look's first
// drawings are written to DIR as NN-flat.png and NN-gold.png, so that the pictures of two builds can be compared.
//   looks_bench [REPEAT] [--save DIR]
#include "composition/WreathFinish.h"
#include "composition/WreathLooks.h"
#include "composition/WreathPainter.h"

#include <QDir>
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
    int repeat = 10;
    QString saveTo;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--save") && i + 1 < args.size())
            saveTo = args[++i];
        else
            repeat = std::max(1, args[i].toInt());
    }
    if (!saveTo.isEmpty())
        QDir().mkpath(saveTo);
    QImage image(800, 443, QImage::Format_RGB32);
    double worst = 0.0;
    std::printf(
        "%-28s %10s %10s %10s %10s %10s\n", "look", "build ms", "first flat", "first gold", "flat ms", "gold ms");
    for (int i = 0; i < WreathLookCount; ++i) {
        if (!WreathLooks[i].drawn())
            continue;
        const QBrush flatInk(Qt::white);
        const QBrush goldInk = WreathInkBrush(WreathFinish::Gold, Qt::white, Qt::black);
        QElapsedTimer clock;
        clock.start();
        const WreathPainter painter(WreathLooks[i].design);
        const double build = clock.nsecsElapsed() / 1e6;
        const double firstFlat = drawMs(painter, flatInk, image);
        if (!saveTo.isEmpty())
            image.save(QStringLiteral("%1/%2-flat.png").arg(saveTo).arg(i, 2, 10, QLatin1Char('0')));
        // The gold drawing first met by a painter of its own, as when the window opens on a gold look.
        const WreathPainter goldPainter(WreathLooks[i].design);
        const double firstGold = drawMs(goldPainter, goldInk, image);
        if (!saveTo.isEmpty())
            image.save(QStringLiteral("%1/%2-gold.png").arg(saveTo).arg(i, 2, 10, QLatin1Char('0')));
        double flat = 1e9;
        double gold = 1e9;
        for (int r = 0; r < repeat; ++r) {
            flat = std::min(flat, drawMs(painter, flatInk, image));
            gold = std::min(gold, drawMs(painter, goldInk, image));
        }
        worst = std::max({worst, build + firstFlat, build + firstGold});
        std::printf(
            "%-28s %10.2f %10.2f %10.2f %10.2f %10.2f\n", WreathLooks[i].name, build, firstFlat, firstGold, flat, gold);
    }
    std::printf("slowest first drawing (build and first paint): %.2f ms (target: 5 ms)\n", worst);
    return 0;
}
