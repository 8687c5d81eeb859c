/*
 * Tests the PNG writer and the row sources that feed it. Noise sources make reproducible random
 * rows and record the order in which the writer asked for them, so each file can be decoded, by
 * DecodePng and by Qt's reader, and compared row by row with rows made again. Further tests send
 * failures down each path: the output device, exceptions thrown by the rows, libpng refusing an
 * empty width, and the atomic file wrapper under a file-size limit; each checks the message
 * returned. The strip tests paint one picture strip by strip through TStripRows, both on request
 * and ahead, and compare it with the picture painted whole.
 */
#include "FailDevice.h"
#include "PngDecode.h"
#include "export/PngWriter.h"
#include "export/StripRowSource.h"
#include "model/AtomicFile.h"
#include "model/CorvantaError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <random>
#include <sys/resource.h>

namespace {

// Seeded random rows made on demand, any byte in any channel: partial alpha under every colour, and nothing for
// deflate to shrink, so that larger pictures span several IDAT chunks. Notes whether the writer asked for every row
// once, top down.
template <typename Base, int Channels> class NoiseRows : public Base
{
public:
    // m_row is sized width × Channels once and reused, so the pointer that row returns is valid
    // only until the next call.
    NoiseRows(int width, int height, unsigned seed)
        : m_width(width)
        , m_height(height)
        , m_seed(seed)
        , m_row(size_t(width) * Channels)
    {
    }

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    // Any request other than the row after the previous one clears m_inOrder for good, and every
    // request makes the row again from the seed.
    const uchar *row(int y) override
    {
        if (y != m_next)
            m_inOrder = false;
        m_next = y + 1;
        fill(y, m_row.data());
        return m_row.data();
    }

    void fill(int y, uchar *out) const
    {
        // Seeding each row from the picture seed and y makes any row reproducible on its own, so
        // fill can rebuild the expected rows without storing the picture: seed 5, row 3 seeds the
        // generator with 5 × 7919 + 3 = 39598.
        std::mt19937 random(m_seed * 7919u + unsigned(y));
        for (size_t i = 0; i < m_row.size(); ++i)
            out[i] = uchar(random());
    }
    // True only if no row came out of order and the last row asked for was height − 1, that is
    // rows 0 to height − 1, each once.
    bool askedInOrder() const { return m_inOrder && m_next == m_height; }

private:
    int m_width, m_height;
    unsigned m_seed;
    std::vector<uchar> m_row;
    int m_next = 0;
    bool m_inOrder = true;
};

using RgbNoise = NoiseRows<TRowSource, 3>;
using RgbaNoise = NoiseRows<TRgbaRowSource, 4>;

// Uses EXPECT rather than ASSERT, so the bytes written so far are still returned and decoded when
// the writer fails.
template <typename Rows> QByteArray encode(Rows &rows, int dpi)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const Result<> result = WritePng(rows, dpi, buffer);
    EXPECT_TRUE(result.ok()) << result.message().toStdString();
    return data;
}

// Compares the decoded size, the channel count and every row, byte for byte, with rows made again
// by fill, and stops at the first row that differs.
template <typename Rows, int Channels> void expectSameRows(const DecodedPng &png, const NoiseRows<Rows, Channels> &rows)
{
    ASSERT_EQ(png.error, "");
    ASSERT_EQ(png.width, rows.width());
    ASSERT_EQ(png.height, rows.height());
    ASSERT_EQ(png.channels, Channels);
    std::vector<uchar> expected(size_t(rows.width()) * Channels);
    for (int y = 0; y < rows.height(); ++y) {
        rows.fill(y, expected.data());
        ASSERT_EQ(std::memcmp(png.row(y), expected.data(), expected.size()), 0) << "row " << y;
    }
}

// PixelsPerMetre rounds dpi / 0.0254 to the nearest integer: 72 / 0.0254 = 2834.65 gives 2835, and
// 300 gives 11811.02, so 11811. The loop checks that for every dpi in the range the rounded value
// converts back to the same dpi.
TEST(PixelsPerMetre, RoundsToTheNearestAndReadsBackAsTheDpi)
{
    const std::pair<int, quint32> cases[]
        = {{72, 2835}, {96, 3780}, {150, 5906}, {300, 11811}, {600, 23622}, {1200, 47244}, {0, 0}};
    for (auto [dpi, ppm] : cases)
        EXPECT_EQ(PixelsPerMetre(dpi), ppm) << dpi;
    for (int dpi = 72; dpi <= 1200; ++dpi)
        ASSERT_EQ(std::lround(PixelsPerMetre(dpi) * 0.0254), dpi);
}

TEST(PngWriter, DecodesToTheRowsGivenWithTheirDpi)
{
    struct Case
    {
        bool alpha;
        int width, height, dpi;
    } cases[] = {{true, 1, 1, 72}, {false, 1, 1, 0}, {true, 67, 35, 300}, {false, 67, 35, 1200}, {true, 300, 500, 150},
        {false, 300, 500, 0}};
    // Each case encodes an RGBA or an RGB noise source with seed 5; the 1 × 1 cases give the
    // smallest file and 300 × 500 one that spans several chunks.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.alpha ? "RGBA " : "RGB ") << c.width << "x" << c.height << " at " << c.dpi
                                        << " dpi");
        RgbaNoise rgba(c.width, c.height, 5);
        RgbNoise rgb(c.width, c.height, 5);
        const QByteArray data = c.alpha ? encode(rgba, c.dpi) : encode(rgb, c.dpi);
        const DecodedPng png = DecodePng(data);
        if (c.alpha) {
            expectSameRows(png, rgba);
            EXPECT_TRUE(rgba.askedInOrder());
        } else {
            expectSameRows(png, rgb);
            EXPECT_TRUE(rgb.askedInOrder());
        }
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_FALSE(png.interlaced);
        // A dpi of 0 writes no pHYs chunk at all.
        EXPECT_EQ(png.hasPhys, c.dpi > 0);
        if (c.dpi > 0) {
            EXPECT_EQ(png.physUnit, PNG_RESOLUTION_METER);
            EXPECT_EQ(png.physX, PixelsPerMetre(c.dpi));
            EXPECT_EQ(png.physY, PixelsPerMetre(c.dpi));
        }

        // Qt's reader agrees: straight colour under partial alpha, and the resolution.
        const QImage read = QImage::fromData(data, "PNG");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.hasAlphaChannel(), c.alpha);
        if (c.dpi > 0) {
            EXPECT_EQ(std::lround(read.dotsPerMeterX() * 0.0254), c.dpi);
        }
        const QImage straight = read.convertToFormat(QImage::Format_RGBA8888);
        // Compares the bottom-right pixel from DecodePng with Qt's reading turned into straight
        // RGBA8888. Only png.channels bytes are compared, so for RGB the alpha that Qt adds is
        // ignored.
        const uchar *first = png.row(c.height - 1) + (c.width - 1) * png.channels;
        const uchar *last = straight.constScanLine(c.height - 1) + (c.width - 1) * 4;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(last), png.channels),
            QByteArray(reinterpret_cast<const char *>(first), png.channels));
    }
}

TEST(PngWriter, DeviceFailuresAreReturnedWithTheDevicesMessage)
{
    // From the signature on through the IDAT chunks to the final flush of IEND.
    for (qint64 limit : {0, 8, 40, 1000, 300000, 600000}) {
        RgbaNoise rows(300, 500, 9);
        FailDevice device(limit, QStringLiteral("No space left on device"));
        const Result<> result = WritePng(rows, 300, device);
        EXPECT_FALSE(result.ok()) << limit;
        EXPECT_EQ(result.message().toStdString(), "No space left on device") << limit;
    }
}

// Rows that fail the way a renderer can, at a given row.
class FailingRows : public TRgbaRowSource
{
public:
    // Each row is 40 × 4 = 160 bytes of 0x80 until row m_at, where it throws std::bad_alloc or
    // ECorvantaError instead.
    FailingRows(int at, bool outOfMemory)
        : m_at(at)
        , m_outOfMemory(outOfMemory)
    {
    }
    int width() const override { return 40; }
    int height() const override { return 30; }
    const uchar *row(int y) override
    {
        if (y == m_at) {
            if (m_outOfMemory)
                throw std::bad_alloc();
            throw ECorvantaError(QStringLiteral("The font could not be drawn."));
        }
        return m_row.data();
    }

private:
    int m_at;
    bool m_outOfMemory;
    std::vector<uchar> m_row = std::vector<uchar>(160, 0x80);
};

TEST(PngWriter, FailuresOfTheRowsAndOfLibpngAreReturned)
{
    // One buffer serves all three writes; only the returned messages are checked, not what the
    // buffer holds.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);

    FailingRows outOfMemory(12, true);
    // A bad_alloc from the rows comes back as the writer's own out-of-memory message, while an
    // ECorvantaError's text passes through as it is.
    EXPECT_EQ(WritePng(outOfMemory, 0, buffer).message().toStdString(), "Out of memory while writing the PNG picture.");
    FailingRows unreadable(0, false);
    EXPECT_EQ(WritePng(unreadable, 0, buffer).message().toStdString(), "The font could not be drawn.");

    // The source accepts a width of zero but libpng refuses it. The message is the 24-character
    // prefix followed by libpng's own text, which the size check requires to be there.
    RgbNoise empty(0, 10, 1);
    const Result<> refused = WritePng(empty, 0, buffer);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().startsWith(QStringLiteral("PNG compression failed: ")))
        << refused.message().toStdString();
    EXPECT_GT(refused.message().size(), 24);
}

// Each test gets a temporary folder of its own. files lists hidden entries too, so any file left
// over from the atomic write would show.
class AtomicPngFile : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList files() const
    {
        return QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
    }
    void writeOld(const QString &name)
    {
        QFile old(path(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(AtomicPngFile, WritesThePictureInPlaceOfTheOldFile)
{
    // An existing file of the same name is replaced; afterwards the folder holds only that one
    // file, holding the new picture's rows.
    writeOld("laurel.png");
    RgbaNoise rows(67, 35, 3);
    const Result<> result
        = WriteFileAtomically(path("laurel.png"), [&](QIODevice &device) { return WritePng(rows, 300, device); });
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    expectSameRows(DecodePng(read("laurel.png")), rows);
    EXPECT_EQ(files(), QStringList {"laurel.png"});
}

TEST_F(AtomicPngFile, FailuresKeepTheOldFileAndLeaveNoOther)
{
    writeOld("laurel.png");

    // A file that may not grow: the kernel refuses past the limit, also for root.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored above so that writing past RLIMIT_FSIZE fails with an error instead of
    // ending the process. The limit of 100000 bytes is far below the 300 × 500 RGBA noise picture
    // of about 600000 bytes.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    RgbaNoise noise(300, 500, 4);
    const Result<> full
        = WriteFileAtomically(path("laurel.png"), [&](QIODevice &device) { return WritePng(noise, 300, device); });
    // Put back right after the write, before the checks and the later writes in this test.
    setrlimit(RLIMIT_FSIZE, &saved);
    // The message names the target path in native form, followed by the system's reason.
    EXPECT_EQ(full.message().toStdString(),
        QStringLiteral("Cannot write file \"%1\". File too large")
            .arg(QDir::toNativeSeparators(path("laurel.png")))
            .toStdString());

    // Next the rows fail at row 20, after the write has begun, and then the target's folder does
    // not exist.
    FailingRows failing(20, true);
    const Result<> rowsFailed
        = WriteFileAtomically(path("laurel.png"), [&](QIODevice &device) { return WritePng(failing, 0, device); });
    EXPECT_EQ(rowsFailed.message().toStdString(), "Out of memory while writing the PNG picture.");

    RgbaNoise small1(5, 5, 1);
    const QString missing = path("missing/laurel.png");
    const Result<> noFolder
        = WriteFileAtomically(missing, [&](QIODevice &device) { return WritePng(small1, 0, device); });
    EXPECT_TRUE(noFolder.message().startsWith(
        QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(missing))))
        << noFolder.message().toStdString();

    // After all three failures the old bytes are intact and no other file remains in the folder.
    EXPECT_EQ(read("laurel.png"), QByteArray("previous"));
    EXPECT_EQ(files(), QStringList {"laurel.png"});
}

// Leaves, a stem and a translucent oval: anti-aliased edges, partial alpha, shapes that cross strip boundaries.
void paintLaurelish(QPainter &painter)
{
    // Paints nine gold ellipses, each stepped down and turned, then a translucent blue oval over
    // them, then a white stroke with no fill. The shapes reach down to about y = 240, within the
    // 250-row picture used below.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(212, 175, 55));
    for (int i = 0; i < 9; ++i) {
        painter.save();
        painter.translate(30 + i * 4.3, 20 + i * 24.7);
        painter.rotate(35 + i * 11);
        painter.drawEllipse(QRectF(-7, -17.5, 14, 35));
        painter.restore();
    }
    painter.setBrush(QColor(30, 60, 200, 140));
    painter.drawEllipse(QRectF(8.5, 40.25, 80, 150.5));
    QPainterPath stem(QPointF(10, 240));
    stem.cubicTo(QPointF(90, 200), QPointF(-20, 60), QPointF(70, 5));
    painter.setPen(QPen(QColor(255, 255, 255), 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stem);
}

void paintStrip(QImage &strip, int top)
{
    // Moves the painter up by the strip's top, so each strip holds rows top to top + height − 1 of
    // the same picture: the strip at top 16 draws y = 16 in its row 0.
    QPainter p(&strip);
    p.translate(0, -top);
    paintLaurelish(p);
}

TEST(StripRows, StripsHoldThePixelsOfOnePictureOnEveryThread)
{
    const int width = 97, height = 250;
    // The picture painted whole on a transparent premultiplied image is the reference. overBlack
    // is the same picture laid on black, which the RGB strips must equal byte for byte.
    QImage reference(width, height, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::transparent);
    {
        QPainter p(&reference);
        paintLaurelish(p);
    }
    QImage overBlack(width, height, QImage::Format_RGB888);
    overBlack.fill(Qt::black);
    QPainter(&overBlack).drawImage(0, 0, reference);

    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "painted ahead" : "painted on request");
        // Through the writer, 16 rows a strip (the last one short); the file holds what the one-piece picture holds.
        TStripRows rgbaStrips(width, height, TStripRows::Rgba, paintStrip, 16, ahead);
        EXPECT_EQ(rgbaStrips.paintsAhead(), ahead);
        TStripRgbaRowSource rgbaRows(rgbaStrips);
        const DecodedPng rgbaPng = DecodePng(encode(rgbaRows, 300));
        ASSERT_EQ(rgbaPng.error, "");
        // 250 rows at 16 per strip make 15 full strips and a last one of 10 rows, (250 + 15) / 16
        // = 16 paints, each strip once.
        EXPECT_EQ(rgbaStrips.paintedStrips(), (height + 15) / 16);
        TStripRows rgbStrips(width, height, TStripRows::Rgb, paintStrip, 16, ahead);
        TStripRgbRowSource rgbRows(rgbStrips);
        const DecodedPng rgbPng = DecodePng(encode(rgbRows, 300));
        ASSERT_EQ(rgbPng.error, "");

        int partial = 0;
        for (int y = 0; y < height; ++y) {
            // Compares width × 3 bytes only, since an RGB888 scanline may carry padding past them.
            ASSERT_EQ(std::memcmp(rgbPng.row(y), overBlack.constScanLine(y), size_t(width) * 3), 0) << "row " << y;
            // Straight colour is the nearest to the painted premultiplied one: multiplied back it gives that again.
            const QRgb *painted = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const uchar *p = rgbaPng.row(y) + 4 * x;
                const int a = p[3];
                // Premultiplication with rounding: with alpha 128, a straight 255 gives (255 × 128
                // + 127) / 255 = 128.
                const auto premultiply = [a](int c) { return (c * a + 127) / 255; };
                ASSERT_EQ(qRgba(premultiply(p[0]), premultiply(p[1]), premultiply(p[2]), a), painted[x])
                    << x << "," << y;
                partial += a > 0 && a < 255;
            }
        }
        // More than 100 partly covered pixels, so the anti-aliased edges really were compared.
        EXPECT_GT(partial, 100);
    }

    // On request, rows may come in any order.
    TStripRows strips(width, height, TStripRows::Rgba, paintStrip, 16);
    std::vector<uchar> later(size_t(width) * 4);
    // Row 200 lies in strip 12 and row 3 in strip 0. The copy is needed because the next request
    // can overwrite the bytes behind the returned pointer.
    std::memcpy(later.data(), strips.row(200), later.size());
    strips.row(3);
    EXPECT_EQ(std::memcmp(strips.row(200), later.data(), later.size()), 0);
    // Three paints for two strips: after row 3, going back to row 200 paints strip 12 again, and
    // the comparison shows that the repaint gives the same bytes.
    EXPECT_EQ(strips.paintedStrips(), 3);
}

TEST(StripRows, PainterFailuresReachTheWriter)
{
    for (bool ahead : {false, true}) {
        for (bool outOfMemory : {false, true}) {
            // Throws from the strip at top 48, the fourth strip of 16 rows, so the first three
            // strips paint normally.
            auto painter = [outOfMemory](QImage &strip, int top) {
                if (top >= 48) {
                    if (outOfMemory)
                        throw std::bad_alloc();
                    throw ECorvantaError(QStringLiteral("The wreath picture is damaged."));
                }
                paintStrip(strip, top);
            };
            // Both painting modes and both kinds of exception must reach the caller as the
            // writer's message.
            TStripRows strips(97, 250, TStripRows::Rgba, painter, 16, ahead);
            TStripRgbaRowSource rows(strips);
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            EXPECT_EQ(WritePng(rows, 0, buffer).message().toStdString(),
                outOfMemory ? "Out of memory while writing the PNG picture." : "The wreath picture is damaged.")
                << (ahead ? "ahead" : "on request");
        }
    }
    // A worker that is ahead stops with the rows source, however far the writer got.
    TStripRows abandoned(97, 250, TStripRows::Rgb, paintStrip, 16, true);
    abandoned.row(0);
}

TEST(StripRows, DefaultStripsStayNearSixteenMegabytes)
{
    // Without a given height, the strip height aims at 16 MiB: a 9999-pixel RGBA row is 39996
    // bytes and 16777216 / 39996 = 419.5, giving 419. A picture shorter than that, or than a given
    // height, gets a single strip of its own height, as 443 and 5 show.
    const auto none = [](QImage &, int) {};
    EXPECT_EQ(TStripRows(9999, 9999, TStripRows::Rgba, none).stripHeight(), 419);
    EXPECT_EQ(TStripRows(800, 443, TStripRows::Rgb, none).stripHeight(), 443);
    EXPECT_EQ(TStripRows(1, 5, TStripRows::Rgba, none, 100).stripHeight(), 5);
}

} // namespace
