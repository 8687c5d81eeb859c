// Print production: the colour tags of PNG and JPEG pictures drawn afresh, and the JPEG's colour sampling, while the
// old export's JPEG stays as it was.
#include "composition/CompositionRenderer.h"
#include "export/ColorProfiles.h"
#include "export/ImageLibrary.h"
#include "export/OutlineRecorder.h"
#include "export/PrintExport.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

Composition threeLines()
{
    Composition composition;
    composition.wreathStyle = 2;
    const char *texts[] = {"Best Picture", "Corvanta Film Days", "2024"};
    for (int i = 0; i < 3; ++i) {
        CompositionLine line;
        line.text = QString::fromLatin1(texts[i]);
        line.fontName = QStringLiteral("DejaVu Sans");
        line.fontSize = 28 - 6 * i;
        line.color = 0x37AFD4; // gold
        line.bandHeight = 140;
        composition.lines.append(line);
    }
    return composition;
}

TPrintExportOptions printOptions(TPrintFormat format, TPrintBackground background = TPrintBackground::Transparent)
{
    TPrintExportOptions options;
    options.format = format;
    options.size = TPrintSize {400, 221, TSizeUnit::Pixels, 300};
    options.background = background;
    options.wreathColor = QColor(0xD4, 0xAF, 0x37);
    return options;
}

// The PNG's chunk types in file order.
QStringList pngChunks(const QByteArray &png)
{
    QStringList names;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        names.append(QString::fromLatin1(png.mid(at + 4, 4)));
        at += 12 + qsizetype(length);
    }
    return names;
}

struct JpegMarkers
{
    QByteArray icc; // the APP2 ICC_PROFILE payloads joined
    QList<int> sampling; // per component: horizontal * 16 + vertical factor
};

// Walks the JPEG's markers up to the start of the scan.
JpegMarkers jpegMarkers(const QByteArray &jpeg)
{
    JpegMarkers result;
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        if (uchar(jpeg.at(at)) != 0xFF)
            break;
        const uchar marker = uchar(jpeg.at(at + 1));
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        const QByteArray body = jpeg.mid(at + 4, length - 2);
        if (marker == 0xE2 && body.startsWith(QByteArray("ICC_PROFILE\0", 12)))
            result.icc += body.mid(14);
        if (marker == 0xC0) {
            for (int c = 0; c < uchar(body.at(5)); ++c)
                result.sampling.append(uchar(body.at(6 + 3 * c + 1)));
        }
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return result;
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// The outlines of the export as Qt's SVG generator writes them, every curve a cut crossed as fine straight lines:
// the drawing the compact SVG must keep.
QByteArray generatorSvg(const Composition &composition, const TPrintExportOptions &options)
{
    const QSize pixels = PrintPixelSize(options);
    OutlineRecorder recorder(pixels, options.size.dpi);
    QPainter painter(&recorder);
    Composition preview = composition;
    preview.layout = Composition::Layout::Preview;
    CompositionRenderOptions render;
    render.wreath = CompositionRenderOptions::Wreath::Vector;
    render.wreathColor = options.wreathColor;
    render.textAsPaths = true;
    render.background = options.background == TPrintBackground::White
        ? CompositionRenderOptions::Background::Color
        : CompositionRenderOptions::Background::Transparent;
    render.backgroundColor = Qt::white;
    painter.scale(double(pixels.width()) / CompositionWidth, double(pixels.height()) / CompositionHeight);
    PaintComposition(painter, preview, 1.0, render);
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(pixels);
    generator.setViewBox(QRect(QPoint(), pixels));
    QPainter svg(&generator);
    recorder.replay(svg);
    svg.end();
    return data;
}

// rsvg-convert's picture of an SVG file at a pixel size.
QImage rsvgPicture(const QString &svg, const QSize &pixels)
{
    QProcess process;
    process.start(tool("rsvg-convert"),
        {"-w", QString::number(pixels.width()), "-h", QString::number(pixels.height()), "-f", "png", svg});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage::fromData(process.readAllStandardOutput()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Root mean square of the differences of every premultiplied channel, alpha included, 0..1: colour under a low
// alpha counts as little as it shows.
double rmse(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (const int shift : {0, 8, 16, 24}) {
                const double d = (int(ra[x] >> shift & 0xFF) - int(rb[x] >> shift & 0xFF)) / 255.0;
                sum += d * d;
            }
        }
    }
    return std::sqrt(sum / (4.0 * a.width() * a.height()));
}

} // namespace

class PrintProductionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QByteArray exported(const TPrintExportOptions &options, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        const TWriteResult result = ExportForPrint(threeLines(), options, path);
        if (!result.ok())
            qWarning("%s", qPrintable(result.message()));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Both kinds of PNG say sRGB before their pixels.
    void pngIsTaggedSrgb()
    {
        for (const TPrintBackground background : {TPrintBackground::Transparent, TPrintBackground::White}) {
            const QStringList chunks = pngChunks(exported(printOptions(TPrintFormat::Png, background), "tag.png"));
            QVERIFY2(chunks.contains("sRGB"), qPrintable(chunks.join(' ')));
            QVERIFY(chunks.indexOf("sRGB") < chunks.indexOf("IDAT"));
            QVERIFY(!chunks.contains("iCCP")); // the two exclude each other
        }
    }

    void jpegTagsAndSampling_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("lumaSampling");
        QTest::newRow("89: halved colour") << 89 << 0x22;
        QTest::newRow("90: full colour") << 90 << 0x11;
        QTest::newRow("100: full colour") << 100 << 0x11;
    }

    // A sharp JPEG carries the sRGB profile, and from quality 90 on every component is sampled 1x1.
    void jpegTagsAndSampling()
    {
        QFETCH(int, quality);
        QFETCH(int, lumaSampling);
        TPrintExportOptions options = printOptions(TPrintFormat::Jpeg, TPrintBackground::White);
        options.jpegQuality = quality;
        const JpegMarkers markers = jpegMarkers(exported(options, "tag.jpg"));
        QCOMPARE(markers.icc, SrgbIccProfile());
        QVERIFY(markers.icc.mid(16, 4) == "RGB " && markers.icc.mid(12, 4) == "mntr");
        QCOMPARE(markers.sampling, (QList<int> {lumaSampling, 0x11, 0x11}));
    }

    void compactSvg_data()
    {
        QTest::addColumn<int>("wreathStyle");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("background");
        QTest::newRow("slender, transparent") << 0 << 800 << int(TPrintBackground::Transparent);
        QTest::newRow("full, transparent") << 2 << 800 << int(TPrintBackground::Transparent);
        QTest::newRow("full, white, 1600") << 2 << 1600 << int(TPrintBackground::White);
    }

    // The gold three-line laurel's SVG keeps its curves and shares the mirrored branch: at most 45 % of the
    // generator's file of the same outlines, drawn by rsvg-convert within an RMSE of 0.005 of it.
    void compactSvg()
    {
        if (tool("rsvg-convert").isEmpty())
            QSKIP("librsvg2-bin is not installed (scripts/install-deps.sh)");
        QFETCH(int, wreathStyle);
        QFETCH(int, width);
        QFETCH(int, background);
        TPrintExportOptions options = printOptions(TPrintFormat::Svg, TPrintBackground(background));
        options.size = TPrintSize {double(width), double(width * 443 / 800), TSizeUnit::Pixels, 300};
        Composition composition = threeLines();
        composition.wreathStyle = wreathStyle;
        const QString path = m_dir.filePath(QStringLiteral("compact.svg"));
        QVERIFY(ExportForPrint(composition, options, path).ok());
        const QByteArray reference = generatorSvg(composition, options);
        const QString referencePath = m_dir.filePath(QStringLiteral("reference.svg"));
        QFile file(referencePath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(reference) == reference.size());
        file.close();

        const qint64 size = QFileInfo(path).size();
        QVERIFY2(size <= reference.size() * 45 / 100,
            qPrintable(QStringLiteral("%1 of %2 bytes").arg(size).arg(reference.size())));
        QByteArray svg;
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        svg = written.readAll();
        QVERIFY(svg.contains("<use ")); // the second branch
        QVERIFY(svg.contains('c') || svg.contains('q'));

        const QSize pixels = PrintPixelSize(options);
        const QImage compact = rsvgPicture(path, pixels);
        const QImage generated = rsvgPicture(referencePath, pixels);
        QVERIFY(!compact.isNull() && !generated.isNull());
        const double error = rmse(compact, generated);
        QVERIFY2(error <= 0.005, qPrintable(QString::number(error)));
        // The comparison tells a shifted drawing apart.
        QVERIFY(rmse(compact.copy(1, 0, pixels.width(), pixels.height()), generated) > 0.02);
    }

    // The old export's JPEG keeps libjpeg's defaults: no profile, 4:2:0 even at quality 100.
    void oldExportJpegUnchanged()
    {
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(QColor(0xD4, 0xAF, 0x37));
        const JpegMarkers markers = jpegMarkers(PictureToJPEG(100, image));
        QVERIFY(markers.icc.isEmpty());
        QCOMPARE(markers.sampling, (QList<int> {0x22, 0x11, 0x11}));
    }
};

QTEST_MAIN(PrintProductionTest)
#include "test_print_production.moc"
