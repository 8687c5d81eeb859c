// Times drawing each wreath look at 800 x 443 with each of its feet (apart, crossed, bow), as the window does when the
// style list changes: the first drawing with a new painter (paths built, nothing kept) and later drawings with the
// same painter, flat and in shaded gold; each the best of REPEAT. --save DIR writes each look's first drawings to DIR
// as NN-flat.png and NN-gold.png;
// --against DIR compares them with such pictures of another build (largest and mean difference of a channel, and the
// pixels that differ by more than 64).
//   looks_bench [REPEAT] [--save DIR] [--against DIR]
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
#include <cstdlib>

namespace {

double drawMs(const WreathPainter &painter, const WreathInk &ink, QImage &image)
{
    QElapsedTimer clock;
    clock.start();
    image.fill(Qt::black);
    QPainter p(&image);
    painter.paint(p, ink, Qt::black);
    p.end();
    return clock.nsecsElapsed() / 1e6;
}

// A first drawing: the painter built, then drawing once.
double firstMs(const WreathDesign &design, const WreathInk &ink, QImage &image, double *build)
{
    QElapsedTimer clock;
    clock.start();
    const WreathPainter painter(design);
    *build = std::min(*build, clock.nsecsElapsed() / 1e6);
    drawMs(painter, ink, image);
    return clock.nsecsElapsed() / 1e6;
}

QString compare(const QImage &image, const QString &path)
{
    const QImage other = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (other.size() != image.size())
        return QStringLiteral("(no %1)").arg(path);
    int largest = 0;
    long long sum = 0;
    int far = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(other.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                std::abs(qBlue(a[x]) - qBlue(b[x]))});
            largest = std::max(largest, d);
            sum += d;
            far += d > 64;
        }
    }
    return QStringLiteral("%1 %2 %3")
        .arg(largest, 4)
        .arg(double(sum) / (image.width() * image.height()), 6, 'f', 3)
        .arg(far, 5);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int repeat = 10;
    QString saveTo;
    QString against;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--save") && i + 1 < args.size())
            saveTo = args[++i];
        else if (args[i] == QLatin1String("--against") && i + 1 < args.size())
            against = args[++i];
        else
            repeat = std::max(1, args[i].toInt());
    }
    if (!saveTo.isEmpty())
        QDir().mkpath(saveTo);
    QImage image(800, 443, QImage::Format_RGB32);
    double worst = 0.0;
    double worstLater = 0.0;
    std::printf("%-34s %8s %11s %11s %8s %8s", "look", "build ms", "first flat", "first gold", "flat ms", "gold ms");
    if (!against.isEmpty())
        std::printf("   flat: max  mean  >64   gold: max  mean  >64");
    std::printf("\n");
    const WreathInk flatInk {QBrush(Qt::white)};
    // Gold as the window draws it: every leaf shaded under the wreath's one light.
    const WreathInk goldInk = WreathMetalInk(WreathFinish::Gold, Qt::white, Qt::black);
    const char *const feet[] = {"", " crossed", " bow"};
    for (int look = 0; look < WreathLookCount * WreathFootCount; ++look) {
        const int i = look % WreathLookCount;
        const int foot = look / WreathLookCount;
        if (!WreathLooks[i].drawn())
            continue;
        const WreathDesign design = WreathLooks[i].design.footed(WreathFoot(foot));
        double build = 1e9;
        double firstFlat = 1e9;
        double firstGold = 1e9;
        QString flatDiff;
        QString goldDiff;
        const QString name = QStringLiteral("%1%2")
                                 .arg(i, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(feet[foot]).replace(QLatin1Char(' '), QLatin1Char('-')));
        for (int r = 0; r < repeat; ++r) {
            firstFlat = std::min(firstFlat, firstMs(design, flatInk, image, &build));
            if (r == 0 && !saveTo.isEmpty())
                image.save(QStringLiteral("%1/%2-flat.png").arg(saveTo, name));
            if (r == 0 && !against.isEmpty())
                flatDiff = compare(image, QStringLiteral("%1/%2-flat.png").arg(against, name));
            firstGold = std::min(firstGold, firstMs(design, goldInk, image, &build));
            if (r == 0 && !saveTo.isEmpty())
                image.save(QStringLiteral("%1/%2-gold.png").arg(saveTo, name));
            if (r == 0 && !against.isEmpty())
                goldDiff = compare(image, QStringLiteral("%1/%2-gold.png").arg(against, name));
        }
        const WreathPainter painter(design);
        double flat = 1e9;
        double gold = 1e9;
        for (int r = 0; r < repeat; ++r) {
            flat = std::min(flat, drawMs(painter, flatInk, image));
            gold = std::min(gold, drawMs(painter, goldInk, image));
        }
        worst = std::max({worst, firstFlat, firstGold});
        worstLater = std::max({worstLater, flat, gold});
        const QByteArray title = QByteArray(WreathLooks[i].name) + feet[foot];
        std::printf(
            "%-34s %8.2f %11.2f %11.2f %8.2f %8.2f", title.constData(), build, firstFlat, firstGold, flat, gold);
        if (!against.isEmpty())
            std::printf("   %s   %s", qPrintable(flatDiff), qPrintable(goldDiff));
        std::printf("\n");
    }
    std::printf("slowest first drawing: %.2f ms, slowest later drawing: %.2f ms (target: 5 ms)\n", worst, worstLater);
    return 0;
}
