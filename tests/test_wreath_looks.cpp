// The wreath looks: every look leaves the middle free as the classic pictures do, is centred from top to bottom and
// mirror-symmetric, and differs from every other look; the classic looks keep their pictures; the wreath colours and
// finish round-trip through the project file, which keeps its bytes when they are not set.
#include "composition/CompositionRenderer.h"
#include "composition/EditorDocument.h"
#include "composition/WreathFinish.h"
#include "composition/WreathLooks.h"
#include "composition/WreathPainter.h"
#include "model/CorvantaImageUnit.h"

#include <QPainter>
#include <QTest>
#include <QTransform>

#include <cmath>
#include <vector>

namespace {

// The look black on white as the window draws it, as a mask of inked pixels.
std::vector<quint8> inkMask(int style)
{
    Composition composition;
    composition.wreathStyle = style;
    composition.wreathColor = Qt::black;
    composition.paperColor = Qt::white;
    const QImage image = WreathImage(composition);
    std::vector<quint8> mask(size_t(CompositionWidth) * CompositionHeight);
    for (int y = 0; y < CompositionHeight; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < CompositionWidth; ++x)
            mask[size_t(y) * CompositionWidth + size_t(x)] = qGray(row[x]) < 128;
    }
    return mask;
}

// A mask packed 64 pixels to a word, for comparing many pairs of looks.
std::vector<quint64> packed(const std::vector<quint8> &mask)
{
    std::vector<quint64> words((mask.size() + 63) / 64);
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i])
            words[i / 64] |= quint64(1) << (i % 64);
    }
    return words;
}

bool inked(const std::vector<quint8> &mask, int x, int y)
{
    return mask[size_t(y) * CompositionWidth + size_t(x)];
}

// Of each row, the innermost inked column of the left half (-1 for none).
std::vector<int> innerEdge(const std::vector<quint8> &mask)
{
    std::vector<int> edge(CompositionHeight, -1);
    for (int y = 0; y < CompositionHeight; ++y) {
        for (int x = 0; x < CompositionWidth / 2; ++x) {
            if (inked(mask, x, y))
                edge[size_t(y)] = x;
        }
    }
    return edge;
}

} // namespace

class WreathLooksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyLook_data()
    {
        QTest::addColumn<int>("style");
        for (int style = 0; style < WreathLookCount; ++style)
            QTest::newRow(WreathLooks[style].name) << style;
    }

    // The middle the classic pictures keep free holds no ink of any look, and each look is its own mirror image.
    void everyLook()
    {
        QFETCH(int, style);
        // The free middle: the columns right of the classic branches' innermost ink, and their mirror.
        static const int classicEdge = [] {
            int edge = -1;
            for (int classic = 0; classic < WreathLookCount; ++classic) {
                if (!WreathLooks[classic].drawn()) {
                    for (int x : innerEdge(inkMask(classic)))
                        edge = qMax(edge, x);
                }
            }
            return edge;
        }();
        QVERIFY(classicEdge > 100 && classicEdge < 250);

        const std::vector<quint8> mask = inkMask(style);
        int inkedPixels = 0;
        int asymmetric = 0;
        for (int y = 0; y < CompositionHeight; ++y) {
            for (int x = 0; x < CompositionWidth; ++x) {
                const bool ink = inked(mask, x, y);
                inkedPixels += ink;
                asymmetric += ink != inked(mask, CompositionWidth - 1 - x, y);
                if (ink && x > classicEdge && x < CompositionWidth - 1 - classicEdge)
                    QFAIL(qPrintable(QStringLiteral("ink at %1, %2 in the free middle").arg(x).arg(y)));
            }
        }
        // A wreath, not a speck, and every part of it inside the picture.
        QVERIFY2(inkedPixels > 5000, qPrintable(QString::number(inkedPixels)));
        for (int x = 0; x < CompositionWidth; ++x)
            QVERIFY(!inked(mask, x, 0) && !inked(mask, x, CompositionHeight - 1));
        // Centred from top to bottom as the classic pictures are (their middle row lies half a pixel either side of
        // the picture's), so that lines centred in the wreath can start at the picture's top.
        int top = -1, bottom = -1;
        for (int y = 0; y < CompositionHeight; ++y) {
            for (int x = 0; x < CompositionWidth; ++x) {
                if (inked(mask, x, y)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        const double middle = (top + bottom + 1) / 2.0;
        QVERIFY2(qAbs(middle - CompositionHeight / 2.0) <= 1,
            qPrintable(QStringLiteral("rows %1 to %2, middle %3").arg(top).arg(bottom).arg(middle)));
        // Anti-aliased edges may round to either side of the threshold; the branches themselves mirror.
        QVERIFY2(
            asymmetric < inkedPixels / 100, qPrintable(QStringLiteral("%1 of %2").arg(asymmetric).arg(inkedPixels)));
    }

    // Any two looks differ in a good part of their ink: no look is a near copy of another.
    void looksDiffer()
    {
        QStringList alike;
        std::vector<std::vector<quint64>> masks;
        for (int style = 0; style < WreathLookCount; ++style)
            masks.push_back(packed(inkMask(style)));
        for (int a = 0; a < WreathLookCount; ++a) {
            for (int b = a + 1; b < WreathLookCount; ++b) {
                // The negatives are the same drawing in other colours.
                if (!WreathLooks[a].drawn() && !WreathLooks[b].drawn()
                    && WreathLooks[a].drawing == WreathLooks[b].drawing)
                    continue;
                int either = 0;
                int one = 0;
                for (size_t i = 0; i < masks[size_t(a)].size(); ++i) {
                    either += qPopulationCount(masks[size_t(a)][i] | masks[size_t(b)][i]);
                    one += qPopulationCount(masks[size_t(a)][i] ^ masks[size_t(b)][i]);
                }
                if (one <= either / 4) {
                    alike.append(QStringLiteral("%1 and %2: %3 of %4 pixels differ")
                                     .arg(QLatin1String(WreathLooks[a].name), QLatin1String(WreathLooks[b].name))
                                     .arg(one)
                                     .arg(either));
                }
            }
        }
        QVERIFY2(alike.isEmpty(), qPrintable(alike.join(QLatin1String("; "))));
    }

    // A classic look in its own colours is its picture; in other colours and finishes every look is drawn in them.
    void colorsAndFinishes_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("paper");
        QTest::addColumn<int>("finish");
        QTest::newRow("classic in red on cream") << 0 << QColor(Qt::red) << QColor(0xff, 0xf8, 0xe0) << 0;
        QTest::newRow("classic negative in gold on black")
            << 3 << QColor() << QColor(Qt::black) << int(WreathFinish::Gold);
        QTest::newRow("drawn, own colours") << 4 << QColor() << QColor() << 0;
        QTest::newRow("drawn, silver on white") << 10 << QColor() << QColor(Qt::white) << int(WreathFinish::Silver);
        QTest::newRow("drawn, rose gold on black")
            << WreathLookCount - 1 << QColor(Qt::green) << QColor(Qt::black) << int(WreathFinish::RoseGold);
        QTest::newRow("drawn, champagne on white")
            << 17 << QColor() << QColor(Qt::white) << int(WreathFinish::Champagne);
        QTest::newRow("drawn, platinum on navy")
            << 25 << QColor() << QColor(0x00, 0x00, 0x80) << int(WreathFinish::Platinum);
        QTest::newRow("drawn, copper on cream")
            << 5 << QColor() << QColor(0xff, 0xf8, 0xe0) << int(WreathFinish::Copper);
    }

    void colorsAndFinishes()
    {
        QFETCH(int, style);
        QFETCH(QColor, ink);
        QFETCH(QColor, paper);
        QFETCH(int, finish);
        Composition composition;
        composition.wreathStyle = style;
        composition.wreathColor = ink;
        composition.paperColor = paper;
        composition.finish = WreathFinish(finish);
        const WreathLook &look = WreathLooks[style];
        const QImage image = WreathImage(composition);
        QCOMPARE(image.size(), QSize(CompositionWidth, CompositionHeight));
        QCOMPARE(QColor(image.pixel(4, 4)), paper.isValid() ? paper : look.paper());
        Composition own;
        own.wreathStyle = style;
        if (!look.drawn())
            QCOMPARE(WreathImage(own), WreathPicture(style));

        // The ink, where the look draws it: the flat colour, or for a metal light and dark tones that stand out from
        // the paper.
        const std::vector<quint8> mask = inkMask(style);
        const QColor shownPaper = paper.isValid() ? paper : look.paper();
        int darkest = 255;
        int lightest = 0;
        int flatInk = 0;
        int inkPixels = 0;
        for (int y = 0; y < CompositionHeight; ++y) {
            for (int x = 0; x < CompositionWidth / 2; ++x) {
                if (!inked(mask, x, y))
                    continue;
                const QColor c = QColor::fromRgb(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
                ++inkPixels;
                flatInk += c == (ink.isValid() ? ink : look.ink());
                darkest = qMin(darkest, c.lightness());
                lightest = qMax(lightest, c.lightness());
            }
        }
        if (finish == int(WreathFinish::Flat)) {
            QVERIFY(flatInk > inkPixels / 2);
        } else {
            QCOMPARE(flatInk, 0);
            QVERIFY2(lightest - darkest > 80, qPrintable(QStringLiteral("%1..%2").arg(darkest).arg(lightest)));
            // The highlights do not vanish into light paper, nor the shadows into dark paper.
            if (shownPaper.lightness() > 128)
                QVERIFY2(lightest < shownPaper.lightness() - 20, qPrintable(QString::number(lightest)));
            else
                QVERIFY2(darkest > shownPaper.lightness() + 40, qPrintable(QString::number(darkest)));
        }
        // The window's picture and the renderer's vector drawing agree.
        CompositionRenderOptions vector;
        vector.wreath = CompositionRenderOptions::Wreath::Vector;
        const QImage drawn = RenderComposition(composition, 1.0, vector);
        if (look.drawn() || !composition.ownWreathColors()) {
            double error = 0.0;
            for (int y = 0; y < CompositionHeight; ++y) {
                const auto *a = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
                const auto *b = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < CompositionWidth; ++x)
                    error += qAbs(qGray(a[x]) - qGray(b[x]));
            }
            QVERIFY2(error / (CompositionWidth * CompositionHeight) < 0.5, qPrintable(QString::number(error)));
        }
    }

    // A metal is lit from one side for the whole wreath, the upper left: the right branch has the left one's shape but
    // not its light (a mirrored light would give each pixel its mirror pixel's colour).
    void oneLight()
    {
        Composition composition;
        composition.wreathStyle = 4;
        composition.paperColor = Qt::black;
        composition.finish = WreathFinish::Gold;
        const QImage image = WreathImage(composition);
        const std::vector<quint8> mask = inkMask(4);
        int inkPixels = 0;
        int unlikeMirror = 0;
        for (int y = 0; y < CompositionHeight; ++y) {
            for (int x = 0; x < CompositionWidth / 2; ++x) {
                if (!inked(mask, x, y) || !inked(mask, CompositionWidth - 1 - x, y))
                    continue;
                const QColor left = QColor::fromRgb(image.pixel(x, y));
                const QColor right = QColor::fromRgb(image.pixel(CompositionWidth - 1 - x, y));
                ++inkPixels;
                unlikeMirror += qAbs(left.lightness() - right.lightness()) > 30;
            }
        }
        QVERIFY(inkPixels > 5000);
        QVERIFY2(unlikeMirror > inkPixels / 5, qPrintable(QStringLiteral("%1 of %2").arg(unlikeMirror).arg(inkPixels)));
    }

    // On white paper the metals still read as metal: silver light (not graphite), gold bright and yellow (not ochre),
    // in the mean over the wreath's ink.
    void metalOnWhite_data()
    {
        QTest::addColumn<int>("finish");
        QTest::addColumn<double>("minLightness"); // mean CIE L*
        QTest::addColumn<double>("minYellow"); // (red + green) / 2 - blue of the mean colour, at least
        QTest::newRow("silver") << int(WreathFinish::Silver) << 55.0 << -20.0;
        QTest::newRow("platinum") << int(WreathFinish::Platinum) << 55.0 << -20.0;
        QTest::newRow("gold") << int(WreathFinish::Gold) << 60.0 << 60.0;
        QTest::newRow("champagne") << int(WreathFinish::Champagne) << 60.0 << 30.0;
    }

    void metalOnWhite()
    {
        QFETCH(int, finish);
        QFETCH(double, minLightness);
        QFETCH(double, minYellow);
        const auto linear = [](int c) {
            const double v = c / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        double lightness = 0.0;
        double red = 0.0, green = 0.0, blue = 0.0;
        int count = 0;
        for (const int style : {4, 12, 16}) {
            Composition composition;
            composition.wreathStyle = style;
            composition.paperColor = Qt::white;
            composition.finish = WreathFinish(finish);
            const QImage image = WreathImage(composition);
            const std::vector<quint8> mask = inkMask(style);
            for (int y = 0; y < CompositionHeight; ++y) {
                for (int x = 0; x < CompositionWidth; ++x) {
                    if (!inked(mask, x, y))
                        continue;
                    const QRgb c = image.pixel(x, y);
                    const double luminance
                        = 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
                    lightness += luminance > 0.008856 ? 116.0 * std::cbrt(luminance) - 16.0 : 903.3 * luminance;
                    red += qRed(c);
                    green += qGreen(c);
                    blue += qBlue(c);
                    ++count;
                }
            }
        }
        QVERIFY(count > 10000);
        const QString figures = QStringLiteral("L* %1, mean colour %2 %3 %4")
                                    .arg(lightness / count)
                                    .arg(red / count)
                                    .arg(green / count)
                                    .arg(blue / count);
        QVERIFY2(lightness / count >= minLightness, qPrintable(figures));
        QVERIFY2((red + green) / 2.0 / count - blue / count >= minYellow, qPrintable(figures));
    }

    // The wreath colours and the wreath's and text's finishes are saved only when set (or already in the file) and
    // read back as saved; a text finish no metal has draws flat.
    void projectRoundTrip_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("wreathColor");
        QTest::addColumn<int>("paperColor");
        QTest::addColumn<int>("finish");
        QTest::addColumn<int>("textFinish");
        QTest::addColumn<int>("foot");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("classic, own colours")
            << 1 << clNone << clNone << 0 << 0 << 0 << QByteArray("LaurelLeavesStyle=1\r\n[");
        QTest::newRow("drawn look") << 12 << clNone << clNone << 0 << 0 << 0 << QByteArray("LaurelLeavesStyle=12\r\n[");
        QTest::newRow("colours and gold") << 20 << 0x37afd4 << 0 << 1 << 0 << 0
                                          << QByteArray("LaurelLeavesStyle=20\r\nWreathColor=3649492\r\n"
                                                        "PaperColor=0\r\nWreathFinish=1\r\n[");
        QTest::newRow("finish alone") << 2 << clNone << clNone << 4 << 0 << 0
                                      << QByteArray("LaurelLeavesStyle=2\r\nWreathFinish=4\r\n[");
        QTest::newRow("silver text alone")
            << 0 << clNone << clNone << 0 << 2 << 0 << QByteArray("LaurelLeavesStyle=0\r\nTextFinish=2\r\n[");
        QTest::newRow("gold wreath, rose gold text")
            << 5 << clNone << clNone << 1 << 4 << 0
            << QByteArray("LaurelLeavesStyle=5\r\nWreathFinish=1\r\nTextFinish=4\r\n[");
        QTest::newRow("crossed feet") << 4 << clNone << clNone << 0 << 0 << 1
                                      << QByteArray("LaurelLeavesStyle=4\r\nWreathFoot=1\r\n[");
        QTest::newRow("gold, in a bow") << 31 << clNone << clNone << 1 << 0 << 2
                                        << QByteArray("LaurelLeavesStyle=31\r\nWreathFinish=1\r\nWreathFoot=2\r\n[");
        QTest::newRow("feet out of range")
            << 4 << clNone << clNone << 0 << 0 << 7 << QByteArray("LaurelLeavesStyle=4\r\nWreathFoot=7\r\n[");
        QTest::newRow("text finish out of range")
            << 0 << clNone << clNone << 0 << 9 << 0 << QByteArray("LaurelLeavesStyle=0\r\nTextFinish=9\r\n[");
    }

    void projectRoundTrip()
    {
        QFETCH(int, style);
        QFETCH(int, wreathColor);
        QFETCH(int, paperColor);
        QFETCH(int, finish);
        QFETCH(int, textFinish);
        QFETCH(int, foot);
        QFETCH(QByteArray, written);
        TCorvantaImage image;
        image.NumberOfLines = 3;
        image.MasterFontName = QStringLiteral("DejaVu Sans");
        image.LaurelLeavesStyle = style;
        image.WreathColor = wreathColor;
        image.PaperColor = paperColor;
        image.WreathFinish = finish;
        image.TextFinish = textFinish;
        image.WreathFoot = foot;
        const QByteArray old = "[General]\r\nNumberOfLines=3\r\n[Line0]\r\nText=Best Picture\r\n";
        const QByteArray data = image.SaveToData(old);
        QVERIFY2(data.contains(written), data.constData());

        TCorvantaImage read;
        read.ReadData(QStringLiteral("p.cva"), data);
        read.LoadFromFile(QStringLiteral("p.cva"), {});
        QCOMPARE(read.LaurelLeavesStyle, style);
        QCOMPARE(read.WreathColor, wreathColor);
        QCOMPARE(read.PaperColor, paperColor);
        QCOMPARE(read.WreathFinish, finish);
        QCOMPARE(read.TextFinish, textFinish);
        QCOMPARE(read.WreathFoot, foot);
        // Saved again unchanged, the file keeps its bytes.
        QCOMPARE(read.SaveToData(data), data);

        // Back to the look's own colours: the keys the file holds now say so.
        read.WreathColor = clNone;
        read.PaperColor = clNone;
        read.WreathFinish = 0;
        read.TextFinish = 0;
        read.WreathFoot = 0;
        TCorvantaImage again;
        again.ReadData(QStringLiteral("p.cva"), read.SaveToData(data));
        again.LoadFromFile(QStringLiteral("p.cva"), {});
        QCOMPARE(again.WreathColor, clNone);
        QCOMPARE(again.PaperColor, clNone);
        QCOMPARE(again.WreathFinish, 0);
        QCOMPARE(again.TextFinish, 0);
        QCOMPARE(again.WreathFoot, 0);

        Composition composition;
        composition.setWreathColors(wreathColor, paperColor, finish);
        QCOMPARE(composition.finish, WreathFinish(finish));
        QCOMPARE(composition.wreathColor.isValid(), wreathColor != clNone);
        composition.setTextFinish(textFinish);
        QCOMPARE(
            composition.textFinish, textFinish < WreathFinishCount ? WreathFinish(textFinish) : WreathFinish::Flat);

        // The window's document carries the feet to its composition and into the file.
        EditorDocument document;
        document.wreathStyle = style;
        document.wreathFoot = foot;
        QCOMPARE(document.composition(Composition::Layout::Preview, 96, QPalette()).foot,
            foot < WreathFootCount ? WreathFoot(foot) : WreathFoot::Apart);
        QCOMPARE(document.projectData().contains("WreathFoot="), foot != 0);
    }

    // Crossed or tied in a bow, the two branches' feet meet under the middle: bridging only the paper rims that set
    // one part off from another (2 pixels at most), one piece of ink runs from the left foot to the right one, and
    // all of it stays inside the picture.
    void feetMeet_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("foot");
        for (int style = 0; style < WreathLookCount; ++style) {
            if (!WreathLooks[style].drawn())
                continue;
            const QByteArray name(WreathLooks[style].name);
            QTest::newRow(name + ", crossed") << style << int(WreathFoot::Crossed);
            QTest::newRow(name + ", bow") << style << int(WreathFoot::Bow);
        }
    }

    void feetMeet()
    {
        QFETCH(int, style);
        QFETCH(int, foot);
        Composition composition;
        composition.wreathStyle = style;
        composition.wreathColor = Qt::black;
        composition.paperColor = Qt::white;
        composition.foot = WreathFoot(foot);
        const QImage image = WreathImage(composition);
        constexpr int w = CompositionWidth;
        constexpr int h = CompositionHeight;
        std::vector<quint8> ink(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                ink[size_t(y) * w + size_t(x)] = qGray(image.pixel(x, y)) < 128;
        }
        for (int x = 0; x < w; ++x)
            QVERIFY(!ink[size_t(x)] && !ink[size_t(h - 1) * w + size_t(x)]);
        // The ink grown by the widest rim, then the piece under the middle of the picture's lower part.
        constexpr int bridge = 2;
        std::vector<quint8> grown(ink.size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int dy = -bridge; dy <= bridge && !grown[size_t(y) * w + size_t(x)]; ++dy) {
                    for (int dx = -bridge; dx <= bridge; ++dx) {
                        const int u = x + dx;
                        const int v = y + dy;
                        if (u >= 0 && u < w && v >= 0 && v < h && ink[size_t(v) * w + size_t(u)]) {
                            grown[size_t(y) * w + size_t(x)] = 1;
                            break;
                        }
                    }
                }
            }
        }
        int start = -1;
        for (int y = h - 1; y > h * 3 / 4 && start < 0; --y) {
            if (ink[size_t(y) * w + w / 2])
                start = y * w + w / 2;
        }
        QVERIFY2(start >= 0, "no ink under the middle");
        std::vector<quint8> reached(ink.size());
        std::vector<int> queue {start};
        reached[size_t(start)] = 1;
        int left = w;
        int right = -1;
        while (!queue.empty()) {
            const int at = queue.back();
            queue.pop_back();
            const int x = at % w;
            const int y = at / w;
            left = qMin(left, x);
            right = qMax(right, x);
            for (const int next : {at - 1, at + 1, at - w, at + w}) {
                if (next < 0 || next >= w * h || (next % w != x && next / w != y) || !grown[size_t(next)]
                    || reached[size_t(next)])
                    continue;
                reached[size_t(next)] = 1;
                queue.push_back(next);
            }
        }
        // The branches' feet lie in the outer fifths of the picture.
        QVERIFY2(left < w / 5 && right > w - w / 5, qPrintable(QStringLiteral("%1 to %2").arg(left).arg(right)));
    }

    // On a picture a look is drawn from a mask of one branch, mirrored; its paths, as a 16-bit picture or a vector file
    // gets them, give the same drawing. At the window's size the mirror falls on a pixel edge; scaled and shifted by
    // fractions of a pixel it does not, and the right branch gets a mask of its own.
    void maskMatchesPaths_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("finish");
        QTest::addColumn<QTransform>("transform");
        const QTransform shifted = QTransform::fromTranslate(10.3, 20.6).scale(1.07, 1.21);
        for (int style = 0; style < WreathLookCount; ++style) {
            if (!WreathLooks[style].drawn())
                continue;
            const QByteArray name(WreathLooks[style].name);
            QTest::newRow(name + ", flat") << style << int(WreathFinish::Flat) << QTransform();
            QTest::newRow(name + ", gold") << style << int(WreathFinish::Gold) << QTransform();
            QTest::newRow(name + ", gold, shifted") << style << int(WreathFinish::Gold) << shifted;
        }
    }

    void maskMatchesPaths()
    {
        QFETCH(int, style);
        QFETCH(int, finish);
        QFETCH(QTransform, transform);
        const WreathPainter painter(WreathLooks[style].design);
        const QBrush ink = WreathInkBrush(WreathFinish(finish), Qt::white, Qt::black);
        const auto drawn = [&](QImage::Format format) {
            QImage image(900, 560, format);
            image.fill(Qt::black);
            QPainter p(&image);
            p.setTransform(transform);
            painter.paint(p, ink, Qt::black);
            p.end();
            return image.convertToFormat(QImage::Format_RGB32);
        };
        const QImage fromMask = drawn(QImage::Format_RGB32);
        const QImage fromPaths = drawn(QImage::Format_RGBA64);
        int inkPixels = 0;
        int far = 0;
        double total = 0.0;
        for (int y = 0; y < fromMask.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(fromMask.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(fromPaths.constScanLine(y));
            for (int x = 0; x < fromMask.width(); ++x) {
                const int d = qMax(qAbs(qRed(a[x]) - qRed(b[x])), qAbs(qBlue(a[x]) - qBlue(b[x])));
                inkPixels += qGray(b[x]) > 40;
                total += d;
                far += d > 64;
            }
        }
        // Anti-aliased edges may differ a little; a shape or a whole branch out of place differs by far more.
        const QString figures = QStringLiteral("%1 pixels far off, mean %2, of %3 inked")
                                    .arg(far)
                                    .arg(total / (fromMask.width() * fromMask.height()))
                                    .arg(inkPixels);
        QVERIFY2(inkPixels > 5000, qPrintable(figures));
        QVERIFY2(far < inkPixels / 200 && total / (fromMask.width() * fromMask.height()) < 0.1, qPrintable(figures));
    }
};

QTEST_MAIN(WreathLooksTest)
#include "test_wreath_looks.moc"
