// Print production: the colour tags of PNG and JPEG pictures drawn afresh, and the JPEG's colour sampling, while the
// old export's JPEG stays as it was.
#include "export/ColorProfiles.h"
#include "export/ImageLibrary.h"
#include "export/PrintExport.h"

#include <QBuffer>
#include <QFile>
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
