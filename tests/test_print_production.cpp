// Print production: the colour tags of PNG and JPEG pictures drawn afresh, and the JPEG's colour sampling, while the
// old export's JPEG stays as it was.
#include "composition/CompositionRenderer.h"
#include "export/ColorProfiles.h"
#include "export/ImageLibrary.h"
#include "export/OutlineRecorder.h"
#include "export/PrintExport.h"
#include "export/ThinShapes.h"
#include "render/RenderCommandLine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

#include <lcms2.h>
#include <sys/stat.h>

namespace {

// The three-line gold laurel most tests export. Line colours are TColor values with red in the low
// byte, so 0x37AFD4 is the same gold as the wreath colour QColor(0xD4, 0xAF, 0x37) below; font
// sizes fall by 6 from 28 to 22 and 16.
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

// Options for a 400 × 221 pixel export at 300 dpi in the chosen format and background; 221 is 400
// × 443 / 800 = 221.5 cut to a whole pixel.
TPrintExportOptions printOptions(FileFormat format, TPrintBackground background = TPrintBackground::Transparent)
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
    // Starts past the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, so the next chunk begins 12 + length bytes on. The loop
    // stops once fewer than 8 bytes remain; empty input gives an empty list.
    QStringList names;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        names.append(QString::fromLatin1(png.mid(at + 4, 4)));
        at += 12 + qsizetype(length);
    }
    return names;
}

// What the print JPEG test needs from the markers before the scan: the embedded ICC profile and
// each component's sampling factors.
struct JpegMarkers
{
    QByteArray icc; // the APP2 ICC_PROFILE payloads joined
    QList<int> sampling; // per component: horizontal * 16 + vertical factor
};

// Walks the JPEG's markers up to the start of the scan.
JpegMarkers jpegMarkers(const QByteArray &jpeg)
{
    // Starts after the 2-byte start-of-image marker. Each segment is 0xFF, a marker byte and a
    // big-endian length that counts itself but not the marker, so the body is length − 2 bytes and
    // the next segment starts 2 + length bytes on. The walk stops at a byte that is not 0xFF or at
    // the start of scan (0xDA), after which compressed data follows.
    JpegMarkers result;
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        if (uchar(jpeg.at(at)) != 0xFF)
            break;
        const uchar marker = uchar(jpeg.at(at + 1));
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        const QByteArray body = jpeg.mid(at + 4, length - 2);
        // An APP2 body starts with the 12-byte ICC_PROFILE identifier and two bytes of chunk
        // number and count, so the profile's bytes begin at offset 14; several chunks are joined
        // in file order.
        if (marker == 0xE2 && body.startsWith(QByteArray("ICC_PROFILE\0", 12)))
            result.icc += body.mid(14);
        // Only the baseline frame header (0xC0) is read: body byte 5 is the number of components,
        // each described in 3 bytes whose second byte packs the sampling factors, e.g. 0x22 for 2
        // × 2 and 0x11 for 1 × 1.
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

// An empty result means the program is not on PATH; the tests skip on that.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// The outlines of the export as Qt's SVG generator writes them, every curve a cut crossed as fine straight lines:
// the drawing the compact SVG must keep.
QByteArray generatorSvg(const Composition &composition, const TPrintExportOptions &options)
{
    // Draws the export once into an OutlineRecorder at its pixel size and dpi, then replays the
    // recorded outlines into QSvgGenerator. The painter is scaled from composition units to
    // pixels, e.g. 800 / CompositionWidth across, so the reference has the same geometry as the
    // compact SVG under test.
    const QSize pixels = PrintPixelSize(options);
    OutlineRecorder recorder(pixels, options.size.dpi);
    QPainter painter(&recorder);
    Composition preview = composition;
    preview.layout = Composition::Layout::Preview;
    CompositionRenderOptions render;
    render.wreath = CompositionRenderOptions::Wreath::Vector;
    render.wreathColor = options.wreathColor;
    render.textAsPaths = true;
    // Only a white background is painted here; every other choice draws on transparency.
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
    // Renders through rsvg-convert at exactly the given width and height; a failure or a run over
    // 60 seconds gives a null image, which rmse scores as the worst match.
    QProcess process;
    process.start(tool("rsvg-convert"),
        {"-w", QString::number(pixels.width()), "-h", QString::number(pixels.height()), "-f", "png", svg});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    // Premultiplied, so that rmse compares colour weighted by its alpha.
    return QImage::fromData(process.readAllStandardOutput()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Root mean square of the differences of every premultiplied channel, alpha included, 0..1: colour under a low
// alpha counts as little as it shows.
double rmse(const QImage &a, const QImage &b)
{
    // Images of different size, or a null image, score 1, the worst value.
    if (a.size() != b.size() || a.isNull())
        return 1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Each QRgb holds blue, green, red and alpha in 8-bit fields at shifts 0, 8, 16 and
            // 24; every difference is divided by 255.
            for (const int shift : {0, 8, 16, 24}) {
                const double d = (int(ra[x] >> shift & 0xFF) - int(rb[x] >> shift & 0xFF)) / 255.0;
                sum += d * d;
            }
        }
    }
    // The mean over four channels of every pixel; e.g. a 1 × 1 image with one channel off by 255
    // scores sqrt(1 / 4) = 0.5.
    return std::sqrt(sum / (4.0 * a.width() * a.height()));
}

// Runs a tool for at most 120 seconds; ok is true only for a normal exit with code 0. Standard
// output and standard error come back joined, both for parsing and as the failure message.
QString run(const QString &program, const QStringList &arguments, bool *ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished
        = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = finished;
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

// An uncompressed 8-bit grey TIFF as Ghostscript's separation device writes it, as ink 0..255 a pixel (its
// pictures are black where the plate prints).
QImage inkPlate(const QString &path)
{
    // Reads only a little-endian TIFF ("II*") and only its first directory, whose offset sits at
    // byte 4. Tags 256 and 257 give width and height, 273 and 279 the strip offsets and byte
    // counts. Any unreadable file, zero size or pixel data shorter than width × height gives a
    // null image.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray tiff = file.readAll();
    if (!tiff.startsWith("II*"))
        return QImage();
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(tiff.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(tiff.constData() + at); };
    const quint32 ifd = u32(4);
    int width = 0, height = 0;
    // Strip offsets and byte counts: the value itself for one strip, else where the list of them lies.
    quint32 lists[2] = {}, counts[2] = {}, types[2] = {};
    // Each directory entry is 12 bytes after a 2-byte entry count: tag, type, value count and the
    // value or an offset to it.
    for (int i = 0; i < u16(ifd); ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        const quint16 tag = u16(entry), type = u16(entry + 2);
        // A SHORT value (type 3) sits in the first two bytes of the value field; other types are
        // read as 32-bit.
        const quint32 value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        if (tag == 256)
            width = int(value);
        else if (tag == 257)
            height = int(value);
        else if (tag == 273 || tag == 279) {
            const int which = tag == 273 ? 0 : 1;
            lists[which] = value;
            counts[which] = u32(entry + 4);
            types[which] = type;
        }
    }
    // The i-th strip offset (which 0) or byte count (which 1), read from the list in 16 or 32 bits
    // as the entry's type says.
    const auto item = [&](int which, quint32 i) {
        if (counts[which] == 1)
            return lists[which];
        return types[which] == 3 ? quint32(u16(lists[which] + 2 * i)) : u32(lists[which] + 4 * i);
    };
    QImage plate(width, height, QImage::Format_Grayscale8);
    QByteArray pixels;
    // Strips are joined in order, one offset paired with one byte count.
    for (quint32 i = 0; i < counts[0] && i < counts[1]; ++i)
        pixels += tiff.mid(item(0, i), item(1, i));
    if (plate.isNull() || pixels.size() < qsizetype(width) * height)
        return QImage();
    for (int y = 0; y < height; ++y) {
        uchar *row = plate.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(255 - uchar(pixels.at(qsizetype(y) * width + x)));
    }
    return plate;
}

// Ink at a pixel of a plate from inkPlate: 0 is none, 255 full coverage.
int ink(const QImage &plate, int x, int y)
{
    return plate.constScanLine(y)[x];
}

} // namespace

// Export tests that write into one temporary folder; files of the same name are overwritten from
// test to test and row to row.
class PrintProductionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Exports the three-line laurel to a file in the temporary folder and returns its bytes; a
    // failed export only warns, and an unreadable file gives empty bytes, which the callers'
    // checks then fail on.
    QByteArray exported(const TPrintExportOptions &options, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        const Result<> result = ExportForPrint(threeLines(), options, path);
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
            const QStringList chunks = pngChunks(exported(printOptions(FileFormat::Png, background), "tag.png"));
            QVERIFY2(chunks.contains("sRGB"), qPrintable(chunks.join(' ')));
            // sRGB must precede the first image data chunk, as readers take colour chunks only
            // before it.
            QVERIFY(chunks.indexOf("sRGB") < chunks.indexOf("IDAT"));
            QVERIFY(!chunks.contains("iCCP")); // the two exclude each other
        }
    }

    void jpegTagsAndSampling_data()
    {
        // Quality 89 keeps halved colour (luma 2 × 2); from 90 on luma is 1 × 1 as well, and both
        // colour components are 1 × 1 in every row.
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
        TPrintExportOptions options = printOptions(FileFormat::Jpeg, TPrintBackground::White);
        options.jpegQuality = quality;
        const JpegMarkers markers = jpegMarkers(exported(options, "tag.jpg"));
        // The joined APP2 payloads must be byte for byte the sRGB profile the export embeds.
        QCOMPARE(markers.icc, SrgbIccProfile());
        // ICC header fields: bytes 12–15 hold the device class (a monitor profile) and bytes 16–19
        // the colour space.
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
        TPrintExportOptions options = printOptions(FileFormat::Svg, TPrintBackground(background));
        // Integer arithmetic keeps the 800:443 proportion: 800 gives 443 and 1600 gives 886.
        options.size = TPrintSize {double(width), double(width * 443 / 800), TSizeUnit::Pixels, 300};
        Composition composition = threeLines();
        composition.wreathStyle = wreathStyle;
        const QString path = m_dir.filePath(QStringLiteral("compact.svg"));
        QVERIFY(ExportForPrint(composition, options, path).ok());
        // The reference has the same composition and options, written by Qt's generator, and is
        // kept on disk so rsvg-convert can draw it.
        const QByteArray reference = generatorSvg(composition, options);
        const QString referencePath = m_dir.filePath(QStringLiteral("reference.svg"));
        QFile file(referencePath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(reference) == reference.size());
        file.close();

        const qint64 size = QFileInfo(path).size();
        // Integer percentage: a 100000-byte reference allows at most 45000 bytes.
        QVERIFY2(size <= reference.size() * 45 / 100,
            qPrintable(QStringLiteral("%1 of %2 bytes").arg(size).arg(reference.size())));
        QByteArray svg;
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        svg = written.readAll();
        QVERIFY(svg.contains("<use ")); // the second branch
        // The path data must hold curve commands rather than only straight segments.
        QVERIFY(svg.contains('c') || svg.contains('q'));

        const QSize pixels = PrintPixelSize(options);
        // Both files are drawn by the same renderer at the same pixel size, so differences come
        // from the drawings, not the renderers.
        const QImage compact = rsvgPicture(path, pixels);
        const QImage generated = rsvgPicture(referencePath, pixels);
        QVERIFY(!compact.isNull() && !generated.isNull());
        const double error = rmse(compact, generated);
        QVERIFY2(error <= 0.005, qPrintable(QString::number(error)));
        // The comparison tells a shifted drawing apart.
        QVERIFY(rmse(compact.copy(1, 0, pixels.width(), pixels.height()), generated) > 0.02);
    }

    // Foil choice, bleed in millimetres and background; 2.54 mm is 0.1 inch, 30 whole pixels at
    // 300 dpi.
    void pdfxDocument_data()
    {
        QTest::addColumn<int>("foil");
        QTest::addColumn<double>("bleed");
        QTest::addColumn<int>("background");
        QTest::newRow("no foil, no bleed, white") << int(TFoil::None) << 0.0 << int(TPrintBackground::White);
        QTest::newRow("wreath foil, 2.54 mm bleed, black")
            << int(TFoil::Wreath) << 2.54 << int(TPrintBackground::Black);
        QTest::newRow("text foil, transparent") << int(TFoil::Text) << 0.0 << int(TPrintBackground::Transparent);
    }

    // A CMYK PDF/X-4 of the laurel: checked clean by qpdf, its boxes as chosen, its identification, output intent
    // and metadata in place, and, through Ghostscript's separations, the foil plate carrying exactly the chosen
    // element with no process ink under it (but for the trap at its edge) and the background reaching into the
    // bleed.
    void pdfxDocument()
    {
        // The checks need qpdf, pdfinfo and Ghostscript; without any one the test is skipped.
        if (tool("qpdf").isEmpty() || tool("pdfinfo").isEmpty() || tool("gs").isEmpty())
            QSKIP("qpdf, poppler-utils and ghostscript are needed (scripts/install-deps.sh)");
        QFETCH(int, foil);
        QFETCH(double, bleed);
        QFETCH(int, background);
        TPrintExportOptions options = printOptions(FileFormat::Pdf, TPrintBackground(background));
        // 4 x 2.21 in: whole pixels at 300 dpi, as is the bleed, so that the plates line up with pictures.
        options.size = TPrintSize {1200, 663, TSizeUnit::Pixels, 300};
        options.color = TPrintColor::Cmyk;
        options.foil = TFoil(foil);
        options.bleedMillimetres = bleed;
        const QString pdf = m_dir.filePath(QStringLiteral("press.pdf"));
        const Result<> written = ExportForPrint(threeLines(), options, pdf);
        QVERIFY2(written.ok(), qPrintable(written.message()));

        bool ok = false;
        // qpdf --check prints this phrase only when the file has no syntax or stream errors.
        const QString check = run(tool("qpdf"), {"--check", pdf}, &ok);
        QVERIFY2(ok && check.contains("No syntax or stream encoding errors"), qPrintable(check));
        const QString boxes = run(tool("pdfinfo"), {"-box", pdf}, &ok);
        QVERIFY2(ok, qPrintable(boxes));
        // Points per millimetre, about 2.835.
        const double pt = 72 / 25.4;
        // Reads "Name: x1 y1 x2 y2" from pdfinfo's box listing; a missing box gives an empty
        // rectangle, which fails the comparison below.
        const auto box = [&](const char *name) {
            const QRegularExpressionMatch m = QRegularExpression(
                QLatin1String(name) + QStringLiteral(":\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)"))
                                                  .match(boxes);
            return m.hasMatch() ? QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))
                                : QRectF();
        };
        // The trim box sits inside the bleed on every side: 4 in is 288 pt and 2.21 in 159.12 pt,
        // so a 2.54 mm bleed (7.2 pt) gives a 302.4 × 173.52 pt media box.
        const QRectF trim(bleed * pt, bleed * pt, 4 * 72, 2.21 * 72);
        const QRectF media(0, 0, 4 * 72 + 2 * bleed * pt, 2.21 * 72 + 2 * bleed * pt);
        // Without marks the bleed box and the media box are the same rectangle.
        for (const auto &[name, want] :
            {std::pair("TrimBox", trim), std::pair("BleedBox", media), std::pair("MediaBox", media)}) {
            const QRectF got = box(name);
            QVERIFY2(qAbs(got.left() - want.left()) < 0.01 && qAbs(got.top() - want.top()) < 0.01
                    && qAbs(got.right() - want.right()) < 0.01 && qAbs(got.bottom() - want.bottom()) < 0.01,
                qPrintable(boxes));
        }
        QVERIFY2(boxes.contains(QRegularExpression("PDF version:\\s+1.6")), qPrintable(boxes));

        const QString plain = m_dir.filePath(QStringLiteral("plain.pdf"));
        // --qdf with object streams off writes every stream uncompressed, so dictionaries and XMP
        // can be searched as plain bytes.
        run(tool("qpdf"), {"--qdf", "--object-streams=disable", pdf, plain}, &ok);
        QVERIFY(ok);
        QFile file(plain);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The output intent, the PDF/X-4 version both in the document dictionary and in XMP, the
        // title made of the three lines joined by " / ", and the trapped flag.
        for (const char *part : {"/OutputIntents", "/S /GTS_PDFX", "/DestOutputProfile", "/GTS_PDFXVersion (PDF/X-4)",
                 "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>",
                 "Best Picture / Corvanta Film Days / 2024</rdf:li>", "/Trapped /False"})
            QVERIFY2(text.contains(part), part);
        // Neither an RGB colour space nor the RGB fill operator may appear: a CMYK document draws
        // every colour in CMYK.
        QVERIFY(!text.contains("/DeviceRGB") && !text.contains(" rg\n"));
        // A Separation colour space named Foil exists exactly when a foil was chosen.
        QCOMPARE(
            QString::fromLatin1(text).contains(QRegularExpression("/Separation\\s+/Foil")), foil != int(TFoil::None));

        // The plates at the page's own resolution.
        const QString plates = m_dir.filePath(QStringLiteral("plate.tif"));
        // tiffsep writes one picture per plate, named after the output with the ink in brackets;
        // rendering at 300 dpi, the page's own resolution, lines plate pixels up with export
        // pixels.
        run(tool("gs"),
            {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiffsep", "-sCompression=none", "-r300", "-o", plates, pdf}, &ok);
        QVERIFY(ok);
        const auto plate = [&](const char *name) {
            return inkPlate(m_dir.filePath(QStringLiteral("plate(%1).tif").arg(QLatin1String(name))));
        };
        const QImage process[] = {plate("Cyan"), plate("Magenta"), plate("Yellow"), plate("Black")};
        const QSize pixels = PrintPixelSize(options);
        const int margin = PrintBleedPixels(options);
        // The plates cover the page and its bleed: with a 30 pixel bleed 1200 × 663 becomes 1260 ×
        // 723.
        QCOMPARE(process[3].size(), pixels + QSize(2 * margin, 2 * margin));
        if (background == int(TPrintBackground::Black)) {
            // The corner pixel lies in the bleed: a black background there prints full black and
            // no cyan.
            QCOMPARE(ink(process[3], 0, 0), 255); // the bleed is background too
            QCOMPARE(ink(process[0], 0, 0), 0);
        }
        if (foil == int(TFoil::None))
            return;
        const QImage foilPlate = plate("Foil");
        QCOMPARE(foilPlate.size(), process[3].size());
        // The element alone, as a picture of the same pixels.
        Composition element = threeLines();
        if (foil == int(TFoil::Wreath)) {
            for (CompositionLine &line : element.lines)
                line.text.clear();
        } else {
            element.wreathStyle = -1;
        }
        // Same size and dpi but transparent, RGB, without foil or bleed, so its pixel (x, y) is
        // plate pixel (x + margin, y + margin) and its alpha marks where the element is.
        TPrintExportOptions alone = options;
        alone.format = FileFormat::Png;
        alone.background = TPrintBackground::Transparent;
        alone.color = TPrintColor::Rgb;
        alone.foil = TFoil::None;
        alone.bleedMillimetres = 0;
        const QString png = m_dir.filePath(QStringLiteral("element.png"));
        QVERIFY(ExportForPrint(element, alone, png).ok());
        const QImage shape = QImage(png).convertToFormat(QImage::Format_ARGB32);
        // Ghostscript paints every pixel an outline touches: the plate may reach a pixel beyond the element's
        // anti-aliased edge, never further, and covers every pixel the element covers fully.
        qint64 covered = 0, outside = 0, missing = 0, inkUnderFoil = 0;
        // The one-pixel border is skipped so the 3 × 3 neighbourhood below stays inside the
        // picture.
        for (int y = 1; y + 1 < pixels.height(); ++y) {
            for (int x = 1; x + 1 < pixels.width(); ++x) {
                const int f = ink(foilPlate, x + margin, y + margin);
                // Well inside: every pixel of the 7 × 7 window around this one is fully covered;
                // the bounds keep that window inside the picture.
                bool nearShape = false, inside = x > 2 && y > 2 && x + 3 < pixels.width() && y + 3 < pixels.height();
                for (int dy = -3; dy <= 3 && inside; ++dy) {
                    for (int dx = -3; dx <= 3; ++dx)
                        inside = inside && qAlpha(shape.pixel(x + dx, y + dy)) == 255;
                }
                // Near the shape: any covered pixel in the 3 × 3 neighbourhood, allowing the plate
                // one pixel beyond the anti-aliased edge.
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx)
                        nearShape = nearShape || qAlpha(shape.pixel(x + dx, y + dy)) > 0;
                }
                const bool solid = qAlpha(shape.pixel(x, y)) == 255;
                covered += solid;
                // A fully covered pixel whose foil plate is not at full ink.
                missing += solid && f < 255;
                // Foil ink where the element has nothing within one pixel.
                outside += f > 0 && !nearShape;
                // Well inside the foil (two pixels from its edge: the trap and Ghostscript's pixel) no process ink
                // prints.
                if (inside) {
                    for (const QImage &p : process)
                        inkUnderFoil += ink(p, x + margin, y + margin) > 0;
                }
            }
        }
        // Enough solid pixels to show the element was found at all, so the zero counts below
        // cannot pass on an empty picture.
        QVERIFY2(covered > 1000, qPrintable(QString::number(covered)));
        QCOMPARE(missing, 0);
        QCOMPARE(outside, 0);
        QCOMPARE(inkUnderFoil, 0);
    }

    // Black paint around the gold wreath has ink to spread under the foil; on white paper there is
    // none.
    void foilTrap_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<bool>("inkAround");
        QTest::newRow("gold wreath on black") << int(TPrintBackground::Black) << true;
        QTest::newRow("gold wreath on white paper") << int(TPrintBackground::White) << false;
    }

    // The ink around a foil spreads under its edge by the trap: on the separations, the pixels just inside the
    // foil's edge carry the background's black alone, never the foiled wreath's own colour; on paper there is no
    // ink to spread, the rim stays bare and a warning says so.
    void foilTrap()
    {
        if (tool("gs").isEmpty())
            QSKIP("ghostscript is needed (scripts/install-deps.sh)");
        QFETCH(int, background);
        QFETCH(bool, inkAround);
        TPrintExportOptions options = printOptions(FileFormat::Pdf, TPrintBackground(background));
        // At 600 dpi the 800 pixels are 1.33 inches wide.
        options.size = TPrintSize {800, 443, TSizeUnit::Pixels, 600}; // 0.25 pt: two pixels
        options.color = TPrintColor::Cmyk;
        options.foil = TFoil::Wreath;
        options.wreathColor = QColor(0xD4, 0xAF, 0x37);
        const QString pdf = m_dir.filePath(QStringLiteral("trap.pdf"));
        const Result<> written = ExportForPrint(threeLines(), options, pdf);
        QVERIFY2(written.ok(), qPrintable(written.message()));
        // The trap warning is empty exactly when there is ink around the foil to spread.
        QCOMPARE(PrintTrapWarning(threeLines(), options).isEmpty(), inkAround);
        bool ok = false;
        const QString plates = m_dir.filePath(QStringLiteral("trap.tif"));
        run(tool("gs"),
            {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiffsep", "-sCompression=none", "-r600", "-o", plates, pdf}, &ok);
        QVERIFY(ok);
        const auto plate = [&](const char *name) {
            return inkPlate(m_dir.filePath(QStringLiteral("trap(%1).tif").arg(QLatin1String(name))));
        };
        const QImage foil = plate("Foil");
        const QImage process[] = {plate("Cyan"), plate("Magenta"), plate("Yellow"), plate("Black")};
        QVERIFY(!foil.isNull() && foil.size() == process[3].size());
        // The foil's rim: foil pixels beside a pixel without foil.
        qint64 rim = 0, trapped = 0, bare = 0;
        for (int y = 1; y + 1 < foil.height(); ++y) {
            for (int x = 1; x + 1 < foil.width(); ++x) {
                // Rim pixels carry full foil and have at least one of their four neighbours
                // without foil; a pixel whose neighbours all carry some foil is skipped.
                if (ink(foil, x, y) < 255
                    || std::min({ink(foil, x - 1, y), ink(foil, x + 1, y), ink(foil, x, y - 1), ink(foil, x, y + 1)})
                        > 0)
                    continue;
                ++rim;
                // Any cyan, magenta or yellow ink here would be the wreath's own gold printed
                // under the foil.
                const bool colour = ink(process[0], x, y) || ink(process[1], x, y) || ink(process[2], x, y);
                // Trapped rim: the background's black alone at full ink. Bare rim: no ink on any
                // plate.
                trapped += !colour && ink(process[3], x, y) == 255;
                bare += !colour && ink(process[3], x, y) == 0;
            }
        }
        QVERIFY2(rim > 1000, qPrintable(QString::number(rim)));
        const qint64 want = inkAround ? trapped : bare;
        // At least 97 % of the rim, in integers: a rim of 2000 pixels needs 1940.
        QVERIFY2(want * 100 >= rim * 97, qPrintable(QStringLiteral("%1 of %2").arg(want).arg(rim)));
    }

    // A flat gold finish with the default plate name, against a silver finish with a plate named
    // "Silver Foil".
    void foilNameAndPreview_data()
    {
        QTest::addColumn<int>("finish");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("gold"); // else grey
        QTest::newRow("gold ink, default name") << int(WreathFinish::Flat) << QString() << true;
        QTest::newRow("silver finish, own name") << int(WreathFinish::Silver) << "Silver Foil" << false;
    }

    // The foil plate carries the name asked for, and viewers without the plate show the foil in the foiled
    // element's metal: silver as grey, not gold.
    void foilNameAndPreview()
    {
        if (tool("gs").isEmpty())
            QSKIP("ghostscript is needed (scripts/install-deps.sh)");
        QFETCH(int, finish);
        QFETCH(QString, name);
        QFETCH(bool, gold);
        Composition composition = threeLines();
        // Wreath and text get the same finish, since foil All covers both.
        composition.finish = WreathFinish(finish);
        composition.textFinish = WreathFinish(finish);
        TPrintExportOptions options = printOptions(FileFormat::Pdf, TPrintBackground::White);
        options.color = TPrintColor::Cmyk;
        options.foil = TFoil::All;
        if (!name.isEmpty())
            options.foilName = name;
        const QString pdf = m_dir.filePath(QStringLiteral("named.pdf"));
        const Result<> written = ExportForPrint(composition, options, pdf);
        QVERIFY2(written.ok(), qPrintable(written.message()));
        bool ok = false;
        run(tool("gs"),
            {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiffsep", "-sCompression=none", "-r72", "-o",
                m_dir.filePath(QStringLiteral("named.tif")), pdf},
            &ok);
        QVERIFY(ok);
        // tiffsep names each plate file after its separation, so the plate is found under the
        // chosen name, or Foil when none was set.
        const QImage plate = inkPlate(
            m_dir.filePath(QStringLiteral("named(%1).tif").arg(name.isEmpty() ? QStringLiteral("Foil") : name)));
        QVERIFY(!plate.isNull());
        const QString png = m_dir.filePath(QStringLiteral("named.png"));
        // The composite picture is what a viewer shows without the foil plate.
        run(tool("gs"), {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=png16m", "-r72", "-o", png, pdf}, &ok);
        QVERIFY(ok);
        const QImage shown = QImage(png).convertToFormat(QImage::Format_RGB32);
        qint64 foiled = 0, golden = 0;
        for (int y = 0; y < shown.height() && y < plate.height(); ++y) {
            for (int x = 0; x < shown.width() && x < plate.width(); ++x) {
                if (ink(plate, x, y) < 255)
                    continue;
                ++foiled;
                const QRgb rgb = shown.pixel(x, y);
                // Golden: red above blue by more than 60, e.g. the gold's 212 against 55; a grey
                // keeps the two close.
                golden += qRed(rgb) - qBlue(rgb) > 60;
            }
        }
        QVERIFY2(foiled > 100, qPrintable(QString::number(foiled)));
        // Gold must show in more than 90 % of foiled pixels, silver in none.
        QVERIFY2(gold ? golden * 10 > foiled * 9 : golden == 0,
            qPrintable(QStringLiteral("%1 of %2 golden").arg(golden).arg(foiled)));
    }

    // Only a black background without bleed is warned of; bleed, white paper and transparency are
    // not.
    void colouredPaperWantsBleed_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<double>("bleed");
        QTest::addColumn<bool>("warned");
        QTest::newRow("black to the trim") << int(TPrintBackground::Black) << 0.0 << true;
        QTest::newRow("black with bleed") << int(TPrintBackground::Black) << 3.0 << false;
        QTest::newRow("white paper") << int(TPrintBackground::White) << 0.0 << false;
        QTest::newRow("transparent") << int(TPrintBackground::Transparent) << 0.0 << false;
    }

    // A coloured background that runs to the trim of a print PDF without bleed is warned of.
    void colouredPaperWantsBleed()
    {
        QFETCH(int, background);
        QFETCH(double, bleed);
        QFETCH(bool, warned);
        TPrintExportOptions options = printOptions(FileFormat::Pdf, TPrintBackground(background));
        options.color = TPrintColor::Cmyk;
        options.bleedMillimetres = bleed;
        QCOMPARE(!PrintBleedWarning(threeLines(), options).isEmpty(), warned);
    }

    // 60 % cyan is 0.6 × 255 = 153 on the plate; plain black and black lines on white carry no
    // cyan.
    void richBlack_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<int>("cyan"); // the most cyan on the page, 0..255
        QTest::newRow("black background, rich") << int(TPrintBackground::Black) << true << 153;
        QTest::newRow("black background, plain") << int(TPrintBackground::Black) << false << 0;
        QTest::newRow("black lines on white, rich") << int(TPrintBackground::White) << true << 0;
    }

    // --rich-black lays 60/40/40/100 under a black background and leaves black lines and text on black alone.
    void richBlack()
    {
        if (tool("gs").isEmpty())
            QSKIP("ghostscript is needed (scripts/install-deps.sh)");
        QFETCH(int, background);
        QFETCH(bool, rich);
        QFETCH(int, cyan);
        Composition composition = threeLines();
        // Lines and wreath all black, so any cyan comes from the rich black alone.
        for (CompositionLine &line : composition.lines)
            line.color = 0;
        TPrintExportOptions options = printOptions(FileFormat::Pdf, TPrintBackground(background));
        options.wreathColor = QColor(Qt::black);
        options.color = TPrintColor::Cmyk;
        options.richBlack = rich;
        const QString pdf = m_dir.filePath(QStringLiteral("rich.pdf"));
        QVERIFY(ExportForPrint(composition, options, pdf).ok());
        bool ok = false;
        run(tool("gs"),
            {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiffsep", "-sCompression=none", "-r72", "-o",
                m_dir.filePath(QStringLiteral("rich.tif")), pdf},
            &ok);
        QVERIFY(ok);
        const QImage plate = inkPlate(m_dir.filePath(QStringLiteral("rich(Cyan).tif")));
        QVERIFY(!plate.isNull());
        // The highest cyan anywhere on the page; one step of tolerance allows rounding in the
        // separation.
        int most = 0;
        for (int y = 0; y < plate.height(); ++y) {
            for (int x = 0; x < plate.width(); ++x)
                most = std::max(most, ink(plate, x, y));
        }
        QVERIFY2(qAbs(most - cyan) <= 1, qPrintable(QString::number(most)));
    }

    // The margin as typed for the batch tool; 0.6 in is 15.24 mm, about a fifth of the 75 mm width
    // used below.
    void safeMargin_data()
    {
        QTest::addColumn<QString>("margin"); // as --safe-margin takes it; empty: the default
        QTest::addColumn<bool>("warned");
        QTest::newRow("default 3 mm, the top line at the top") << QString() << true;
        QTest::newRow("no check") << "0" << false;
        QTest::newRow("a hair") << "0.05mm" << false;
        QTest::newRow("a fifth of the page") << "0.6in" << true;
    }

    // Text whose ink lies within the safe margin of the trim is warned of; the batch tool takes the margin.
    void safeMargin()
    {
        QFETCH(QString, margin);
        QFETCH(bool, warned);
        Composition composition = threeLines();
        // At 72 the top line's ink reaches into the default 3 mm margin; 0.05 mm is too narrow for
        // it to reach.
        composition.lines[0].fontSize = 72; // fills its band up to the trim
        // 75 × 41.5 mm keeps about the 800:443 proportion of the composition.
        QStringList arguments {"p.cva", "-o", "x.pdf", "--color", "cmyk", "--size", "75x41.5mm"};
        if (!margin.isEmpty())
            arguments << "--safe-margin" << margin;
        RenderCommandLine commandLine;
        QVERIFY2(commandLine.parse(arguments), qPrintable(commandLine.errorString));
        const QString warning = PrintSafeMarginWarning(composition, commandLine.printOptions);
        // An empty warning must go with a row that expects none, and the reverse.
        QVERIFY2(warning.isEmpty() != warned, qPrintable(warning));
    }

    // Negative points mark a refused command line: a trap without unit, over the width allowed, or
    // without foil; a foil name that is a process ink or has no foil; an RGB profile; a missing
    // profile. 0.1 mm is 0.1 × 72 / 25.4 ≈ 0.283 pt.
    void trapOption_data()
    {
        QTest::addColumn<QStringList>("trap");
        QTest::addColumn<double>("points"); // negative: refused
        QTest::newRow("default") << QStringList {"--foil", "all"} << 0.25;
        QTest::newRow("points") << QStringList {"--foil", "all", "--trap", "0.5pt"} << 0.5;
        QTest::newRow("millimetres") << QStringList {"--foil", "text", "--trap=0.1mm"} << 0.1 * 72 / 25.4;
        QTest::newRow("none") << QStringList {"--foil", "all", "--trap", "0"} << 0.0;
        QTest::newRow("no unit") << QStringList {"--foil", "all", "--trap", "0.25"} << -1.0;
        QTest::newRow("too wide") << QStringList {"--foil", "all", "--trap", "3pt"} << -1.0;
        QTest::newRow("without foil") << QStringList {"--trap", "0.5pt"} << -1.0;
        QTest::newRow("foil name") << QStringList {"--foil", "all", "--foil-name", "Silver Foil"} << 0.25;
        QTest::newRow("foil name of a process ink") << QStringList {"--foil", "all", "--foil-name", "black"} << -1.0;
        QTest::newRow("foil name without foil") << QStringList {"--foil-name", "Silver"} << -1.0;
        QTest::newRow("rich black") << QStringList {"--rich-black"} << 0.25;
        QTest::newRow("a shop's CMYK profile")
            << QStringList {"--cmyk-profile", "/usr/share/color/icc/ghostscript/default_cmyk.icc"} << 0.25;
        QTest::newRow("an RGB profile as CMYK")
            << QStringList {"--cmyk-profile", "/usr/share/color/icc/sRGB.icc"} << -1.0;
        QTest::newRow("no such CMYK profile") << QStringList {"--cmyk-profile", "/no/such/press.icc"} << -1.0;
    }

    // --trap sets how far the ink spreads under the foil, --foil-name names its plate, with a foil only;
    // --cmyk-profile takes a readable CMYK output profile only, and says why not.
    void trapOption()
    {
        QFETCH(QStringList, trap);
        QFETCH(double, points);
        RenderCommandLine commandLine;
        // Every row is a CMYK PDF; parse must succeed exactly for the rows with a trap of zero or
        // more.
        QCOMPARE(commandLine.parse(QStringList {"p.cva", "-o", "x.pdf", "--color", "cmyk"} + trap), points >= 0);
        if (points >= 0)
            QVERIFY(qAbs(commandLine.printOptions.trapPoints - points) < 1e-9);
        if (points >= 0 && trap.contains("--foil-name"))
            QCOMPARE(commandLine.printOptions.foilName, trap.last());
        // The rich-black flag follows the option's presence, checked on refused lines as well.
        QCOMPARE(commandLine.printOptions.richBlack, trap.contains("--rich-black"));
        if (trap.contains("--cmyk-profile")) {
            // A refused profile leaves the path empty and its error names the file.
            QCOMPARE(commandLine.printOptions.cmykProfile, points >= 0 ? trap.last() : QString());
            QVERIFY2(points >= 0 || commandLine.errorString.contains(trap.last()), qPrintable(commandLine.errorString));
        }
    }

    // Pure black, grey and near-blacks with a slight tint must print on black alone; navy and dark
    // navy need colour ink.
    void greysOnBlackOnly_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("blackOnly");
        QTest::newRow("black") << QColor(Qt::black) << true;
        QTest::newRow("grey") << QColor(0x80, 0x80, 0x80) << true;
        QTest::newRow("navy") << QColor(0, 0, 0x80) << false;
        QTest::newRow("near black, bluish") << QColor(0x0A, 0x0A, 0x0C) << true;
        QTest::newRow("near black, reddish") << QColor(0x01, 0, 0) << true;
        QTest::newRow("dark navy") << QColor(0, 0, 0x30) << false;
    }

    // Ghostscript's ink coverage: black and grey text and wreath, and colours a hair from black, print on the black
    // plate alone.
    void greysOnBlackOnly()
    {
        if (tool("gs").isEmpty())
            QSKIP("ghostscript is not installed (scripts/install-deps.sh)");
        QFETCH(QColor, color);
        QFETCH(bool, blackOnly);
        Composition composition = threeLines();
        for (CompositionLine &line : composition.lines)
            line.color = TColor(color.red() | color.green() << 8 | color.blue() << 16);
        TPrintExportOptions options = printOptions(FileFormat::Pdf, TPrintBackground::White);
        options.wreathColor = color;
        options.color = TPrintColor::Cmyk;
        const QString pdf = m_dir.filePath(QStringLiteral("grey.pdf"));
        QVERIFY(ExportForPrint(composition, options, pdf).ok());
        bool ok = false;
        // Ghostscript's inkcov device prints each page's C, M, Y and K coverage to standard
        // output; the first four numbers are the single page's.
        const QString coverage
            = run(tool("gs"), {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=inkcov", "-o", "-", pdf}, &ok);
        QVERIFY2(ok, qPrintable(coverage));
        const QStringList values = coverage.simplified().split(' ');
        QVERIFY2(values.size() >= 4, qPrintable(coverage));
        const double c = values[0].toDouble(), m = values[1].toDouble(), y = values[2].toDouble(),
                     k = values[3].toDouble();
        // Some black must print, so the check below cannot pass on an empty page.
        QVERIFY2(k > 0.01, qPrintable(coverage));
        // Exactly zero cyan, magenta and yellow for the black-only rows, and some colour ink for
        // the others.
        QCOMPARE(c == 0 && m == 0 && y == 0, blackOnly);
    }

    // Bleed is expected in millimetres: 0.125 in is 3.175 mm and 30 pixels at 254 dpi (10 pixels a
    // millimetre) are 3.0 mm. Refused rows cover foil without CMYK, unknown foil, CMYK outside
    // PDF, bleed for SVG, RGB PDF or the plain JPEG, bleed without unit or over 20 mm, and a size
    // that bleed pushes past 9999 pixels.
    void batchOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("foil");
        QTest::addColumn<double>("bleed"); // mm
        // Stored as int, the columns' type, and compared as int below.
        const int rgb = int(TPrintColor::Rgb), cmyk = int(TPrintColor::Cmyk), none = int(TFoil::None);
        QTest::newRow("CMYK PDF, wreath foil, 3 mm bleed")
            << QStringList {"p.cva", "-o", "x.pdf", "--color", "CMYK", "--foil", "wreath", "--bleed", "3mm"} << true
            << cmyk << int(TFoil::Wreath) << 3.0;
        QTest::newRow("PNG, bleed in inches")
            << QStringList {"p.cva", "-o", "x.png", "--bleed=0.125in"} << true << rgb << none << 3.175;
        QTest::newRow("sharp JPEG, bleed in pixels at 254 dpi")
            << QStringList {"p.cva", "-o", "x.jpg", "--sharp", "--dpi", "254", "--bleed", "30px"} << true << rgb << none
            << 3.0;
        QTest::newRow("RGB PDF as before")
            << QStringList {"p.cva", "-o", "x.pdf", "--color", "rgb"} << true << rgb << none << 0.0;
        QTest::newRow("foil without CMYK")
            << QStringList {"p.cva", "-o", "x.pdf", "--foil", "text"} << false << rgb << none << 0.0;
        QTest::newRow("unknown foil") << QStringList {"p.cva", "-o", "x.pdf", "--color", "cmyk", "--foil", "gold"}
                                      << false << rgb << none << 0.0;
        QTest::newRow("CMYK PNG") << QStringList {"p.cva", "-o", "x.png", "--color", "cmyk"} << false << rgb << none
                                  << 0.0;
        QTest::newRow("bleed for SVG") << QStringList {"p.cva", "-o", "x.svg", "--bleed", "3mm"} << false << rgb << none
                                       << 0.0;
        QTest::newRow("bleed for RGB PDF")
            << QStringList {"p.cva", "-o", "x.pdf", "--bleed", "3mm"} << false << rgb << none << 0.0;
        QTest::newRow("bleed without unit")
            << QStringList {"p.cva", "-o", "x.png", "--bleed", "3"} << false << rgb << none << 0.0;
        QTest::newRow("bleed over 20 mm")
            << QStringList {"p.cva", "-o", "x.png", "--bleed", "21mm"} << false << rgb << none << 0.0;
        QTest::newRow("bleed for the enlarged capture")
            << QStringList {"p.cva", "-o", "x.jpg", "--bleed", "3mm"} << false << rgb << none << 0.0;
        QTest::newRow("bleed beyond 9999 pixels")
            << QStringList {"p.cva", "-o", "x.png", "--size", "9990x5000", "--bleed", "1mm"} << false << rgb << none
            << 0.0;
    }

    // The batch tool reads --color, --foil and --bleed into the export's options, and refuses them where the
    // format cannot hold them.
    void batchOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(int, color);
        QFETCH(int, foil);
        QFETCH(double, bleed);
        RenderCommandLine commandLine;
        QCOMPARE(commandLine.parse(arguments), accepted);
        if (!accepted) {
            // A refused line must say why.
            QVERIFY(!commandLine.errorString.isEmpty());
            return;
        }
        QCOMPARE(int(commandLine.printOptions.color), color);
        QCOMPARE(int(commandLine.printOptions.foil), foil);
        QVERIFY(qAbs(commandLine.printOptions.bleedMillimetres - bleed) < 1e-9);
    }

    // find(3, 9) reports strips under 3 pixels wide and at least 9 long. 1 and 2 pixel lines and a
    // 2 pixel gap are found; a 6 pixel bar, a 5 pixel gap, a tip's taper and a 2 pixel border
    // against the mask's edge are not. "both" holds two 20 pixel bars 2 pixels apart and a 1 pixel
    // line.
    void thinShapes_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("found"); // strips narrower than 3 pixels, at least 9 long
        QTest::addColumn<bool>("gap");
        QTest::addColumn<double>("width"); // the thinnest's width, to a pixel
        QTest::newRow("a line 1 px wide") << "line 1" << 1 << false << 1.0;
        QTest::newRow("a line 2 px wide") << "line 2" << 1 << false << 1.0;
        QTest::newRow("a bar 6 px wide") << "line 6" << 0 << false << 0.0;
        QTest::newRow("a gap 2 px wide") << "gap 2" << 1 << true << 1.0;
        QTest::newRow("a gap 5 px wide") << "gap 5" << 0 << false << 0.0;
        QTest::newRow("a tip") << "tip" << 0 << false << 0.0;
        QTest::newRow("an area 2 px from the edge") << "edge" << 0 << false << 0.0;
        QTest::newRow("a line and a gap") << "both" << 2 << false << 1.0;
    }

    // The strips a disc of the limit's width cannot reach, covered and uncovered: lines and gaps below it, not the
    // taper of a tip nor the edge of the mask.
    void thinShapes()
    {
        QFETCH(QString, shape);
        QFETCH(int, found);
        QFETCH(bool, gap);
        QFETCH(double, width);
        // Alpha 0 everywhere: nothing covered yet.
        QImage mask(100, 60, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter painter(&mask);
            const QColor ink(0, 0, 0, 255);
            if (shape.startsWith(QLatin1String("line ")))
                painter.fillRect(10, 30, 80, shape.mid(5).toInt(), ink);
            if (shape.startsWith(QLatin1String("gap "))) {
                // Two full-width bands leaving an uncovered gap as high as the number after "gap
                // ".
                painter.fillRect(0, 0, 100, 30, ink);
                painter.fillRect(0, 30 + shape.mid(4).toInt(), 100, 30, ink);
            }
            if (shape == QLatin1String("tip"))
                painter.fillPath(
                    [] {
                        QPainterPath path;
                        // A triangle 40 pixels high at x 10 narrowing to a point at x 60.
                        path.addPolygon(QPolygonF({QPointF(10, 10), QPointF(60, 30), QPointF(10, 50)}));
                        return path;
                    }(),
                    ink);
            if (shape == QLatin1String("edge"))
                painter.fillRect(2, 2, 96, 56, ink);
            if (shape == QLatin1String("both")) {
                painter.fillRect(10, 5, 80, 20, ink);
                painter.fillRect(10, 27, 80, 20, ink);
                painter.fillRect(10, 55, 80, 1, ink);
            }
        }
        const QList<TThinShape> shapes = TThinShapes(mask).find(3, 9);
        QCOMPARE(shapes.size(), found);
        if (found == 0)
            return;
        QCOMPARE(shapes.first().gap, gap);
        QCOMPARE(shapes.first().width, width);
        // The lines and gap run about 80 pixels, so the strip found must span nearly all of it.
        QVERIFY(shapes.first().length >= 78);
    }

    // Each row's warning text must appear in the check's message; the text row also lowers the
    // foil's limit to 0.5 mm through --min-foil-line.
    void thinLinesOfEveryLook_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<int>("foil");
        QTest::addColumn<double>("width"); // millimetres
        QTest::addColumn<QStringList>("arguments"); // more batch options
        QTest::addColumn<QString>("warning"); // what it says, empty for none
        QTest::newRow("drawn laurel on foil, 100 mm")
            << "Laurel" << int(TFoil::Wreath) << 100.0 << QStringList() << "The foil's thinnest line or gap is";
        QTest::newRow("drawn laurel in ink, 40 mm")
            << "Laurel" << int(TFoil::None) << 40.0 << QStringList() << "a gap in the wreath, below the 0.10 mm";
        QTest::newRow("text on foil, 150 mm, finisher asks 0.5 mm")
            << "" << int(TFoil::Text) << 150.0 << QStringList {"--min-foil-line", "0.5"}
            << "mm, a stroke of line 3, below the 0.50 mm foil holds";
    }

    // The thin-line check measures what is drawn, fills and gaps alike, with the look, finish and paper the batch
    // gives, and names the element.
    void thinLinesOfEveryLook()
    {
        QFETCH(QString, look);
        QFETCH(int, foil);
        QFETCH(double, width);
        QFETCH(QStringList, arguments);
        QFETCH(QString, warning);
        // Indexed by the foil's int value; index 0 goes unused since no foil adds no --foil.
        const QString foilName[] = {"", "wreath", "text", "all"};
        arguments.prepend("in.cva");
        // The height keeps the composition's proportion, e.g. 100 mm wide is 100 ×
        // CompositionHeight / CompositionWidth mm high.
        arguments << "-o"
                  << "out.pdf"
                  << "--size" << QStringLiteral("%1x%2mm").arg(width).arg(width * CompositionHeight / CompositionWidth)
                  << "--background"
                  << "picture"
                  << "--paper-color"
                  << "Black"
                  << "--finish"
                  << "gold";
        if (foil != int(TFoil::None))
            arguments << "--color"
                      << "cmyk"
                      << "--foil" << foilName[foil];
        if (!look.isEmpty())
            arguments << "--look" << look;
        RenderCommandLine commandLine;
        QVERIFY2(commandLine.parse(arguments), qPrintable(commandLine.errorString));
        Composition composition = threeLines();
        // Applies the look and finish options the batch parsed onto the composition, so the check
        // measures what the batch would draw.
        commandLine.applyLook(&composition);
        // Without a look the wreath is removed and only the text is measured.
        if (look.isEmpty())
            composition.wreathStyle = -1;
        const QString said = PrintThinLineWarning(composition, commandLine.printOptions);
        QVERIFY2(warning.isEmpty() ? said.isEmpty() : said.contains(warning), qPrintable(said));
    }

    // 3 mm at 300 dpi is 35.43 pixels, rounded up to 36; 1/8 in is 37.5, up to 38; 35 px and 3 mm
    // at 254 dpi are whole already.
    void bleedRoundsUp_data()
    {
        QTest::addColumn<QString>("bleed");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixels"); // on each side
        QTest::newRow("3 mm at 300 dpi, 35.4 pixels") << "3mm" << 300 << 36;
        QTest::newRow("1/8 in at 300 dpi, 37.5 pixels") << "0.125in" << 300 << 38;
        QTest::newRow("whole pixels stay") << "35px" << 300 << 35;
        QTest::newRow("3 mm at 254 dpi, 30 pixels") << "3mm" << 254 << 30;
    }

    // A picture's bleed is never short of the length asked for: it grows to the next whole pixel.
    void bleedRoundsUp()
    {
        QFETCH(QString, bleed);
        QFETCH(int, dpi);
        QFETCH(int, pixels);
        TPrintExportOptions options = printOptions(FileFormat::Png, TPrintBackground::Black);
        options.size = TPrintSize {40, 22, TSizeUnit::Pixels, dpi};
        // ParseBleed gives millimetres for the pixel count at this dpi.
        options.bleedMillimetres = ParseBleed(bleed, dpi).value();
        // The picture grows by the bleed on both sides of each axis, e.g. 40 + 2 × 36 wide.
        QCOMPARE(QImage::fromData(exported(options, "bleed")).size(), QSize(40 + 2 * pixels, 22 + 2 * pixels));
    }

    // PNG and JPEG grow by the bleed on every side; the background fills it, the laurel keeps its place.
    void picturesGrowByTheBleed()
    {
        for (const FileFormat format : {FileFormat::Png, FileFormat::Jpeg}) {
            TPrintExportOptions options = printOptions(format, TPrintBackground::Black);
            // At 254 dpi a millimetre is exactly 10 pixels, so 3 mm adds 30 pixels on each side.
            options.size = TPrintSize {400, 221, TSizeUnit::Pixels, 254};
            const QImage plain = QImage::fromData(exported(options, "plain"));
            options.bleedMillimetres = 3; // 30 pixels at 254 dpi
            const QImage bled = QImage::fromData(exported(options, "bled"));
            // 400 + 60 by 221 + 60.
            QCOMPARE(bled.size(), QSize(460, 281));
            // Pixels near two opposite corners lie in the bleed and must be the black background.
            QVERIFY(qGray(bled.pixel(2, 2)) < 20 && qGray(bled.pixel(457, 278)) < 20);
            // The part inside the bleed, 30 pixels in, must match the export without bleed.
            const QImage inner = bled.copy(30, 30, 400, 221).convertToFormat(QImage::Format_RGB32);
            qint64 off = 0;
            const QImage same = plain.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < 221; ++y) {
                for (int x = 0; x < 400; ++x)
                    off += qAbs(qGray(inner.pixel(x, y)) - qGray(same.pixel(x, y))) > 40;
            }
            QVERIFY2(off < 200, qPrintable(QString::number(off)));
        }
    }

    // The old export's JPEG keeps libjpeg's defaults: no profile, 4:2:0 even at quality 100.
    // Characters XML forbids (NUL, ESC and the other controls, U+FFFE, U+FFFF, lone surrogate halves) typed into a
    // line never reach the SVG or the XMP metadata of a PDF: each parses as XML and keeps the rest of the text.
    void hostileTextStaysXml()
    {
        Composition composition = threeLines();
        // C0 controls, the two noncharacters and one lone surrogate of each half; the high half is
        // followed by a space and so stays unpaired.
        const QChar forbidden[] = {
            QChar(0), QChar(1), QChar(0x1B), QChar(0x1F), QChar(0xFFFE), QChar(0xFFFF), QChar(0xDC00), QChar(0xD800)};
        QString text = QStringLiteral("Best");
        for (const QChar c : forbidden)
            text += c;
        text += QStringLiteral(" <&]]> \"Picture\"");
        composition.lines[0].text = text;
        // The forbidden characters vanish, leaving "Best" directly before the rest, and the markup
        // characters are escaped; "]]>" cannot stand as XML text, hence "]]&gt;".
        const QString expected = QStringLiteral("Best &lt;&amp;]]&gt; &quot;Picture&quot;");

        // Every XML document in the bytes, from its start tag to its end tag, parses; there is at least one.
        const auto checkXml
            = [&expected](const QByteArray &bytes, const QByteArray &start, const QByteArray &end, bool required) {
                  // Every document runs from an occurrence of start to the first end after it,
                  // must parse without error and must hold the escaped text; a failing QVERIFY
                  // here returns from the lambda only.
                  int documents = 0;
                  for (qsizetype at = bytes.indexOf(start); at >= 0; at = bytes.indexOf(start, at + 1)) {
                      const qsizetype stop = bytes.indexOf(end, at);
                      QVERIFY(stop > at);
                      const QByteArray xml = bytes.mid(at, stop + end.size() - at);
                      QXmlStreamReader reader(xml);
                      while (!reader.atEnd())
                          reader.readNext();
                      QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
                      QVERIFY2(xml.contains(expected.toUtf8()), xml.constData());
                      ++documents;
                  }
                  QVERIFY(documents > 0 || !required);
              };

        TPrintExportOptions svg = printOptions(FileFormat::Svg);
        const QString svgFile = m_dir.filePath(QStringLiteral("hostile.svg"));
        QVERIFY(ExportForPrint(composition, svg, svgFile).ok());
        QFile svgIn(svgFile);
        QVERIFY(svgIn.open(QIODevice::ReadOnly));
        // An SVG is required to hold at least one document.
        checkXml(svgIn.readAll(), "<svg", "</svg>", true);
        // When rsvg-convert exists, the SVG must also draw.
        if (!tool("rsvg-convert").isEmpty())
            QVERIFY(!rsvgPicture(svgFile, QSize(400, 221)).isNull());

        // XMP is required only for the CMYK (PDF/X) file; the RGB PDF is checked only where it
        // holds some.
        for (const TPrintColor color : {TPrintColor::Rgb, TPrintColor::Cmyk}) {
            TPrintExportOptions pdf = printOptions(FileFormat::Pdf);
            pdf.color = color;
            const QString pdfFile = m_dir.filePath(QStringLiteral("hostile.pdf"));
            const Result<> written = ExportForPrint(composition, pdf, pdfFile);
            QVERIFY2(written.ok(), qPrintable(written.message()));
            QByteArray bytes;
            if (tool("qpdf").isEmpty()) {
                QFile in(pdfFile);
                QVERIFY(in.open(QIODevice::ReadOnly));
                bytes = in.readAll();
            } else {
                // Metadata streams may be compressed; qpdf writes them out plain.
                const QString plain = m_dir.filePath(QStringLiteral("hostile-plain.pdf"));
                bool ok = false;
                run(tool("qpdf"), {"--qdf", "--object-streams=disable", pdfFile, plain}, &ok);
                QVERIFY(ok);
                QFile in(plain);
                QVERIFY(in.open(QIODevice::ReadOnly));
                bytes = in.readAll();
            }
            // Our PDF/X carries XMP metadata; Qt's PDF may as well.
            checkXml(bytes, "<x:xmpmeta", "</x:xmpmeta>", color == TPrintColor::Cmyk);
        }
    }

    // The built-in press profile: made from the FOGRA39L measurements, it gives their colours back for their inks,
    // finds inks again for the colours, keeps within 300 % ink, separates gold, navy and white as a press would, and
    // travels under its own free licence, its printing condition named as registered; a shop's own profile replaces
    // it in the output intent.
    void pressProfile()
    {
        // The built-in profile is read through the same CmykProfile check the exports use.
        const Result<TCmykProfile> read = CmykProfile(DefaultCmykProfilePath());
        QVERIFY2(read.ok(), qPrintable(read.message()));
        const TCmykProfile &press = read.value();
        QCOMPARE(press.description, QStringLiteral("Corvanta CMYK (from FOGRA39L data)"));
        // Opened in Little CMS from the bytes; the guard closes it on every return.
        cmsHPROFILE profile = cmsOpenProfileFromMem(press.data.constData(), cmsUInt32Number(press.data.size()));
        QVERIFY(profile);
        const auto closeProfile = qScopeGuard([profile] { cmsCloseProfile(profile); });
        wchar_t copyright[512] = {};
        cmsGetProfileInfo(profile, cmsInfoCopyright, "en", "US", copyright, 512);
        QVERIFY(QString::fromWCharArray(copyright).contains(QLatin1String("zlib licence")));

        // The measurements, relative to their paper (the profile's white point).
        QFile data(QStringLiteral("/usr/share/color/icc/FOGRA39L.ti3"));
        QVERIFY2(data.open(QIODevice::ReadOnly), "icc-profiles-free is needed (scripts/install-deps.sh)");
        QList<std::array<double, 7>> patches; // C M Y K X Y Z
        bool inData = false;
        for (const QByteArray &line : data.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.first() == "BEGIN_DATA" || words.first() == "END_DATA")
                inData = words.first() == "BEGIN_DATA";
            else if (inData && words.size() == 11)
                patches.append({words[1].toDouble(), words[2].toDouble(), words[3].toDouble(), words[4].toDouble(),
                    words[5].toDouble(), words[6].toDouble(), words[7].toDouble()});
        }
        // The measurement set must be read in full.
        QCOMPARE(patches.size(), 1617);
        // The first patch is taken as the paper, whose XYZ becomes the white point below.
        const std::array<double, 7> &paper = patches.first();
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        const auto closeLab = qScopeGuard([lab] { cmsCloseProfile(lab); });
        // Both directions relative colorimetric against a D50 Lab v4 profile, so colours are
        // compared relative to the paper.
        cmsHTRANSFORM toLab
            = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsHTRANSFORM toInk
            = cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        QVERIFY(toLab && toInk);
        double fitSum = 0, fitMax = 0, tripSum = 0, tripMax = 0;
        int within = 0;
        for (const auto &p : patches) {
            // Each measurement scaled so the paper maps to the D50 white, then turned into Lab.
            const cmsCIEXYZ xyz {p[4] / paper[4] * cmsD50X, p[5] / paper[5] * cmsD50Y, p[6] / paper[6] * cmsD50Z};
            cmsCIELab measured, fitted, again;
            cmsXYZ2Lab(nullptr, &measured, &xyz);
            cmsDoTransform(toLab, p.data(), &fitted, 1);
            // How far the profile's colour for the patch's inks lies from the measured colour, as
            // delta E.
            const double fit = cmsDeltaE(&measured, &fitted);
            fitSum += fit;
            fitMax = std::max(fitMax, fit);
            // Patches above 300 % total ink are left out of the round trip, since the profile's
            // inks for a colour keep within 300 %.
            if (p[0] + p[1] + p[2] + p[3] > 300)
                continue;
            double inks[4];
            // Measured colour to inks, then those inks back to colour.
            cmsDoTransform(toInk, &measured, inks, 1);
            cmsDoTransform(toLab, inks, &again, 1);
            const double trip = cmsDeltaE(&measured, &again);
            tripSum += trip;
            tripMax = std::max(tripMax, trip);
            ++within;
        }
        cmsDeleteTransform(toLab);
        cmsDeleteTransform(toInk);
        const QString fits = QStringLiteral("inks to colour: mean %1, max %2; colour to inks and back: mean %3, max %4")
                                 .arg(fitSum / patches.size())
                                 .arg(fitMax)
                                 .arg(tripSum / within)
                                 .arg(tripMax);
        QVERIFY2(fitSum / patches.size() < 0.3 && fitMax < 2, qPrintable(fits));
        QVERIFY2(tripSum / within < 1.2 && tripMax < 6, qPrintable(fits));

        // Through the converter the print files use: every colour of an RGB cube within 300 % ink, and a few
        // whose separation a printer knows.
        const TCmykConverter converter(press);
        QVERIFY(converter.isValid());
        double most = 0;
        for (int r = 0; r < 256; r += 51)
            for (int g = 0; g < 256; g += 51)
                for (int b = 0; b < 256; b += 51) {
                    const std::array<double, 4> inks = converter.convert(QColor(r, g, b));
                    most = std::max(most, inks[0] + inks[1] + inks[2] + inks[3]);
                }
        QVERIFY2(most <= 3.005, qPrintable(QString::number(most)));
        const std::array<double, 4> gold = converter.convert(QColor(0xD4, 0xAF, 0x37));
        // Gold separates mostly to yellow, with magenta above cyan but under 45 % and almost no
        // black.
        QVERIFY(gold[2] > 0.75 && gold[1] > gold[0] && gold[1] < 0.45 && gold[3] < 0.05);
        const std::array<double, 4> navy = converter.convert(QColor(0, 0, 0x80));
        // Navy needs cyan and magenta above 90 % and little yellow.
        QVERIFY(navy[0] > 0.9 && navy[1] > 0.9 && navy[2] < 0.1);
        QCOMPARE(converter.convert(Qt::white), (std::array<double, 4> {0, 0, 0, 0}));

        // The output intent: the registered condition for the built-in profile, the description alone for another.
        // The file's text strings are UTF-16.
        const auto pdfText = [](const QString &text) {
            QByteArray utf16("\xFE\xFF", 2);
            for (const QChar c : text) {
                utf16 += char(c.unicode() >> 8);
                utf16 += char(c.unicode() & 0xFF);
            }
            return '<' + utf16.toHex().toUpper() + '>';
        };
        // An empty path is the built-in profile with its registered FOGRA39 condition; a system
        // CMYK profile is named by its description and carries no registry.
        const struct
        {
            QString chosen;
            QString identifier;
            bool registered;
        } intents[] = {{QString(), QStringLiteral("FOGRA39"), true},
            {QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc"),
                QStringLiteral("Artifex CMYK SWOP Profile"), false}};
        for (const auto &intent : intents) {
            // The second profile is checked only where it is installed.
            if (!intent.chosen.isEmpty() && !QFile::exists(intent.chosen))
                continue;
            TPrintExportOptions options = printOptions(FileFormat::Pdf);
            options.size = TPrintSize {200, 111, TSizeUnit::Pixels, 72};
            options.color = TPrintColor::Cmyk;
            options.cmykProfile = intent.chosen;
            const QString pdf = m_dir.filePath(QStringLiteral("intent.pdf"));
            const Result<> written = ExportForPrint(threeLines(), options, pdf);
            QVERIFY2(written.ok(), qPrintable(written.message()));
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            // The identifier is looked for in the 600 bytes from the output intent's dictionary.
            const QByteArray outputIntent = text.mid(text.indexOf("/OutputIntent "), 600);
            QVERIFY2(outputIntent.contains("/OutputConditionIdentifier " + pdfText(intent.identifier)),
                outputIntent.constData());
            // The intent's info carries the profile's description; for the built-in row the empty
            // path is passed to CmykProfile as well.
            QVERIFY(text.contains("/Info " + pdfText(CmykProfile(intent.chosen).value().description)));
            // The registry name appears only for a registered condition.
            QCOMPARE(text.contains("/RegistryName (http://www.color.org)"), intent.registered);
        }
        // Known descriptions map to their registered identifiers; an unknown description is its
        // own identifier and unregistered.
        const struct
        {
            const char *description;
            const char *identifier;
        } conditions[] = {{"Coated FOGRA39 (ISO 12647-2:2004)", "FOGRA39"}, {"ISO Coated v2 (ECI)", "FOGRA39"},
            {"PSO Uncoated v3 (FOGRA52)", "FOGRA52"}, {"GRACoL2013_CRPC6", "CGATS21_CRPC6"},
            {"Coated GRACoL 2006 (ISO 12647-2:2004)", "CGATS TR 006"}, {"My press, 2024", nullptr}};
        for (const auto &condition : conditions) {
            const TOutputCondition got = OutputConditionOf(QLatin1String(condition.description));
            QCOMPARE(got.registered, condition.identifier != nullptr);
            QCOMPARE(
                got.identifier, QLatin1String(condition.identifier ? condition.identifier : condition.description));
        }
    }

    // --marks grows the media box around the bleed box with crop and registration marks on every plate and a slug;
    // the trim and bleed boxes keep the drawing's place. Rows written to one PDF name without a placeholder become
    // the pages of one PDF: in CMYK each with its own boxes, under one output intent; in RGB each of the exact size.
    void marksAndPages()
    {
        if (tool("pdfinfo").isEmpty() || tool("gs").isEmpty())
            QSKIP("poppler-utils and ghostscript are needed (scripts/install-deps.sh)");
        RenderCommandLine commandLine;
        // --rows to one PDF name gives a multi-page PDF with marks and a 3 mm bleed at 40 × 22.2
        // mm and 72 dpi.
        QVERIFY2(commandLine.parse({"p.cva", "-o", "all.pdf", "--rows", "t.csv", "--color", "cmyk", "--marks",
                     "--bleed", "3mm", "--size", "40x22.2mm", "--dpi", "72"}),
            qPrintable(commandLine.errorString));
        QVERIFY(commandLine.onePdf && commandLine.printOptions.marks);
        // Combinations the parser must refuse: rows written to one PNG name, and marks on a single
        // PDF without rows.
        for (const QStringList &refused : {QStringList {"p.cva", "-o", "all.png", "--rows", "t.csv"},
                 QStringList {"p.cva", "-o", "one.pdf", "--marks"}}) {
            RenderCommandLine other;
            QVERIFY2(!other.parse(refused), qPrintable(refused.join(' ')));
        }

        Composition second = threeLines();
        second.lines[0].text = QStringLiteral("Best Director");
        const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
        // One page per composition, the second differing only in its first line.
        const Result<> written = ExportPdfPages({threeLines(), second}, commandLine.printOptions, pdf);
        QVERIFY2(written.ok(), qPrintable(written.message()));
        bool ok = false;
        // With -f and -l pdfinfo lists the boxes of each page under a "Page N" prefix.
        const QString boxes = run(tool("pdfinfo"), {"-box", "-f", "1", "-l", "2", pdf}, &ok);
        QVERIFY2(ok && boxes.contains(QRegularExpression("Pages:\\s+2")), qPrintable(boxes));
        // At 72 / 25.4 pt a millimetre, the 3 mm bleed is 8.50 pt and the 40 × 22.2 mm trim 113.39
        // × 62.93 pt.
        const double pt = 72 / 25.4, bleed = 3 * pt;
        const QSizeF trim(40 * pt, 22.2 * pt);
        double firstMargin = 0;
        for (int page = 1; page <= 2; ++page) {
            const auto box = [&](const char *name) {
                const QRegularExpressionMatch m = QRegularExpression(
                    QStringLiteral("Page\\s+%1 %2:\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)")
                        .arg(page)
                        .arg(QLatin1String(name)))
                                                      .match(boxes);
                return m.hasMatch() ? QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))
                                    : QRectF();
            };
            const QRectF media = box("MediaBox"), bleedBox = box("BleedBox"), trimBox = box("TrimBox");
            QVERIFY2(
                media.topLeft() == QPointF(0, 0) && media.contains(bleedBox) && bleedBox != media, qPrintable(boxes));
            // The marks' margin is the same on every side; the bleed and trim boxes are the drawing's.
            const double margin = bleedBox.left();
            if (page == 1)
                firstMargin = margin;
            // A margin of at least 20 pt, the same on all four sides within 0.02 pt.
            QVERIFY2(margin >= 20 && qAbs(media.width() - bleedBox.width() - 2 * margin) < 0.02
                    && qAbs(media.height() - bleedBox.height() - 2 * margin) < 0.02,
                qPrintable(boxes));
            // The trim box lies one bleed inside the bleed box and has the chosen size.
            QVERIFY2(qAbs(trimBox.left() - margin - bleed) < 0.02 && qAbs(trimBox.width() - trim.width()) < 0.02
                    && qAbs(trimBox.height() - trim.height()) < 0.02,
                qPrintable(boxes));
        }
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One output intent serves all pages.
        QCOMPARE(file.readAll().count("/Type /OutputIntent"), 1);

        // The crop marks print on every plate, outside the bleed, and nothing else lies there.
        run(tool("gs"),
            {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiffsep", "-sCompression=none", "-r72", "-dFirstPage=1",
                "-dLastPage=1", "-o", m_dir.filePath(QStringLiteral("marks.tif")), pdf},
            &ok);
        QVERIFY(ok);
        for (const char *name : {"Cyan", "Magenta", "Yellow", "Black"}) {
            const QImage plate = inkPlate(m_dir.filePath(QStringLiteral("marks(%1).tif").arg(QLatin1String(name))));
            QVERIFY(!plate.isNull());
            // The top left crop mark: the trim's left edge, extended upwards past the bleed.
            const int trimLeft = int(firstMargin + bleed);
            int marked = 0;
            // Rows above the bleed box, each counted once if any of the three pixels around the
            // trim's edge carries ink; at least 8 rows must.
            for (int y = 0; y < int(firstMargin); ++y) {
                for (int x = trimLeft - 1; x <= trimLeft + 1; ++x) {
                    if (ink(plate, x, y) > 0) {
                        ++marked;
                        break;
                    }
                }
            }
            QVERIFY2(marked >= 8, name);
            // The media box's corner stays bare: the marks do not fill the margin.
            QCOMPARE(ink(plate, 1, 1), 0);
        }

        // In RGB the rows become pages of the exact size as well, each page its own row's drawing.
        RenderCommandLine rgb;
        // The same rows without --color cmyk still make one PDF.
        QVERIFY2(rgb.parse({"p.cva", "-o", "all.pdf", "--rows", "t.csv", "--size", "40x22.2mm", "--dpi", "72"}),
            qPrintable(rgb.errorString));
        QVERIFY(rgb.onePdf);
        const QString rgbPdf = m_dir.filePath(QStringLiteral("rgb-pages.pdf"));
        const Result<> rgbWritten = ExportPdfPages({threeLines(), second}, rgb.printOptions, rgbPdf);
        QVERIFY2(rgbWritten.ok(), qPrintable(rgbWritten.message()));
        const QString rgbBoxes = run(tool("pdfinfo"), {"-box", "-f", "1", "-l", "2", rgbPdf}, &ok);
        QVERIFY2(ok && rgbBoxes.contains(QRegularExpression("Pages:\\s+2")), qPrintable(rgbBoxes));
        for (int page = 1; page <= 2; ++page) {
            // RGB pages start at 0 0 and are exactly the trim's size: no bleed, no marks.
            const QRegularExpressionMatch m = QRegularExpression(
                QStringLiteral("Page\\s+%1 MediaBox:\\s+0\\.00\\s+0\\.00\\s+([0-9.]+)\\s+([0-9.]+)").arg(page))
                                                  .match(rgbBoxes);
            QVERIFY2(m.hasMatch() && qAbs(m.captured(1).toDouble() - trim.width()) < 0.02
                    && qAbs(m.captured(2).toDouble() - trim.height()) < 0.02,
                qPrintable(rgbBoxes));
        }
        // The text is drawn as outlines: the two pages' pictures tell the rows apart.
        if (!tool("pdftoppm").isEmpty()) {
            const QString stem = m_dir.filePath(QStringLiteral("rgb-page"));
            run(tool("pdftoppm"), {"-r", "36", "-png", rgbPdf, stem}, &ok);
            const QImage first(stem + QStringLiteral("-1.png")), secondPage(stem + QStringLiteral("-2.png"));
            QVERIFY(ok && !first.isNull() && first.size() == secondPage.size());
            QVERIFY(first != secondPage);
        }
    }

    // Each damaged, oversized or missing profile and a fragment its refusal must contain; %1 and
    // %2 become the full and half sizes.
    void brokenCmykProfileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut in half") << "half"
                                     << "its header gives its size as %1 bytes, but it holds %2";
        QTest::newRow("size field 0x7fffffff") << "huge field"
                                               << "its header gives its size as 2147483647 bytes";
        QTest::newRow("size field 0") << "zero field"
                                      << "its header gives its size as 0 bytes";
        QTest::newRow("cut in half, size field to match") << "half, matching"
                                                          << "lies outside it";
        QTest::newRow("tag of an unknown type") << "bad tag type"
                                                << "its tag \"B2A0\" cannot be read";
        QTest::newRow("an RGB profile") << "srgb"
                                        << "it is not a CMYK output profile";
        QTest::newRow("300 MB") << "large"
                                << "it is larger than 16 MB";
        QTest::newRow("a FIFO") << "fifo"
                                << "it is not a regular file";
        QTest::newRow("a folder") << "folder"
                                  << "it is a folder";
        QTest::newRow("missing") << "missing"
                                 << "no such file";
    }

    // A CMYK profile that is damaged, too large or no file at all is refused, with the reason, before anything is
    // written, whether the export names it or CORVANTA_CMYK_PROFILE does; the built-in profile passes the same checks.
    void brokenCmykProfileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFile original(DefaultCmykProfilePath());
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The unchanged built-in profile passes with no message, so each refusal below comes from
        // the damage alone.
        QByteArray good = original.readAll();
        QVERIFY(CmykProfileFromData(good).message().isEmpty());
        if (reason.contains(QLatin1String("%1")))
            reason = reason.arg(good.size()).arg(good.size() / 2);
        // Where the tag table puts the perceptual colour-to-ink table.
        qsizetype perceptualTable = 0;
        // The ICC tag table starts at byte 132 with 12-byte entries of signature, offset and size;
        // the loop takes the offset of the first B2A0 entry.
        for (qsizetype entry = 132; entry + 12 <= good.size() && perceptualTable == 0; entry += 12) {
            if (good.mid(entry, 4) == "B2A0")
                perceptualTable = qFromBigEndian<quint32>(good.constData() + entry + 4);
        }
        QVERIFY(perceptualTable > 0);
        // Writes a size big endian into the first four bytes, the header's size field.
        const auto setSize = [](QByteArray &data, quint32 size) {
            for (int i = 0; i < 4; ++i)
                data[i] = char(size >> (24 - 8 * i) & 0xFF);
        };
        // Named by a hash of the kind, so each row writes its own file, folder or FIFO.
        const QString path = m_dir.filePath(QStringLiteral("press-%1.icc").arg(QString::number(qHash(kind))));
        QByteArray data = good;
        // Both half kinds keep the first half; the matching one also rewrites the size field so
        // only the table offsets point outside the data.
        if (kind.startsWith(QLatin1String("half")))
            data.truncate(good.size() / 2);
        if (kind == QLatin1String("half, matching"))
            setSize(data, quint32(data.size()));
        else if (kind == QLatin1String("huge field"))
            setSize(data, 0x7fffffff);
        else if (kind == QLatin1String("zero field"))
            setSize(data, 0);
        else if (kind == QLatin1String("bad tag type"))
            data.replace(perceptualTable, 4, "junk");
        else if (kind == QLatin1String("srgb"))
            data = SrgbIccProfile();
        if (kind == QLatin1String("fifo")) {
            // Reading a FIFO would block, so the profile has to be refused by its file type before
            // any read.
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind != QLatin1String("missing")) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.write(data) == data.size());
            // A sparse file: its size alone has to refuse it.
            if (kind == QLatin1String("large"))
                QVERIFY(out.resize(300 * 1024 * 1024));
        }
        const QString pdf = m_dir.filePath(QStringLiteral("refused.pdf"));
        // Removed first so that its absence at the end shows nothing was written.
        QFile::remove(pdf);
        TPrintExportOptions options = printOptions(FileFormat::Pdf);
        options.color = TPrintColor::Cmyk;
        options.cmykProfile = path;
        // PrintExportError checks the options alone and must already name the reason and the path.
        const QString error = PrintExportError(options).message();
        QVERIFY2(error.contains(reason) && error.contains(path), qPrintable(error));
        Result<> written = ExportForPrint(threeLines(), options, pdf);
        QVERIFY(!written.ok());
        QVERIFY2(written.message().contains(reason) && written.message().contains(path), qPrintable(written.message()));

        // The variable's earlier value is kept; isNull tells an unset variable from an empty one,
        // so the guard restores exactly the earlier state.
        const QByteArray previous = qgetenv("CORVANTA_CMYK_PROFILE");
        qputenv("CORVANTA_CMYK_PROFILE", QFile::encodeName(path));
        const auto restore = qScopeGuard([&previous] {
            if (previous.isNull())
                qunsetenv("CORVANTA_CMYK_PROFILE");
            else
                qputenv("CORVANTA_CMYK_PROFILE", previous);
        });
        // With no profile in the options, the profile comes from CORVANTA_CMYK_PROFILE.
        options.cmykProfile.clear();
        written = ExportForPrint(threeLines(), options, pdf);
        QVERIFY(!written.ok());
        QVERIFY2(written.message().contains(reason) && written.message().contains(path), qPrintable(written.message()));
        QVERIFY(!QFile::exists(pdf));
    }

    // PictureToJPEG at quality 100 still writes no ICC profile and 2 × 2 luma sampling.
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
