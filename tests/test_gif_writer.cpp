/*
 * Tests WriteGif end to end. Pictures built pixel by pixel go through TImageRowSource into a
 * memory buffer. parse reads the descriptors, the optional graphic control extension and the
 * colour table by hand, and DecodeGifFrame supplies the pixel indices. Opaque output is checked as
 * GIF87a with the whole web-safe table, and transparent output as GIF89a with a table sorted by
 * use and a transparency index. Further tests pin WebSafeIndex, OptimiseColourTable and
 * GifTableBits, and check that a failing device's message reaches the caller.
 */
#include "FailDevice.h"
#include "GifDecode.h"
#include "NoiseImage.h"
#include "export/GifWriter.h"
#include "export/RowSource.h"
#include "model/CorvantaError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <gif_lib.h>

#include <cstring>
#include <random>

namespace {

// Fills row-major: pixel i lands at (i % width, i / width), so the vector must hold width * height
// colours.
QImage picture(int width, int height, const std::vector<QRgb> &pixels)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int i = 0; i < width * height; ++i)
        image.setPixel(i % width, i / width, pixels[size_t(i)]);
    return image;
}

QByteArray gifOf(const QImage &image, bool transparent)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TImageRowSource rows(image);
    EXPECT_TRUE(WriteGif(rows, transparent, buffer).ok());
    return data;
}

// The file's blocks, read by hand; the pixel indices come from giflib's decoder.
struct ParsedGif
{
    QByteArray version;
    int screenWidth = 0, screenHeight = 0, screenPacked = 0, background = -1, aspect = -1;
    QByteArray control; // the whole graphic control extension, if any
    int imagePacked = 0;
    std::vector<QRgb> table;
    int codeSize = 0;
    uchar trailer = 0;
    std::vector<int> indices;
};

// Reads the little-endian 16-bit value at at and at + 1, as GIF stores sizes and offsets.
int word(const QByteArray &d, int at)
{
    return uchar(d[at]) | (uchar(d[at + 1]) << 8);
}

ParsedGif parse(const QByteArray &d)
{
    ParsedGif g;
    g.version = d.mid(0, 6);
    g.screenWidth = word(d, 6);
    g.screenHeight = word(d, 8);
    g.screenPacked = uchar(d[10]);
    g.background = uchar(d[11]);
    g.aspect = uchar(d[12]);
    int at = 13;
    // A graphic control extension starts with 0x21 and is read as a fixed 8 bytes; only
    // transparent output is expected to have one.
    if (uchar(d[at]) == 0x21) {
        g.control = d.mid(at, 8);
        at += 8;
    }
    EXPECT_EQ(uchar(d[at]), 0x2C);
    EXPECT_EQ(word(d, at + 1), 0);
    EXPECT_EQ(word(d, at + 3), 0);
    EXPECT_EQ(word(d, at + 5), g.screenWidth);
    EXPECT_EQ(word(d, at + 7), g.screenHeight);
    g.imagePacked = uchar(d[at + 9]);
    at += 10;
    // Table size comes from the low three bits of the packed byte: 0x87 gives 1 << 8 = 256
    // entries, 0x21 gives 1 << 2 = 4.
    const int entries = 1 << ((g.imagePacked & 7) + 1);
    for (int i = 0; i < entries; ++i, at += 3)
        g.table.push_back(qRgb(uchar(d[at]), uchar(d[at + 1]), uchar(d[at + 2])));
    g.codeSize = uchar(d[at]);
    g.trailer = uchar(d[d.size() - 1]);

    const std::vector<unsigned char> indices = DecodeGifFrame(d);
    EXPECT_FALSE(indices.empty());
    g.indices.assign(indices.begin(), indices.end());
    return g;
}

const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0), red = qRgb(255, 0, 0);

TEST(GifWebSafe, LevelsAndIndices)
{
    struct Case
    {
        int r, g, b, index;
    } cases[] = {{30, 30, 30, 0}, {48, 48, 48, 43}, {47, 47, 47, 0}, {255, 255, 255, 215}, {250, 250, 250, 172},
        {251, 0, 0, 144}, {252, 0, 0, 180}, {0, 98, 99, 6 + 2}, {0, 0, 0, 0}, {153, 204, 51, 36 * 3 + 6 * 4 + 1}};
    // The cases pin each channel's level: 47 maps to level 0 and 48 to level 1, 251 to level 4 and
    // 252 to level 5. The index is 36 * red + 6 * green + blue, so (0, 98, 99) gives 0 + 6 * 1 + 2
    // = 8.
    for (const Case &c : cases)
        EXPECT_EQ(WebSafeIndex(c.r, c.g, c.b), c.index) << c.r << "," << c.g << "," << c.b;
}

TEST(GifWriter, OpaquePictureUsesTheFullWebSafeTable)
{
    const QImage image
        = picture(3, 2, {qRgb(30, 30, 30), qRgb(48, 48, 48), white, qRgb(250, 0, 0), red, qRgb(153, 204, 51)});
    const ParsedGif g = parse(gifOf(image, false));
    EXPECT_EQ(g.version, QByteArray("GIF87a"));
    EXPECT_EQ(g.screenWidth, 3);
    EXPECT_EQ(g.screenHeight, 2);
    // 0x77 sets no global table flag, with colour resolution 7 and size field 7. The image's own
    // table carries the colours, and 0x87 marks it present with 256 entries.
    EXPECT_EQ(g.screenPacked, 0x77);
    EXPECT_EQ(g.background, 0);
    EXPECT_EQ(g.aspect, 0);
    EXPECT_TRUE(g.control.isEmpty());
    EXPECT_EQ(g.imagePacked, 0x87);
    ASSERT_EQ(g.table.size(), 256u);
    for (int i = 0; i < 216; ++i)
        EXPECT_EQ(g.table[size_t(i)], qRgb(51 * (i / 36), 51 * (i / 6 % 6), 51 * (i % 6))) << i;
    for (int i = 216; i < 256; ++i)
        EXPECT_EQ(g.table[size_t(i)], black) << i;
    EXPECT_EQ(g.codeSize, 8);
    EXPECT_EQ(g.trailer, 0x3B);
    // Red 250 falls to level 4 (index 144) while red 255 reaches level 5 (index 180).
    EXPECT_EQ(g.indices, (std::vector<int> {0, 43, 215, 144, 180, 36 * 3 + 6 * 4 + 1}));
}

TEST(GifWriter, TransparentPictureHasAnOptimisedSortedTable)
{
    // white x6, black x4, red x2; pixel 1, 1 is black.
    const QImage image
        = picture(4, 3, {white, white, white, red, black, black, white, red, white, white, black, black});
    const ParsedGif g = parse(gifOf(image, true));
    EXPECT_EQ(g.version, QByteArray("GIF89a"));
    EXPECT_EQ(g.screenPacked, 0x11);
    // Block size 4, packed byte 01 setting the transparency flag, zero delay, transparent index 01
    // and the terminator. Index 01 is black, the colour of pixel (1, 1).
    EXPECT_EQ(g.control,
        QByteArray::fromHex("21f904010000"
                            "01"
                            "00"));
    // 0x20 is the sort flag. Size field 1 gives four entries: the three used colours by falling
    // count, then black filling the fourth.
    EXPECT_EQ(g.imagePacked, 0x80 | 0x20 | 0x01);
    EXPECT_EQ(g.table, (std::vector<QRgb> {white, black, red, black}));
    EXPECT_EQ(g.codeSize, 2);
    EXPECT_EQ(g.indices, (std::vector<int> {0, 0, 0, 2, 1, 1, 0, 2, 0, 0, 1, 1}));
    EXPECT_EQ(g.trailer, 0x3B);
}

TEST(GifWriter, NonWebSafeKeyColourIsAppendedAndUnused)
{
    const QRgb key = qRgb(250, 250, 250);
    const QImage image = picture(3, 2, {black, black, black, black, key, black});
    const ParsedGif g = parse(gifOf(image, true));
    // black x5, 204 grey (from 250) x1, then the appended key colour: three entries, no longer sorted.
    EXPECT_EQ(g.version, QByteArray("GIF89a"));
    EXPECT_EQ(g.imagePacked, 0x80 | 0x01);
    // The key colour is not web-safe, so its pixel is drawn with grey 204 at index 1. The exact
    // key colour is appended at index 2, which the transparency index names but no pixel uses.
    EXPECT_EQ(g.table, (std::vector<QRgb> {black, qRgb(204, 204, 204), key, black}));
    EXPECT_EQ(g.control,
        QByteArray::fromHex("21f904010000"
                            "02"
                            "00"));
    EXPECT_EQ(g.indices, (std::vector<int> {0, 0, 0, 0, 1, 0}));
}

TEST(GifWriter, AlreadyOrderedTableIsKeptWholeButMarkedSorted)
{
    // Only index 0 is used, so the counts already fall along the table: nothing is dropped.
    const QImage image = picture(2, 2, {black, black, black, qRgb(20, 20, 20)});
    const ParsedGif g = parse(gifOf(image, true));
    EXPECT_EQ(g.version, QByteArray("GIF89a"));
    EXPECT_EQ(g.screenPacked, 0x77);
    // (20, 20, 20) maps to web-safe black, so all four pixels use index 0. The table is not cut,
    // but the sort flag is set and the key index is 0.
    EXPECT_EQ(g.imagePacked, 0x80 | 0x20 | 0x07);
    EXPECT_EQ(g.table.size(), 256u);
    EXPECT_EQ(g.control,
        QByteArray::fromHex("21f904010000"
                            "00"
                            "00"));
    EXPECT_EQ(g.indices, (std::vector<int> {0, 0, 0, 0}));
}

TEST(GifWriter, OneColourPictureGetsATwoEntryTable)
{
    const QImage image = picture(5, 1, {white, white, white, white, white});
    const ParsedGif g = parse(gifOf(image, true));
    // With only one colour used, the table still has two entries (size field 0) and the code size
    // is the GIF minimum of 2.
    EXPECT_EQ(g.screenPacked, 0x00);
    EXPECT_EQ(g.imagePacked, 0x80 | 0x20);
    EXPECT_EQ(g.table, (std::vector<QRgb> {white, black}));
    EXPECT_EQ(g.codeSize, 2);
    EXPECT_EQ(g.control,
        QByteArray::fromHex("21f904010000"
                            "00"
                            "00"))
        << "pixel 1, 1 falls back to row 0";
    EXPECT_EQ(g.indices, (std::vector<int>(5, 0)));
}

TEST(GifWriter, LargerPictureDecodesBack)
{
    QImage image(301, 97, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    const std::vector<QRgb> web = WebSafeColourTable().colours;
    for (bool transparent : {false, true}) {
        const ParsedGif g = parse(gifOf(image, transparent));
        ASSERT_EQ(g.indices.size(), size_t(301 * 97));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                const int index = WebSafeIndex(qRed(c), qGreen(c), qBlue(c));
                // Indices are compared through the table because the transparent table reorders
                // entries; each must name its pixel's web-safe colour.
                ASSERT_EQ(g.table[size_t(g.indices[size_t(y * 301 + x)])], web[size_t(index)])
                    << x << "," << y << " transparent " << transparent;
            }
    }
}

TEST(GifColourTable, OptimiseTiesAndSmallTables)
{
    TGifColourTable table {{red, white, black, qRgb(1, 2, 3)}, false};
    // Counts 2, 5, 2, 0: white with 5 moves first, red and black tie and keep their order, and the
    // unused colour is dropped with remap -1.
    const std::vector<int> remap = OptimiseColourTable(table, {2, 5, 2, 0});
    EXPECT_EQ(table.colours, (std::vector<QRgb> {white, red, black})) << "equal counts keep their order";
    EXPECT_EQ(remap, (std::vector<int> {1, 0, 2, -1}));
    EXPECT_TRUE(table.sorted);

    TGifColourTable single {{red}, false};
    // A one-entry table with a count of 0 is kept as it is and not marked sorted.
    OptimiseColourTable(single, {0});
    EXPECT_EQ(single.colours, (std::vector<QRgb> {red}));
    EXPECT_FALSE(single.sorted);
}

TEST(GifColourTable, TableBits)
{
    // Each pair is entries and expected bits: the fewest bits, at least 1, whose power of two
    // holds the entries, so 5 entries need 3 and 129 need 8.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {129, 8}, {256, 8}};
    for (auto [entries, bits] : cases)
        EXPECT_EQ(GifTableBits(entries), bits) << entries;
}

// Noise, so that the picture spans several of the writer's blocks and its data several output buffers.
QImage noise(int width, int height)
{
    return NoiseImage(width, height, 7);
}

TEST(GifWriter, PictureOfManyBlocksDecodesBack)
{
    const QImage image = noise(1000, 1300);
    const QByteArray data = gifOf(image, false);
    EXPECT_GT(data.size(), 1 << 20);
    const ParsedGif g = parse(data);
    ASSERT_EQ(g.indices.size(), size_t(1000 * 1300));
    for (int y = 0; y < image.height(); ++y) {
        // Each pixel's expected index is taken straight from the RGB888 scan line, three bytes per
        // pixel.
        const uchar *rgb = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(g.indices[size_t(y * 1000 + x)], WebSafeIndex(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]))
                << x << "," << y;
    }
    EXPECT_EQ(g.trailer, 0x3B);
}

TEST(GifWriter, DeviceFailingMidWayStopsWithItsMessage)
{
    const QImage image = noise(1000, 1300);
    // Each limit, in both modes, must end in failure carrying the device's own message.
    for (qint64 limit : {qint64(0), qint64(100), qint64(300000), qint64(1) << 20}) {
        for (bool transparent : {false, true}) {
            FailDevice device(limit);
            TImageRowSource rows(image);
            const Result<> result = WriteGif(rows, transparent, device);
            EXPECT_FALSE(result.ok()) << "limit " << limit << ": no error";
            EXPECT_EQ(result.message(), QStringLiteral("Disk full")) << "limit " << limit;
        }
    }
}

} // namespace
