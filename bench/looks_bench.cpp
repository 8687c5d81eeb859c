// Times drawing each wreath look at 800 x 443 with each of its feet (apart, crossed, bow), flat and in shaded gold:
//   fresh   the look's first drawing in a process that has drawn nothing yet (a child process for each look and ink,
//           the best of up to three): the painter built, Qt's raster engine, gradient tables and the memory of the
//           masks all met for the first time, as when the program first shows a look;
//   first   the first drawing with a new painter in a process that has drawn other looks (best of REPEAT), as when the
//           window's style list changes;
//   later   later drawings with the same painter (best of REPEAT).
// --no-fresh leaves the child processes out. --save DIR writes each look's first drawings to DIR as NN-flat.png and
// NN-gold.png; --against DIR compares them with such pictures of another build (largest and mean difference of a
// channel, and the pixels that differ by more than 64).
//   looks_bench [REPEAT] [--no-fresh] [--save DIR] [--against DIR]
#include "composition/WreathFinish.h"
#include "composition/WreathLooks.h"
#include "composition/WreathPainter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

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

const WreathInk &inkOf(bool gold)
{
    static const WreathInk flat {QBrush(Qt::white)};
    // Gold as the window draws it: every leaf shaded under the wreath's one light.
    static const WreathInk metal = WreathMetalInk(WreathFinish::Gold, Qt::white, Qt::black);
    return gold ? metal : flat;
}

// In a child process: the look's painter built and its first drawing, on a picture the size of the window's, made
// (and its memory touched) beforehand as the window's is.
int freshChild(int look, int foot, bool gold)
{
    QImage image(800, 443, QImage::Format_RGB32);
    image.fill(Qt::black);
    double build = 1e9;
    const double ms = firstMs(WreathLooks[look].design.footed(WreathFoot(foot)), inkOf(gold), image, &build);
    std::printf("%.3f\n", ms);
    return 0;
}

// The best of up to three child processes' first drawings, or a negative number when a child failed.
double freshMs(const QString &program, int look, int foot, bool gold, int repeat)
{
    double best = 1e9;
    for (int r = 0; r < std::min(repeat, 3); ++r) {
        QProcess child;
        child.start(program,
            {QStringLiteral("--child"), QString::number(look), QString::number(foot), QString::number(int(gold))});
        if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return -1.0;
        bool ok = false;
        const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok)
            return -1.0;
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--child"))
        return freshChild(args[1].toInt(), args[2].toInt(), args[3] == QLatin1String("1"));
    int repeat = 10;
    bool fresh = true;
    QString saveTo;
    QString against;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--no-fresh"))
            fresh = false;
        else if (args[i] == QLatin1String("--save") && i + 1 < args.size())
            saveTo = args[++i];
        else if (args[i] == QLatin1String("--against") && i + 1 < args.size())
            against = args[++i];
        else
            repeat = std::max(1, args[i].toInt());
    }
    if (!saveTo.isEmpty())
        QDir().mkpath(saveTo);
    QImage image(800, 443, QImage::Format_RGB32);
    double worstFresh = 0.0;
    double worst = 0.0;
    double worstLater = 0.0;
    std::printf("%-34s %8s", "look", "build ms");
    if (fresh)
        std::printf(" %11s %11s", "fresh flat", "fresh gold");
    std::printf(" %11s %11s %11s %11s", "first flat", "first gold", "later flat", "later gold");
    if (!against.isEmpty())
        std::printf("   flat: max  mean  >64   gold: max  mean  >64");
    std::printf("\n");
    const char *const feet[] = {"", " crossed", " bow"};
    for (int look = 0; look < WreathLookCount * WreathFootCount; ++look) {
        const int i = look % WreathLookCount;
        const int foot = look / WreathLookCount;
        if (!WreathLooks[i].drawn())
            continue;
        const WreathDesign design = WreathLooks[i].design.footed(WreathFoot(foot));
        const QByteArray title = QByteArray(WreathLooks[i].name) + feet[foot];
        std::printf("%-34s", title.constData());
        std::fflush(stdout);
        double freshFlat = 0.0;
        double freshGold = 0.0;
        if (fresh) {
            freshFlat = freshMs(app.applicationFilePath(), i, foot, false, repeat);
            freshGold = freshMs(app.applicationFilePath(), i, foot, true, repeat);
            if (freshFlat < 0.0 || freshGold < 0.0) {
                std::printf("\nthe child process failed\n");
                return 1;
            }
        }
        double build = 1e9;
        double firstFlat = 1e9;
        double firstGold = 1e9;
        QString flatDiff;
        QString goldDiff;
        const QString name = QStringLiteral("%1%2")
                                 .arg(i, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(feet[foot]).replace(QLatin1Char(' '), QLatin1Char('-')));
        for (int r = 0; r < repeat; ++r) {
            firstFlat = std::min(firstFlat, firstMs(design, inkOf(false), image, &build));
            if (r == 0 && !saveTo.isEmpty())
                image.save(QStringLiteral("%1/%2-flat.png").arg(saveTo, name));
            if (r == 0 && !against.isEmpty())
                flatDiff = compare(image, QStringLiteral("%1/%2-flat.png").arg(against, name));
            firstGold = std::min(firstGold, firstMs(design, inkOf(true), image, &build));
            if (r == 0 && !saveTo.isEmpty())
                image.save(QStringLiteral("%1/%2-gold.png").arg(saveTo, name));
            if (r == 0 && !against.isEmpty())
                goldDiff = compare(image, QStringLiteral("%1/%2-gold.png").arg(against, name));
        }
        const WreathPainter painter(design);
        double flat = 1e9;
        double gold = 1e9;
        for (int r = 0; r < repeat; ++r) {
            flat = std::min(flat, drawMs(painter, inkOf(false), image));
            gold = std::min(gold, drawMs(painter, inkOf(true), image));
        }
        worstFresh = std::max({worstFresh, freshFlat, freshGold});
        worst = std::max({worst, firstFlat, firstGold});
        worstLater = std::max({worstLater, flat, gold});
        std::printf(" %8.2f", build);
        if (fresh)
            std::printf(" %11.2f %11.2f", freshFlat, freshGold);
        std::printf(" %11.2f %11.2f %11.2f %11.2f", firstFlat, firstGold, flat, gold);
        if (!against.isEmpty())
            std::printf("   %s   %s", qPrintable(flatDiff), qPrintable(goldDiff));
        std::printf("\n");
    }
    std::printf("slowest drawing (target: 5 ms): ");
    if (fresh)
        std::printf("fresh %.2f ms, ", worstFresh);
    std::printf("first %.2f ms, later %.2f ms\n", worst, worstLater);
    return 0;
}
