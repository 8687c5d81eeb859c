// The print and web export: the composition drawn afresh at the target size (geometry against the preview, captions
// at their scaled places), straight alpha without a fringe, SVG and PDF against the PNG, the dpi in the files, and
// the inputs and folders it refuses without leaving a file behind.
#include "InkBox.h"
#include "MetalInk.h"
#include "PngDecode.h"

#include "composition/CompositionRenderer.h"
#include "export/PngWriter.h"
#include "export/PrintExport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <unistd.h>

namespace {

// The wreath and text colour of the gold tests, compared with exported pixels through Gold.rgb and
// Gold.rgba.
const QColor Gold(0xD4, 0xAF, 0x37);

// Packs a QColor into TColor byte order, with red lowest and blue in the third byte: Gold becomes
// 0x0037AFD4.
TColor colorValue(const QColor &color)
{
    return TColor(color.red() | color.green() << 8 | color.blue() << 16);
}

// Fills one composition line. The font name is read as Latin-1 and the text as UTF-8, and band
// sets the line's band height.
CompositionLine line(const char *text, const char *font, int size, TFontStyles style, TColor color, int band)
{
    CompositionLine result;
    result.text = QString::fromUtf8(text);
    result.fontName = QString::fromLatin1(font);
    result.fontSize = size;
    result.style = style;
    result.color = color;
    result.bandHeight = band;
    return result;
}

// Four lines as a festival poster sets them, in the editing layout (the export must show the preview). The second
// line's glyphs and underline reach below its band, which cuts them: the clip must reach every file.
Composition poster(int wreathStyle, TColor textColor = 0x000080)
{
    // The first line keeps 0x0000FF, which is red in TColor order, whatever textColor is; only
    // lines two to four take textColor.
    Composition composition;
    composition.wreathStyle = wreathStyle;
    composition.layout = Composition::Layout::Editing;
    composition.lines = {line("OFFICIAL SELECTION", "DejaVu Serif", 20, {}, 0x0000FF, 100),
        line("Film Festival", "DejaVu Serif", 50, TFontStyles(fsBold) | fsUnderline, textColor, 50),
        line("2025", "DejaVu Sans", 22, fsItalic, textColor, 100),
        line("Best Director", "DejaVu Sans", 16, {}, textColor, 60)};
    return composition;
}

// Takes the composition by value and returns the copy with the preview layout, leaving the
// caller's editing composition unchanged.
Composition previewOf(Composition composition)
{
    composition.layout = Composition::Layout::Preview;
    return composition;
}

// Builds export options with the size in the given unit. dpi defaults to 300 and the background to
// transparent; the other fields keep the defaults of TPrintExportOptions.
TPrintExportOptions optionsFor(FileFormat format, double width, double height, TSizeUnit unit, int dpi = 300,
    TPrintBackground background = TPrintBackground::Transparent)
{
    TPrintExportOptions options;
    options.format = format;
    options.size.width = width;
    options.size.height = height;
    options.size.unit = unit;
    options.size.dpi = dpi;
    options.background = background;
    return options;
}

// Returns an empty array when the file cannot be opened, the same as for an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Difference
{
    double mean = 0; // per channel, premultiplied, 0..255
    double far = 0; // share of pixels with a channel off by more than 64
};

// Both images are made premultiplied first, so fully transparent pixels compare equal whatever
// colour they hide, and images of different sizes count as the worst result, {255, 1}. For a
// 10-pixel pair where one pixel's red differs by 100, mean is 100 / 40 = 2.5 and far is 1 / 10 =
// 0.1.
Difference difference(const QImage &a, const QImage &b)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Difference result;
    if (pa.size() != pb.size())
        return {255, 1};
    double sum = 0;
    qint64 far = 0;
    for (int y = 0; y < pa.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(pa.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x) {
            const int d[] = {qAbs(qRed(ra[x]) - qRed(rb[x])), qAbs(qGreen(ra[x]) - qGreen(rb[x])),
                qAbs(qBlue(ra[x]) - qBlue(rb[x])), qAbs(qAlpha(ra[x]) - qAlpha(rb[x]))};
            sum += d[0] + d[1] + d[2] + d[3];
            far += *std::max_element(d, d + 4) > 64;
        }
    }
    const double pixels = double(pa.width()) * pa.height();
    result.mean = sum / (4 * pixels);
    result.far = far / pixels;
    return result;
}

// far is shown as a percentage: 0.001 prints as 0.100%.
QString describe(const Difference &d)
{
    return QStringLiteral("mean %1, far %2%").arg(d.mean, 0, 'f', 3).arg(100 * d.far, 0, 'f', 3);
}

// Lays an export that may be transparent onto white, as a PDF page rendered on white paper shows
// it.
QImage overWhite(const QImage &image)
{
    QImage result(image.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter(&result).drawImage(0, 0, image);
    return result;
}

// Empty when the program is not on the search path; callers use that to skip a test or leave out a
// check.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// Waits up to two minutes. ok is set only for a normal exit with code 0, and standard output is
// returned either way, so a failure can print it.
QString run(const QString &program, const QStringList &arguments, bool *ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished
        = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = finished;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

// m_dir lives as long as the test object, so every slot that writes through exported shares one
// folder and reuses names such as laurel.png, each write replacing the one before.
class PrintExportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Exports into the temporary folder; the file's bytes, or a failure.
    QByteArray exported(const Composition &composition, const TPrintExportOptions &options, const QString &name)
    {
        // A failed export logs its message and returns an empty array, which the callers' size and
        // decode checks then reject.
        const QString path = m_dir.filePath(name);
        const Result<> result = ExportForPrint(composition, options, path);
        if (!result.ok()) {
            qWarning("%s", qPrintable(result.message()));
            return QByteArray();
        }
        return contents(path);
    }

private slots:
    // The rows choose wreath styles 0 and 3 through the value passed to poster.
    void sharpPngMatchesThePreviewScaledBack_data()
    {
        QTest::addColumn<int>("wreathStyle");
        QTest::newRow("style 1, black on white") << 0;
        QTest::newRow("style 4, white on black") << 3;
    }

    // Drawn at 3x and scaled back, the export is the preview the window shows (its captions as outlines, unhinted),
    // not shifted, stretched or cut.
    void sharpPngMatchesThePreviewScaledBack()
    {
        QFETCH(int, wreathStyle);
        const Composition composition = poster(wreathStyle);
        // 2400 × 1329 is exactly 3 × (800 × 443), so smooth scaling back lands on the preview's
        // pixel grid; the Picture background leaves no alpha.
        const QByteArray png = exported(composition,
            optionsFor(FileFormat::Png, 2400, 1329, TSizeUnit::Pixels, 300, TPrintBackground::Picture), "big.png");
        const QImage big = QImage::fromData(png);
        QCOMPARE(big.size(), QSize(2400, 1329));
        QVERIFY(!big.hasAlphaChannel());
        const QImage back = big.scaled(800, 443, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        CompositionRenderOptions outlines;
        outlines.textAsPaths = true;
        const QImage preview = RenderComposition(previewOf(composition), 1.0, outlines);
        const Difference same = difference(back, preview);
        // The limits: under 0.6 levels per channel on average, and under 0.1 % of pixels off by
        // more than 64.
        QVERIFY2(same.mean < 0.6 && same.far < 0.001, qPrintable(describe(same)));
        // A pixel's shift already shows: the comparison can tell.
        const Difference shifted = difference(back, preview.copy(1, 0, 800, 443));
        // The one-pixel shift must exceed both limits by a wide margin, showing that the check can
        // see such a shift.
        QVERIFY2(shifted.mean > 2 && shifted.far > 0.01, qPrintable(describe(shifted)));
        // The editing layout would have been another picture.
        QVERIFY(difference(back, RenderComposition(composition, 1.0, outlines)).far > 5 * same.far);
    }

    // Each caption alone on a transparent picture: at 3x its ink lies within 2 pixels of 3x its place at 1x, the ink
    // of its outlines there (the window's text is hinted to its pixels, which moves edges by up to a pixel).
    void captionsAtScaledPlaces()
    {
        // Each caption is exported alone by clearing the other lines' text, so the ink box
        // measured below belongs to that caption only.
        const Composition composition = poster(-1);
        CompositionRenderOptions transparent;
        transparent.background = CompositionRenderOptions::Background::Transparent;
        transparent.textAsPaths = true;
        for (int k = 0; k < composition.lineCount(); ++k) {
            Composition alone = composition;
            for (int other = 0; other < alone.lineCount(); ++other) {
                if (other != k)
                    alone.lines[other].text.clear();
            }
            const QRect atOne = inkBox(RenderComposition(previewOf(alone), 1.0, transparent));
            // Measured on the 3x export of the same single-caption composition.
            const QRect atThree = inkBox(QImage::fromData(
                exported(alone, optionsFor(FileFormat::Png, 2400, 1329, TSizeUnit::Pixels), "caption.png")));
            const QString where = QStringLiteral("line %1: %2,%3 %4x%5 at 1x, %6,%7 %8x%9 at 3x")
                                      .arg(k + 1)
                                      .arg(atOne.x())
                                      .arg(atOne.y())
                                      .arg(atOne.width())
                                      .arg(atOne.height())
                                      .arg(atThree.x())
                                      .arg(atThree.y())
                                      .arg(atThree.width())
                                      .arg(atThree.height());
            QVERIFY2(!atOne.isEmpty(), qPrintable(where));
            // Left and top scale directly: a left of 40 at 1x allows a left of 118 to 122 at 3x.
            QVERIFY2(qAbs(atThree.left() - 3 * atOne.left()) <= 2, qPrintable(where));
            QVERIFY2(qAbs(atThree.top() - 3 * atOne.top()) <= 2, qPrintable(where));
            // QRect's right and bottom are inclusive, so 1 is added before scaling: a right of 99
            // at 1x is an edge at 100, expected near 300, so a right of 297 to 301 at 3x.
            QVERIFY2(qAbs(atThree.right() + 1 - 3 * (atOne.right() + 1)) <= 2, qPrintable(where));
            QVERIFY2(qAbs(atThree.bottom() + 1 - 3 * (atOne.bottom() + 1)) <= 2, qPrintable(where));
        }
    }

    // A gold laurel on a transparent background: clear where the white-background export is white, opaque inside
    // leaves and glyphs, partial only next to an edge, and every partly covered pixel gold, never lightened.
    void transparentEdgesKeepTheWreathColor()
    {
        const Composition composition = poster(2, colorValue(Gold));
        // 150 × 83 mm at 300 dpi rounds to 1772 × 980 pixels (150 / 25.4 × 300 = 1771.65).
        TPrintExportOptions options = optionsFor(FileFormat::Png, 150, 83, TSizeUnit::Millimetres);
        options.wreathColor = Gold;
        Composition gold = composition;
        // Line one is made gold as well, so every inked pixel of the file should be gold.
        gold.lines[0].color = colorValue(Gold);
        const DecodedPng png = DecodePng(exported(gold, options, "gold.png"));
        QCOMPARE(png.error, std::string());
        QCOMPARE(png.channels, 4);
        QCOMPARE(QSize(png.width, png.height), QSize(1772, 980));
        // The same export on white is the reference for where the transparent file must be clear
        // or opaque.
        options.background = TPrintBackground::White;
        const QImage onWhite = QImage::fromData(exported(gold, options, "gold-white.png"));
        QCOMPARE(onWhite.size(), QSize(1772, 980));

        // Pixels outside the picture count as clear, so partial pixels on the border always find a
        // clear neighbour.
        const auto alphaAt = [&](int x, int y) {
            return x < 0 || y < 0 || x >= png.width || y >= png.height ? 0 : int(png.row(y)[4 * x + 3]);
        };
        qint64 clear = 0, opaque = 0, partial = 0;
        for (int y = 0; y < png.height; ++y) {
            for (int x = 0; x < png.width; ++x) {
                const uchar *p = png.row(y) + 4 * x;
                const int alpha = p[3];
                // The message is made for a failure only: for every pixel it would cost more than the checks.
                const auto at = [&](bool passed) {
                    return passed ? QByteArray()
                                  : QStringLiteral("%1,%2: %3 %4 %5 %6")
                                        .arg(x)
                                        .arg(y)
                                        .arg(p[0])
                                        .arg(p[1])
                                        .arg(p[2])
                                        .arg(alpha)
                                        .toLocal8Bit();
                };
                const QRgb white = onWhite.pixel(x, y);
                // Pure white in the white export means nothing was drawn there, and pure gold
                // means full cover.
                if (white == qRgb(255, 255, 255))
                    QVERIFY2(alpha == 0, at(alpha == 0).constData());
                if (white == Gold.rgb())
                    QVERIFY2(alpha == 255, at(alpha == 255).constData());
                if (alpha == 0) {
                    ++clear;
                    continue;
                }
                // A tolerance of one level allows for rounding when straight colour is recovered
                // from partial alpha.
                const bool gold
                    = qAbs(p[0] - Gold.red()) <= 1 && qAbs(p[1] - Gold.green()) <= 1 && qAbs(p[2] - Gold.blue()) <= 1;
                QVERIFY2(gold, at(gold).constData());
                if (alpha == 255) {
                    ++opaque;
                    continue;
                }
                ++partial;
                // A partial pixel passes only if a fully clear or fully opaque pixel lies within
                // two pixels in each direction, in the 5 × 5 block around it.
                bool edge = false;
                for (int dy = -2; dy <= 2 && !edge; ++dy) {
                    for (int dx = -2; dx <= 2 && !edge; ++dx)
                        edge = alphaAt(x + dx, y + dy) == 0 || alphaAt(x + dx, y + dy) == 255;
                }
                QVERIFY2(edge, at(edge).constData());
            }
        }
        // Over half the picture must be clear, and partial pixels fewer than half the opaque ones,
        // so the edges stay thin.
        QVERIFY(clear > qint64(png.width) * png.height / 2);
        QVERIFY(opaque > 50000);
        QVERIFY(partial > 5000);
        QVERIFY(partial < opaque / 2);
    }

    void svgMatchesThePng_data()
    {
        QTest::addColumn<int>("wreathStyle");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("background");
        QTest::addColumn<QString>("svgWidth");
        QTest::addColumn<QString>("svgHeight");
        QTest::addColumn<QString>("viewBox");
        // The viewBox is the pixel size at 300 dpi: 150 mm gives 1772 × 980 and 5 × 2.77 in gives
        // 1500 × 831, while pixels are used as given, with a px unit.
        QTest::newRow("mm, transparent gold wreath")
            << 2 << 150.0 << 83.0 << int(TSizeUnit::Millimetres) << int(TPrintBackground::Transparent) << "150mm"
            << "83mm"
            << "0 0 1772 980";
        QTest::newRow("inches, white") << 0 << 5.0 << 2.77 << int(TSizeUnit::Inches) << int(TPrintBackground::White)
                                       << "5in"
                                       << "2.77in"
                                       << "0 0 1500 831";
        QTest::newRow("pixels, the picture's paper")
            << 3 << 1600.0 << 886.0 << int(TSizeUnit::Pixels) << int(TPrintBackground::Picture) << "1600px"
            << "886px"
            << "0 0 1600 886";
    }

    // A standalone SVG 1.1 of outlines only, its physical size exact and its viewBox the pixel size, that draws as
    // the PNG of the same options.
    void svgMatchesThePng()
    {
        QFETCH(int, wreathStyle);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, unit);
        QFETCH(int, background);
        QFETCH(QString, svgWidth);
        QFETCH(QString, svgHeight);
        QFETCH(QString, viewBox);
        TPrintExportOptions options
            = optionsFor(FileFormat::Svg, width, height, TSizeUnit(unit), 300, TPrintBackground(background));
        // Only the gold wreath style sets a wreath colour; the others pass an invalid QColor.
        options.wreathColor = wreathStyle == 2 ? Gold : QColor();
        const Composition composition = poster(wreathStyle);
        const QByteArray svg = exported(composition, options, "laurel.svg");
        QVERIFY(!svg.isEmpty());

        QXmlStreamReader xml(svg);
        // The first start element must be the svg root, with version 1.1, the expected size
        // strings and the SVG namespace.
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name().toString(), QStringLiteral("svg"));
        const QXmlStreamAttributes root = xml.attributes();
        QCOMPARE(root.value("version").toString(), QStringLiteral("1.1"));
        QCOMPARE(root.value("width").toString(), svgWidth);
        QCOMPARE(root.value("height").toString(), svgHeight);
        QCOMPARE(root.value("viewBox").toString(), viewBox);
        QCOMPARE(xml.namespaceUri().toString(), QStringLiteral("http://www.w3.org/2000/svg"));
        QStringList elements;
        QStringList groups; // the ids of <g> elements, in order
        // Collects each distinct element name once, and the ids of g elements in document order.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (!elements.contains(xml.name()))
                elements.append(xml.name().toString());
            if (xml.name() == QLatin1String("g") && xml.attributes().hasAttribute("id"))
                groups.append(xml.attributes().value("id").toString());
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // A design tool shows each branch and each line as a layer of its own.
        QCOMPARE(groups, (QStringList {"wreath-left", "wreath-right", "line-1", "line-2", "line-3", "line-4"}));
        // Sorted, so the expected list does not depend on element order; any text, image or other
        // element would fail the comparison.
        elements.sort();
        // The second branch may be the first one's mirror image: <use>.
        elements.removeOne(QStringLiteral("use"));
        QCOMPARE(elements, (QStringList {"defs", "desc", "g", "path", "title"}));
        // vector-effect is not an SVG 1.1 attribute, so it must not appear.
        QVERIFY(!svg.contains("vector-effect"));

        // xmllint runs only where it is installed; with --noout it reports errors through its exit
        // status alone.
        if (!tool("xmllint").isEmpty()) {
            bool valid = false;
            run(tool("xmllint"), {"--noout", m_dir.filePath("laurel.svg")}, &valid);
            QVERIFY(valid);
        }
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        // Drawn at the export's pixel size onto transparent, so it compares directly with the PNG,
        // alpha included.
        const QSize pixels = PrintPixelSize(options);
        QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        renderer.render(&painter, QRectF(QPointF(), QSizeF(pixels)));
        painter.end();
        options.format = FileFormat::Png;
        const QImage png = QImage::fromData(exported(composition, options, "laurel.png"));
        const Difference d = difference(drawn, png);
        // Tighter than the PDF comparison: under 0.25 levels on average and 0.05 % far pixels.
        QVERIFY2(d.mean < 0.25 && d.far < 0.0005, qPrintable(describe(d)));
    }

    // A transparent picture takes a metal's tones for the backdrop it will be laid on: laid there, it looks as the
    // picture drawn on that paper does, within 1 % in the mean over the wreath; for the wreath's own paper it does not.
    void transparentMetalForItsBackdrop_data()
    {
        // Dark and light backdrops laid on black and on white must match the picture printed on
        // that paper, while the Paper backdrop laid on black must not.
        QTest::addColumn<int>("backdrop");
        QTest::addColumn<QColor>("laidOn");
        QTest::addColumn<bool>("matches");
        using Backdrop = CompositionRenderOptions::Backdrop;
        QTest::newRow("dark, laid on black") << int(Backdrop::Dark) << QColor(Qt::black) << true;
        QTest::newRow("light, laid on white") << int(Backdrop::Light) << QColor(Qt::white) << true;
        QTest::newRow("own white paper, laid on black") << int(Backdrop::Paper) << QColor(Qt::black) << false;
    }

    void transparentMetalForItsBackdrop()
    {
        QFETCH(int, backdrop);
        QFETCH(QColor, laidOn);
        QFETCH(bool, matches);
        // Style 4 in a gold finish, exported as a transparent 1600 × 886 PNG with the row's
        // backdrop.
        Composition laurel;
        laurel.wreathStyle = 4; // Laurel, black on white paper of its own
        laurel.finish = WreathFinish::Gold;
        TPrintExportOptions options = optionsFor(FileFormat::Png, 1600, 886, TSizeUnit::Pixels);
        options.backdrop = CompositionRenderOptions::Backdrop(backdrop);
        const QImage transparent = QImage::fromData(exported(laurel, options, "transparent.png"))
                                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage laid(transparent.size(), QImage::Format_RGB32);
        laid.fill(laidOn);
        QPainter(&laid).drawImage(0, 0, transparent);

        // The reference: the same wreath printed on an opaque background, with laidOn as its paper
        // colour and the Paper backdrop.
        Composition onPaper = laurel;
        onPaper.paperColor = laidOn;
        options.background = TPrintBackground::Picture;
        options.backdrop = CompositionRenderOptions::Backdrop::Paper;
        const QImage printed
            = QImage::fromData(exported(onPaper, options, "printed.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(printed.size(), laid.size());
        // Over the wreath's ink only: the bare paper would make any two pictures alike.
        double error = 0;
        qint64 inked = 0;
        for (int y = 0; y < laid.height(); ++y) {
            for (int x = 0; x < laid.width(); ++x) {
                // Pixels that the transparent file leaves clear are skipped, since there both
                // pictures show the bare backdrop.
                if (qAlpha(transparent.pixel(x, y)) == 0)
                    continue;
                const QRgb a = laid.pixel(x, y);
                const QRgb b = printed.pixel(x, y);
                error += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
                ++inked;
            }
        }
        QVERIFY(inked > 50000);
        // The mean absolute error per channel as a share of 255: an average of 2.55 levels gives
        // exactly 0.01, the limit.
        const double mean = error / (3.0 * inked) / 255.0;
        QVERIFY2((mean <= 0.01) == matches, qPrintable(QStringLiteral("mean error %1 %").arg(100 * mean)));
    }

    void pdfPageAndPixels_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("background");
        QTest::newRow("150 x 83 mm, transparent gold")
            << 150.0 << 83.0 << int(TSizeUnit::Millimetres) << int(TPrintBackground::Transparent);
        QTest::newRow("5 x 2.77 in, white") << 5.0 << 2.77 << int(TSizeUnit::Inches) << int(TPrintBackground::White);
        QTest::newRow("1600 x 886 px, the picture's paper")
            << 1600.0 << 886.0 << int(TSizeUnit::Pixels) << int(TPrintBackground::Picture);
        // 99.78 points: Qt's page is 100 points, a digit longer.
        QTest::newRow("35.2 x 19.5 mm, white")
            << 35.2 << 19.5 << int(TSizeUnit::Millimetres) << int(TPrintBackground::White);
    }

    // One page of exactly the chosen size, outlines in exact colours (no fonts, no pictures), drawn as the PNG.
    void pdfPageAndPixels()
    {
        // Both poppler tools are needed, else the test is skipped.
        if (tool("pdfinfo").isEmpty() || tool("pdftoppm").isEmpty())
            QSKIP("poppler-utils is not installed (scripts/install-deps.sh)");
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, unit);
        QFETCH(int, background);
        TPrintExportOptions options
            = optionsFor(FileFormat::Pdf, width, height, TSizeUnit(unit), 300, TPrintBackground(background));
        options.wreathColor = Gold;
        const Composition composition = poster(2, colorValue(Gold));
        const QString pdf = m_dir.filePath(QStringLiteral("laurel.pdf"));
        const Result<> written = ExportForPrint(composition, options, pdf);
        QVERIFY2(written.ok(), qPrintable(written.message()));

        bool ok = false;
        const QString info = run(tool("pdfinfo"), {pdf}, &ok);
        QVERIFY2(ok, qPrintable(info));
        // Exactly one line reading Pages: 1.
        QCOMPARE(info.count(QRegularExpression(QStringLiteral("^Pages: +1$"), QRegularExpression::MultilineOption)), 1);
        const QRegularExpressionMatch page
            = QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY2(page.hasMatch(), qPrintable(info));
        // A point is 1/72 inch, so one point is 25.4 / 72 ≈ 0.3528 mm; each side must match the
        // requested size within 0.1 mm.
        const double mmPerPoint = 25.4 / 72;
        const double wantWidth = options.size.widthIn(TSizeUnit::Millimetres);
        const double wantHeight = options.size.heightIn(TSizeUnit::Millimetres);
        QVERIFY2(qAbs(page.captured(1).toDouble() * mmPerPoint - wantWidth) < 0.1, qPrintable(info));
        QVERIFY2(qAbs(page.captured(2).toDouble() * mmPerPoint - wantHeight) < 0.1, qPrintable(info));
        // Outlines only.
        QCOMPARE(run(tool("pdffonts"), {pdf}).trimmed().count(QLatin1Char('\n')), 1);
        // pdfimages -list prints a header line and a rule line, so one newline after trimming
        // means no image is listed; the pdffonts check above reads the same way for fonts.
        QCOMPARE(run(tool("pdfimages"), {"-list", pdf}).trimmed().count(QLatin1Char('\n')), 1);

        const QSize pixels = PrintPixelSize(options);
        // pdftoppm renders the page straight at the export's pixel size, and with -singlefile
        // writes page.png without a page number.
        run(tool("pdftoppm"),
            {"-png", "-singlefile", "-scale-to-x", QString::number(pixels.width()), "-scale-to-y",
                QString::number(pixels.height()), pdf, m_dir.filePath(QStringLiteral("page"))},
            &ok);
        QVERIFY(ok);
        const QImage drawn = QImage(m_dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
        options.format = FileFormat::Png;
        const QImage png = QImage::fromData(exported(composition, options, "laurel.png"));
        // The PNG is laid on white first, since the rendered page shows white paper.
        const Difference d = difference(drawn, overWhite(png));
        QVERIFY2(d.mean < 0.8 && d.far < 0.003, qPrintable(describe(d)));
        // Inside the leaves and glyphs the colour is the one asked for, exactly.
        qint64 inside = 0;
        const QImage argb = png.convertToFormat(QImage::Format_ARGB32);
        // A pixel counts as inside only if it and its eight neighbours are exactly opaque gold in
        // the PNG, which leaves out anti-aliased edges. The loop stops one pixel short of each
        // border so that every neighbour exists.
        for (int y = 1; y < argb.height() - 1; ++y) {
            for (int x = 1; x < argb.width() - 1; ++x) {
                bool solid = true;
                for (int dy = -1; dy <= 1 && solid; ++dy) {
                    for (int dx = -1; dx <= 1 && solid; ++dx)
                        solid = argb.pixel(x + dx, y + dy) == Gold.rgba();
                }
                if (!solid)
                    continue;
                ++inside;
                QVERIFY2(drawn.pixel(x, y) == Gold.rgb(),
                    qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(drawn.pixel(x, y), 0, 16)));
            }
        }
        // More than 500 such pixels, so the exact-colour check covered real ink.
        QVERIFY(inside > 500);
    }

    // The last column is a marker that only a real gradient in a vector file contains: SVG's
    // linearGradient, or a PDF axial shading of type 2.
    void metalText_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("color");
        QTest::addColumn<QByteArray>("gradient"); // what the file holds for a gradient, empty for a picture
        QTest::newRow("PNG") << int(FileFormat::Png) << int(TPrintColor::Rgb) << QByteArray();
        QTest::newRow("JPEG") << int(FileFormat::Jpeg) << int(TPrintColor::Rgb) << QByteArray();
        QTest::newRow("SVG") << int(FileFormat::Svg) << int(TPrintColor::Rgb) << QByteArray("<linearGradient");
        QTest::newRow("PDF") << int(FileFormat::Pdf) << int(TPrintColor::Rgb) << QByteArray("/ShadingType 2");
        QTest::newRow("CMYK PDF") << int(FileFormat::Pdf) << int(TPrintColor::Cmyk) << QByteArray("/ShadingType 2");
    }

    // Gold text is drawn in the metal's light and dark bands in every format, as a real gradient in the vector files
    // (the same picture as the PNG), where flat text in the same colour is one colour.
    void metalText()
    {
        QFETCH(int, format);
        QFETCH(int, color);
        QFETCH(QByteArray, gradient);
        const bool pdf = FileFormat(format) == FileFormat::Pdf;
        if (pdf && tool("pdftoppm").isEmpty())
            QSKIP("poppler-utils is not installed (scripts/install-deps.sh)");
        // A black background, so JPEG is allowed and ink is measured against black, at 800 × 443
        // pixels.
        TPrintExportOptions options
            = optionsFor(FileFormat(format), 800, 443, TSizeUnit::Pixels, 300, TPrintBackground::Black);
        options.color = TPrintColor(color);
        Composition composition;
        composition.wreathStyle = -1;
        // An empty middle line with band height 40 stands between the two gold words.
        composition.lines = {line("GOLD", "DejaVu Serif", 60, fsBold, colorValue(Gold), 200),
            line("", "DejaVu Sans", 20, {}, 0, 40), line("METAL", "DejaVu Sans", 48, fsBold, colorValue(Gold), 200)};

        QImage png;
        for (const WreathFinish finish : {WreathFinish::Flat, WreathFinish::Gold}) {
            composition.textFinish = finish;
            // Each finish writes a file of its own, named by the finish's enum value.
            const QString name = QStringLiteral("text%1").arg(int(finish));
            const QByteArray data = exported(composition, options, name);
            QVERIFY(!data.isEmpty());
            QImage drawn;
            // The file is drawn at 800 × 443 in the way each format needs: QSvgRenderer over
            // black, pdftoppm for PDF, and Qt's reader for PNG and JPEG.
            if (FileFormat(format) == FileFormat::Svg) {
                QSvgRenderer renderer(data);
                drawn = QImage(PrintPixelSize(options), QImage::Format_RGB32);
                drawn.fill(Qt::black);
                QPainter painter(&drawn);
                renderer.render(&painter);
            } else if (pdf) {
                bool ok = false;
                run(tool("pdftoppm"),
                    {"-png", "-singlefile", "-scale-to-x", "800", "-scale-to-y", "443", m_dir.filePath(name),
                        m_dir.filePath(QStringLiteral("page"))},
                    &ok);
                QVERIFY(ok);
                drawn = QImage(m_dir.filePath(QStringLiteral("page.png")));
            } else {
                drawn = QImage::fromData(data);
            }
            QCOMPARE(drawn.size(), QSize(800, 443));
            // The spread that inkLightnessSpread reports, with black given as the background, must
            // stay under 25 for flat text and exceed 80 for metal text.
            const int spread = inkLightnessSpread(drawn, Qt::black);
            if (finish == WreathFinish::Flat) {
                QVERIFY2(spread < 25, qPrintable(QString::number(spread)));
                if (!gradient.isEmpty())
                    QVERIFY(!data.contains(gradient));
                continue;
            }
            QVERIFY2(spread > 80, qPrintable(QString::number(spread)));
            if (!gradient.isEmpty())
                QVERIFY(data.contains(gradient));
            // JPEG, with its lossy compression, and CMYK output are left out of the pixel
            // comparison with the PNG.
            if (TPrintColor(color) == TPrintColor::Cmyk || FileFormat(format) == FileFormat::Jpeg)
                continue;
            // The PNG reference is exported from the same options with only the format changed.
            TPrintExportOptions asPng = options;
            asPng.format = FileFormat::Png;
            png = QImage::fromData(exported(composition, asPng, "text.png"));
            const Difference d = difference(drawn, png);
            QVERIFY2(d.mean < 0.8 && d.far < 0.003, qPrintable(describe(d)));
        }
    }

    void dpiInTheFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("dpi");
        // Three resolutions for each raster format: the lowest and highest allowed, and the
        // default.
        for (int dpi : {72, 300, 1200}) {
            QTest::addRow("PNG %d dpi", dpi) << int(FileFormat::Png) << dpi;
            QTest::addRow("JPEG %d dpi", dpi) << int(FileFormat::Jpeg) << dpi;
        }
    }

    // The pixels of 40 x 22.2 mm at the dpi, the dpi in PNG's pHYs and in JPEG's JFIF density (a baseline JPEG);
    // progress climbs to 100.
    void dpiInTheFile()
    {
        QFETCH(int, format);
        QFETCH(int, dpi);
        // PNG exports transparent, while JPEG gets black, since a transparent JPEG is refused.
        const TPrintExportOptions options = optionsFor(FileFormat(format), 40, 22.2, TSizeUnit::Millimetres, dpi,
            format == int(FileFormat::Png) ? TPrintBackground::Transparent : TPrintBackground::Black);
        QList<int> steps;
        const QString path = m_dir.filePath(QStringLiteral("dpi"));
        // The path has no extension, so the file's format comes from the options alone; every
        // progress value is recorded in call order.
        const Result<> written = ExportForPrint(poster(1), options, path, [&](int percent) { steps << percent; });
        QVERIFY2(written.ok(), qPrintable(written.message()));
        QVERIFY(steps.size() >= 2);
        QCOMPARE(steps.first(), 0);
        QCOMPARE(steps.last(), 100);
        QVERIFY(std::is_sorted(steps.cbegin(), steps.cend()));
        const QByteArray data = contents(path);
        // LengthToPixels gives the expected size: 40 mm at 300 dpi is 40 / 25.4 × 300 = 472.4
        // pixels before rounding.
        const QSize pixels(
            LengthToPixels(40, TSizeUnit::Millimetres, dpi), LengthToPixels(22.2, TSizeUnit::Millimetres, dpi));
        QCOMPARE(QImage::fromData(data).size(), pixels);
        if (format == int(FileFormat::Png)) {
            const DecodedPng png = DecodePng(data);
            QVERIFY(png.hasPhys);
            QCOMPARE(png.physUnit, PNG_RESOLUTION_METER);
            QCOMPARE(png.physX, PixelsPerMetre(dpi));
            QCOMPARE(png.physY, PixelsPerMetre(dpi));
            // The value per metre rounds back to the dpi: 300 dpi is 11811 per metre, and 11811 ×
            // 0.0254 = 300.0.
            QCOMPARE(qRound(png.physX * 0.0254), dpi);
            return;
        }
        // SOI, then the JFIF segment: units 1 (dots per inch), X and Y density.
        QCOMPARE(data.left(4), QByteArray("\xFF\xD8\xFF\xE0"));
        // Bytes 4 and 5 hold the APP0 segment's length, so the JFIF identifier starts at byte 6;
        // the version takes bytes 11 and 12, before the units byte at 13.
        QCOMPARE(data.mid(6, 5), QByteArray("JFIF\0", 5));
        QCOMPARE(int(uchar(data.at(13))), 1);
        QCOMPARE(int(uchar(data.at(14))) << 8 | uchar(data.at(15)), dpi);
        QCOMPARE(int(uchar(data.at(16))) << 8 | uchar(data.at(17)), dpi);
        // The SOF0 marker of a baseline frame is present, and the progressive SOF2 marker is
        // absent.
        QVERIFY(data.contains("\xFF\xC0")); // baseline
        QVERIFY(!data.contains("\xFF\xC2"));
    }

    void refusedWithoutAFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("background");
        QTest::addColumn<QString>("name"); // OUT: the temporary folder
        QTest::addColumn<QString>("message");
        // OUT is replaced with the temporary folder of each row. Most rows target OUT/x, the old
        // file that the test creates, so a refusal must leave it as it was.
        const int png = int(FileFormat::Png), pdf = int(FileFormat::Pdf), mm = int(TSizeUnit::Millimetres),
                  px = int(TSizeUnit::Pixels), clear = int(TPrintBackground::Transparent);
        const QString out = QStringLiteral("OUT/x");
        QTest::newRow("width 0") << png << 0.0 << 443.0 << px << 300 << clear << out
                                 << "The width must be greater than 0";
        QTest::newRow("negative height") << pdf << 120.0 << -66.4 << mm << 300 << clear << out
                                         << "The height must be greater than 0";
        QTest::newRow("10000 pixels") << png << 10000.0 << 443.0 << px << 300 << clear << out
                                      << "above the largest, 9999 px";
        // 1000 mm at 300 dpi is 1000 / 25.4 × 300 = 11811 pixels, above the 9999-pixel limit named
        // in the row before.
        QTest::newRow("a metre at 300 dpi")
            << pdf << 1000.0 << 553.8 << mm << 300 << clear << out << "11811 px at 300 dpi, above the largest";
        QTest::newRow("71 dpi") << png << 800.0 << 443.0 << px << 71 << clear << out
                                << "The resolution must be from 72 to 1200 dpi, not 71.";
        QTest::newRow("1201 dpi") << pdf << 80.0 << 44.3 << mm << 1201 << clear << out << "not 1201";
        QTest::newRow("transparent JPEG")
            << int(FileFormat::Jpeg) << 800.0 << 443.0 << px << 300 << clear << out << "JPEG has no transparency";
        QTest::newRow("missing folder") << png << 800.0 << 443.0 << px << 300 << clear << "OUT/missing/x"
                                        << "Cannot create file \"OUT/missing/x\"";
        // OUT/x is a file, so nothing can be created under it.
        QTest::newRow("folder is a file") << int(FileFormat::Svg) << 800.0 << 443.0 << px << 300 << clear << "OUT/x/y"
                                          << "Cannot create file \"OUT/x/y\"";
    }

    // A clear message, nothing written, and what the name held before is kept.
    void refusedWithoutAFile()
    {
        QFETCH(int, format);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, unit);
        QFETCH(int, dpi);
        QFETCH(int, background);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // A folder of its own for each row, so the entry list below sees only this row's files.
        QTemporaryDir dir;
        name.replace(QStringLiteral("OUT"), dir.path());
        message.replace(QStringLiteral("OUT"), dir.path());
        const QString old = dir.filePath(QStringLiteral("x"));
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old picture");
        }
        const Result<> result = ExportForPrint(poster(0),
            optionsFor(FileFormat(format), width, height, TSizeUnit(unit), dpi, TPrintBackground(background)), name);
        QVERIFY(!result.ok());
        QVERIFY2(result.message().contains(message), qPrintable(result.message()));
        // Only the old file x remains: no temporary or partial file is left, and for the missing
        // folder no folder was created.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {"x"});
        QCOMPARE(contents(old), QByteArray("old picture"));
    }

    // readOnly remounts the small tmpfs read-only; otherwise a filler file leaves it almost full.
    // reason is the text the message must contain.
    void deviceFailuresKeepTheOldFile_data()
    {
        QTest::addColumn<bool>("readOnly"); // else full
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("new file, read-only folder") << true << "new.png"
                                                    << "Read-only file system";
        QTest::newRow("old file, read-only folder") << true << "old.png"
                                                    << "is not writable";
        QTest::newRow("old file, full disk") << false << "old.png"
                                             << "No space left on device";
    }

    // On a folder that cannot take the file, the message names the file and gives the system's reason.
    void deviceFailuresKeepTheOldFile()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkdir(disk));
        const QString old = disk + QStringLiteral("/old.png");
        const QString target = disk + QLatin1Char('/') + name;
        // Mounts a 1 MiB tmpfs over the disk folder; this needs the right to mount, and without it
        // the test is skipped.
        const auto mount = [&](const QString &mountOptions) {
            return QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", mountOptions, "tmpfs", disk}) == 0;
        };
        if (!mount(QStringLiteral("size=1m")))
            QSKIP("a small tmpfs cannot be mounted here");
        // Declared after dir, so it is destroyed first: the tmpfs is unmounted before
        // QTemporaryDir removes the folder, also when a check returns early.
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
        {
            // The old file is written before any remount, so it also exists on the read-only disk.
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old picture");
        }
        if (readOnly) {
            QCOMPARE(QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", disk}), 0);
        } else {
            QFile filler(disk + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            // Leaves 4096 bytes free, far less than a 1600 × 886 PNG needs.
            filler.write(QByteArray(QStorageInfo(disk).bytesAvailable() - 4096, 'f'));
        }
        const Result<> result
            = ExportForPrint(poster(2), optionsFor(FileFormat::Png, 1600, 886, TSizeUnit::Pixels, 300), target);
        QVERIFY(!result.ok());
        QVERIFY2(result.message().contains(QStringLiteral("\"%1\"").arg(target)) && result.message().contains(reason),
            qPrintable(result.message()));
        QCOMPARE(contents(old), QByteArray("old picture"));
        // Besides the filler, old.png must be the only file left, so the failed write left nothing
        // behind.
        QStringList left = QDir(disk).entryList(QDir::Files | QDir::Hidden);
        left.removeOne(QStringLiteral("filler"));
        QCOMPARE(left, QStringList {"old.png"});
    }

    // The dialog's preview: the export's proportion fitted into the box, never larger than the file, transparent
    // where the file is.
    void previewFitsAndKeepsTransparency()
    {
        // 150 × 83 mm at 300 dpi is 1772 × 980 pixels. Fitted into 400 × 400, the width is the
        // limit: 980 × 400 / 1772 = 221.2, giving 400 × 221.
        TPrintExportOptions options = optionsFor(FileFormat::Png, 150, 83, TSizeUnit::Millimetres);
        options.wreathColor = Gold;
        const QImage preview = PrintPreview(poster(2), options, QSize(400, 400));
        QCOMPARE(preview.size(), QSize(400, 221));
        QVERIFY(preview.hasAlphaChannel());
        QCOMPARE(qAlpha(preview.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(preview.pixel(399, 220)), 0);
        QVERIFY(inkBox(preview).width() > 300); // the wreath reaches across

        options.background = TPrintBackground::White;
        // 100 × 55 pixels already fit the box, so they keep that size and are not enlarged.
        options.size = TPrintSize {100, 55, TSizeUnit::Pixels, 300};
        const QImage small = PrintPreview(poster(2), options, QSize(400, 400));
        QCOMPARE(small.size(), QSize(100, 55));
        QCOMPARE(small.pixel(0, 0), qRgb(255, 255, 255));
        // A box with no width gives a null image.
        QVERIFY(PrintPreview(poster(2), options, QSize(0, 10)).isNull());
    }
};

QTEST_MAIN(PrintExportTest)
#include "test_print_export.moc"
