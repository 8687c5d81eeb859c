/*
 * Checks the BMP writer against values computed here rather than against other encoders. For each
 * depth, a five-by-three picture is written into a memory buffer, and every header field,
 * colour-table entry and padded row is compared byte for byte. The fixed colour tables and the
 * writer's nearest-colour lookup are checked against a brute-force search. A large noise picture
 * exercises the 24-bit path across many rows, and a failing device must end the write with the
 * device's message.
 */
#include "FailDevice.h"
#include "NoiseImage.h"
#include "export/BmpWriter.h"
#include "export/RowSource.h"
#include "model/CorvantaError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <random>

namespace {

// Reads the little-endian 32-bit value starting at byte at, as BMP headers store it.
quint32 dword(const QByteArray &d, int at)
{
    return quint32(uchar(d[at])) | quint32(uchar(d[at + 1])) << 8 | quint32(uchar(d[at + 2])) << 16
        | quint32(uchar(d[at + 3])) << 24;
}

int word(const QByteArray &d, int at)
{
    return uchar(d[at]) | uchar(d[at + 1]) << 8;
}

// Brute-force nearest palette entry by squared RGB distance; bestDistance of -1 means nothing has
// been seen yet, and the strict less-than keeps the earlier entry on a tie.
int nearest(const std::vector<QRgb> &table, QRgb c)
{
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        const long dr = qRed(table[i]) - qRed(c), dg = qGreen(table[i]) - qGreen(c), db = qBlue(table[i]) - qBlue(c);
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

// Five pixels across gives row padding at every depth.
QImage sample()
{
    QImage image(5, 3, QImage::Format_RGB888);
    const QRgb colours[]
        = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(200, 10, 10), qRgb(100, 100, 100), qRgb(0, 130, 250),
            qRgb(128, 128, 0), qRgb(190, 190, 190), qRgb(64, 64, 64), qRgb(30, 220, 40), qRgb(255, 0, 255),
            qRgb(12, 12, 140), qRgb(129, 127, 126), qRgb(250, 240, 5), qRgb(96, 96, 96), qRgb(160, 160, 160)};
    // Fills the grid row by row: colour i goes to x = i % 5 and y = i / 5, so colours[7] lands at
    // (2, 1).
    for (int i = 0; i < 15; ++i)
        image.setPixel(i % 5, i / 5, colours[i]);
    return image;
}

// The stride is the row length in bytes rounded up to a multiple of four: 5 pixels at 1 bit is 1
// byte, padded to 4; at 8 bits it is 5 bytes, padded to 8; at 24 bits it is 15 bytes, padded to
// 16. The entries field is the colour-table size, zero for true colour.
struct DepthCase
{
    int bits;
    quint32 stride;
    quint32 entries;
};

class BmpDepth : public testing::TestWithParam<DepthCase>
{
};

TEST_P(BmpDepth, HeaderTableAndRowsByteForByte)
{
    const DepthCase c = GetParam();
    const QImage image = sample();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TImageRowSource rows(image);
    EXPECT_TRUE(WriteBmp(rows, c.bits, buffer).ok());

    // 14 bytes of file header plus 40 of info header make 54, then 4 bytes per table entry; at 8
    // bits the pixels start at 54 + 1024 = 1078.
    const quint32 offset = 54 + 4 * c.entries;
    ASSERT_EQ(quint32(data.size()), offset + 3 * c.stride);
    EXPECT_EQ(data.left(2), QByteArray("BM"));
    EXPECT_EQ(dword(data, 2), quint32(data.size()));
    EXPECT_EQ(dword(data, 6), 0u);
    EXPECT_EQ(dword(data, 10), offset);
    EXPECT_EQ(dword(data, 14), 40u);
    EXPECT_EQ(dword(data, 18), 5u);
    EXPECT_EQ(dword(data, 22), 3u);
    EXPECT_EQ(word(data, 26), 1);
    // A request for 32 bits is expected to come out as 24 bits, with the same 16-byte stride.
    EXPECT_EQ(word(data, 28), c.bits == 1 || c.bits == 4 || c.bits == 8 ? c.bits : 24);
    EXPECT_EQ(dword(data, 30), 0u);
    EXPECT_EQ(dword(data, 34), 3 * c.stride);
    EXPECT_EQ(dword(data, 38), 0u);
    EXPECT_EQ(dword(data, 42), 0u);
    EXPECT_EQ(dword(data, 46), c.entries);
    EXPECT_EQ(dword(data, 50), 0u);

    const std::vector<QRgb> table = BmpColourTable(c.bits);
    ASSERT_EQ(table.size(), size_t(c.entries));
    for (quint32 i = 0; i < c.entries; ++i) {
        const int at = 54 + 4 * int(i);
        // Each table entry is stored as blue, green, red, then a zero byte.
        EXPECT_EQ(qRgb(uchar(data[at + 2]), uchar(data[at + 1]), uchar(data[at])), table[i]) << i;
        EXPECT_EQ(uchar(data[at + 3]), 0);
    }

    for (int y = 0; y < 3; ++y) {
        QByteArray expected(int(c.stride), '\0');
        for (int x = 0; x < 5; ++x) {
            const QRgb p = image.pixel(x, y);
            if (c.entries == 0) {
                expected[3 * x] = char(qBlue(p));
                expected[3 * x + 1] = char(qGreen(p));
                expected[3 * x + 2] = char(qRed(p));
            } else {
                // Indexed pixels pack from the high bits of each byte; at 4 bits, x = 3 gives
                // bitPos 12, which is byte 1 with shift 8 - 4 - 4 = 0, the low nibble.
                const int bitPos = x * c.bits; // from the most significant bit of the row
                const int value = nearest(table, p) << (8 - c.bits - bitPos % 8);
                expected[bitPos / 8] = char(uchar(expected[bitPos / 8]) | value);
            }
        }
        // Rows are stored bottom-up, so image row y sits at file row 2 - y.
        EXPECT_EQ(data.mid(int(offset + c.stride * quint32(2 - y)), int(c.stride)).toHex(), expected.toHex())
            << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepth,
    testing::Values(DepthCase {1, 4, 2}, DepthCase {4, 4, 16}, DepthCase {8, 8, 256}, DepthCase {24, 16, 0},
        DepthCase {32, 16, 0}));

TEST(BmpColourTables, FixedTables)
{
    EXPECT_EQ(BmpColourTable(1), (std::vector<QRgb> {qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(BmpColourTable(4),
        (std::vector<QRgb> {qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(0, 0, 128),
            qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(255, 0, 0),
            qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255),
            qRgb(255, 255, 255)}));
    const std::vector<QRgb> halftone = BmpColourTable(8);
    ASSERT_EQ(halftone.size(), 256u);
    EXPECT_EQ(halftone[43], qRgb(51, 51, 51));
    EXPECT_EQ(halftone[215], qRgb(255, 255, 255));
    for (size_t i = 0; i < halftone.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            ASSERT_NE(halftone[i], halftone[j]) << "entries " << j << " and " << i << " repeat a colour";
    EXPECT_TRUE(BmpColourTable(24).empty());
}

TEST(BmpNearestColour, TiesGoToTheFirstEntryAndTheCacheAgreesWithASearch)
{
    // 64 is as far from 0 as from 128: black, the earlier entry, wins.
    TNearestColour sixteen(BmpColourTable(4));
    // 96 is nearer to 128 than to 0 or 192 in every channel, so grey entry 7 wins.
    EXPECT_EQ(sixteen.index(64, 0, 0), 0);
    EXPECT_EQ(sixteen.index(96, 96, 96), 7);
    TNearestColour halftone(BmpColourTable(8));
    const std::vector<QRgb> table = BmpColourTable(8);
    for (int i = 0; i < 20000; ++i) {
        // Sweeps 20000 scattered colours; the i / 256 term keeps blue from cycling in step with i.
        const int r = (i * 37) % 256, g = (i * 91) % 256, b = (i * 13 + i / 256) % 256;
        ASSERT_EQ(halftone.index(uchar(r), uchar(g), uchar(b)), nearest(table, qRgb(r, g, b)))
            << r << "," << g << "," << b;
    }
}

// Noise of an odd width, so that rows are padded and the data spans several of the writer's output buffers.
QImage noise(int width, int height)
{
    return NoiseImage(width, height, 11);
}

TEST(BmpWriter, LargePicture24BitByteForByte)
{
    const QImage image = noise(1501, 1003);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TImageRowSource rows(image);
    EXPECT_TRUE(WriteBmp(rows, 24, buffer).ok());

    // 1501 × 3 = 4503 bytes, rounded up to 4504.
    const quint32 stride = (1501 * 3 + 3) / 4 * 4;
    ASSERT_EQ(quint32(data.size()), 54 + stride * 1003);
    EXPECT_EQ(dword(data, 2), quint32(data.size()));
    EXPECT_EQ(dword(data, 10), 54u);
    QByteArray expected(qsizetype(stride) * 1003, '\0');
    for (int y = 0; y < 1003; ++y) {
        // File row y holds image row 1002 - y, with the image's R, G, B bytes reversed to B, G, R.
        const uchar *rgb = image.constScanLine(1002 - y);
        char *out = expected.data() + qsizetype(y) * stride;
        for (int x = 0; x < 1501; ++x) {
            out[3 * x] = char(rgb[3 * x + 2]);
            out[3 * x + 1] = char(rgb[3 * x + 1]);
            out[3 * x + 2] = char(rgb[3 * x]);
        }
    }
    EXPECT_TRUE(data.mid(54) == expected);
}

TEST(BmpWriter, DeviceFailingMidWayStopsWithItsMessage)
{
    struct Case
    {
        int bits, height;
        qint64 limit;
    } cases[] = {{24, 1003, 0}, {24, 1003, 100}, {24, 1003, qint64(3) << 20}, {24, 1003, qint64(4) << 20}, {8, 100, 0},
        {8, 100, 100000}};
    const QImage image = noise(1501, 1003);
    for (const Case &c : cases) {
        FailDevice device(c.limit);
        // The 8-bit cases use only the top 100 rows, so their file stays small.
        TImageRowSource rows(image.copy(0, 0, 1501, c.height));
        const Result<> result = WriteBmp(rows, c.bits, device);
        EXPECT_FALSE(result.ok()) << c.bits << " bits, limit " << c.limit << ": no error";
        EXPECT_EQ(result.message(), QStringLiteral("Disk full")) << c.bits << " bits, limit " << c.limit;
    }
}

} // namespace
