// The pictures compiled into the program: the four wreaths, the About banner, the program icon and the
// command icons. They are checked through their resource paths, exactly as the windows load them.

#include "artwork/IconPainter.h"
#include "composition/WreathArtwork.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 443;

QString wreathPath(int n)
{
    return QStringLiteral(":/wreath/wreath%1.jpg").arg(n);
}

QImage loadRgb(const QString &path)
{
    QImage image(path);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

int grey(QRgb c)
{
    return (qRed(c) + qGreen(c) + qBlue(c)) / 3;
}

// Share of the pixels in rect that stand clearly apart from the background.
double inkShare(const QImage &image, const QRect &rect, bool whiteGround)
{
    qint64 ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const int g = grey(row[x]);
            if (whiteGround ? g < 160 : g > 95)
                ++ink;
        }
    }
    return double(ink) / (qint64(rect.width()) * rect.height());
}

// Mean absolute difference per channel between a and b; with invertB, between a and the negative of b;
// with mirrorB, b is read right to left.
double meanError(const QImage &a, const QImage &b, bool invertB, bool mirrorB = false)
{
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = ra[x];
            const QRgb pb = rb[mirrorB ? a.width() - 1 - x : x];
            for (int shift : {16, 8, 0}) {
                const int ca = (pa >> shift) & 0xff;
                const int cb = (pb >> shift) & 0xff;
                sum += std::abs(ca - (invertB ? 255 - cb : cb));
            }
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class ArtworkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void wreathsLeaveTheMiddleForText_data()
    {
        QTest::addColumn<int>("picture");
        QTest::addColumn<bool>("whiteGround");
        QTest::newRow("style 1 black on white") << 1 << true;
        QTest::newRow("style 1 white on black") << 2 << false;
        QTest::newRow("style 2 black on white") << 3 << true;
        QTest::newRow("style 2 white on black") << 4 << false;
    }

    void wreathsLeaveTheMiddleForText()
    {
        QFETCH(int, picture);
        QFETCH(bool, whiteGround);
        const QImage image = loadRgb(wreathPath(picture));
        QVERIFY2(!image.isNull(), qPrintable(wreathPath(picture)));
        QCOMPARE(image.size(), QSize(kWidth, kHeight));

        const int ground = whiteGround ? 255 : 0;
        for (const QPoint &corner : {QPoint(0, 0), QPoint(kWidth - 1, 0), QPoint(kWidth / 2, kHeight - 1)})
            QVERIFY2(std::abs(grey(image.pixel(corner)) - ground) < 8, "background is not the expected colour");

        // The central 60 % of the width, top to bottom, is where the lines of text go: no more than a few
        // stray pixels of JPEG noise there.
        const double middle = inkShare(image, QRect(160, 0, 480, kHeight), whiteGround);
        QVERIFY2(middle < 2e-5, qPrintable(QStringLiteral("ink in the text area: %1").arg(middle)));

        // The branches live in the outer fifth on each side, from near the top to near the bottom.
        for (const QRect &band : {QRect(0, 0, 160, kHeight), QRect(640, 0, 160, kHeight)}) {
            QVERIFY(inkShare(image, band, whiteGround) > 0.08);
            for (int third = 0; third < 3; ++third) {
                const QRect part(band.x(), third * kHeight / 3, band.width(), kHeight / 3);
                QVERIFY2(inkShare(image, part, whiteGround) > 0.03, "a branch leaves a third of its side bare");
            }
        }

        // Mirror-symmetric about the vertical centre line.
        QVERIFY(meanError(image, image, false, true) < 1.0);
    }

    void darkPicturesAreNegativesOfLightOnes_data()
    {
        QTest::addColumn<int>("light");
        QTest::addColumn<int>("dark");
        QTest::newRow("style 1") << 1 << 2;
        QTest::newRow("style 2") << 3 << 4;
    }

    void darkPicturesAreNegativesOfLightOnes()
    {
        QFETCH(int, light);
        QFETCH(int, dark);
        const QImage a = loadRgb(wreathPath(light));
        const QImage b = loadRgb(wreathPath(dark));
        QCOMPARE(a.size(), QSize(kWidth, kHeight));
        QCOMPARE(b.size(), QSize(kWidth, kHeight));
        QVERIFY(meanError(a, b, true) < 1.0);
        // The two drawings differ: a swapped or duplicated picture would pass the checks above.
        QVERIFY(meanError(a, loadRgb(wreathPath(light == 1 ? 3 : 1)), false) > 5.0);
    }

    // The committed pictures are what the generator draws today; stale artwork after a change to the
    // drawing code fails here.
    void wreathsMatchTheGenerator_data()
    {
        QTest::addColumn<int>("picture");
        QTest::newRow("wreath1") << 1;
        QTest::newRow("wreath2") << 2;
        QTest::newRow("wreath3") << 3;
        QTest::newRow("wreath4") << 4;
    }

    void wreathsMatchTheGenerator()
    {
        QFETCH(int, picture);
        QImage drawn = WreathArtwork::renderWreath(picture <= 2 ? 1 : 2);
        if (picture % 2 == 0)
            drawn = WreathArtwork::negative(drawn);
        QVERIFY(meanError(loadRgb(wreathPath(picture)), drawn, false) < 1.0);
    }

    void fixedSizePictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("About banner") << QStringLiteral(":/about/banner.jpg") << QSize(230, 110);
        QTest::newRow("program icon") << QStringLiteral(":/app/corvanta.png") << QSize(32, 32);
        QTest::newRow("program icon @2x") << QStringLiteral(":/app/corvanta@2x.png") << QSize(64, 64);
        for (const QString &name : IconPainter::names()) {
            QTest::newRow(qPrintable(name)) << QStringLiteral(":/icons/%1.png").arg(name) << QSize(16, 16);
            QTest::newRow(qPrintable(name + QStringLiteral("@2x")))
                << QStringLiteral(":/icons/%1@2x.png").arg(name) << QSize(32, 32);
        }
    }

    void fixedSizePictures()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);

        // Not blank: a good part of the picture is drawn, in more than one colour.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb first = argb.pixel(0, 0);
        int drawn = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb c = argb.pixel(x, y);
                colours.insert(c);
                if (qAlpha(c) > 128 && c != first)
                    ++drawn;
            }
        }
        QVERIFY2(drawn * 8 > size.width() * size.height(), qPrintable(QStringLiteral("%1 drawn pixels").arg(drawn)));
        QVERIFY(colours.size() >= 3);
        if (path.endsWith(QLatin1String(".png")))
            QVERIFY2(argb.hasAlphaChannel() && qAlpha(argb.pixel(0, 0)) == 0, "icons sit on a transparent ground");
    }

    // Each command has its own glyph, and the @2x picture is the same drawing as the small one.
    void iconsAreDistinctAndScaleTogether()
    {
        QHash<QByteArray, QString> seen;
        for (const QString &name : IconPainter::names()) {
            const QImage small
                = QImage(QStringLiteral(":/icons/%1.png").arg(name)).convertToFormat(QImage::Format_ARGB32);
            const QImage large
                = QImage(QStringLiteral(":/icons/%1@2x.png").arg(name)).convertToFormat(QImage::Format_ARGB32);
            const QByteArray bytes(reinterpret_cast<const char *>(small.constBits()), int(small.sizeInBytes()));
            QVERIFY2(!seen.contains(bytes), qPrintable(name + QStringLiteral(" looks like ") + seen.value(bytes)));
            seen.insert(bytes, name);

            const QImage reduced = large.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            int covered = 0;
            int agree = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const bool a = qAlpha(small.pixel(x, y)) > 128;
                    const bool b = qAlpha(reduced.pixel(x, y)) > 128;
                    covered += (a || b) ? 1 : 0;
                    agree += (a && b) ? 1 : 0;
                }
            }
            QVERIFY2(agree * 10 >= covered * 8, qPrintable(name));
        }
    }
};

QTEST_MAIN(ArtworkTest)
#include "test_artwork.moc"
