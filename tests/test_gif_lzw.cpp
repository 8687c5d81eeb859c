/*
 * Checks the GIF LZW encoder byte for byte against giflib's compressor. pixelsOf makes the test
 * pixels, and giflibData cuts giflib's image data out of a one-row GIF written to memory. ourData
 * runs TLzwEncoder over the same pixels, fed whole or in pieces. decoded wraps our bytes in a
 * minimal GIF and reads them back through DecodeGifFrame. The table of cases covers tiny and odd
 * widths, every bit depth and long single-colour runs that fill the code table.
 */
#include "export/LzwEncoder.h"
#include "export/OutputBuffer.h"

#include "GifDecode.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <gif_lib.h>

#include <cstring>
#include <random>

namespace {

// Pixels of one kind of picture, below 1 << bits.
enum class Pattern { OneColour, Random, Runs, Ramp };

// Makes count pixels from a generator seeded with seed, so each case repeats exactly. Runs starts
// at colour 0 and switches to a random colour on roughly one pixel in 23. Ramp repeats each value
// three times and wraps, so with bits 1 it gives 0,0,0,1,1,1,0,...
std::vector<uchar> pixelsOf(Pattern pattern, int bits, size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    const unsigned colours = 1u << bits;
    std::vector<uchar> pixels(count);
    uchar run = 0;
    for (size_t i = 0; i < count; ++i) {
        switch (pattern) {
        case Pattern::OneColour:
            pixels[i] = uchar(colours - 1);
            break;
        case Pattern::Random:
            pixels[i] = uchar(random() % colours);
            break;
        case Pattern::Runs:
            if (random() % 23 == 0)
                run = uchar(random() % colours);
            pixels[i] = run;
            break;
        case Pattern::Ramp:
            pixels[i] = uchar((i / 3) % colours);
            break;
        }
    }
    return pixels;
}

// What giflib's compressor writes for the same pixels as one image: the bytes after the code size byte, up to
// and including the empty block.
QByteArray giflibData(const std::vector<uchar> &pixels, int bits)
{
    QByteArray file;
    // giflib hands each output chunk to this callback, and UserData is the &file given to
    // EGifOpen, so the chunks append in order.
    auto write = [](GifFileType *gif, const GifByteType *data, int size) {
        static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), size);
        return size;
    };
    int error = 0;
    GifFileType *gif = EGifOpen(&file, write, &error);
    EXPECT_NE(gif, nullptr);
    if (!gif)
        return {};
    std::vector<GifColorType> colours(size_t(1) << bits, GifColorType {0, 0, 0});
    ColorMapObject *map = GifMakeMapObject(1 << bits, colours.data());
    std::vector<uchar> line(pixels); // giflib masks the line in place
    const int width = int(pixels.size());
    EXPECT_EQ(EGifPutScreenDesc(gif, width, 1, bits, 0, nullptr), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, 1, false, map), GIF_OK);
    EXPECT_EQ(EGifPutLine(gif, line.data(), width), GIF_OK);
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    // Skips the layout decoded() builds: 6 bytes of signature, 7 of screen descriptor, 10 of image
    // descriptor, 3 bytes per local table entry and the code size byte. For bits 3 that is
    // 6+7+10+24+1 = 48. The byte dropped at the end is the 0x3B trailer.
    const int start = 6 + 7 + 10 + 3 * (1 << bits) + 1;
    return file.mid(start, file.size() - start - 1);
}

// Our encoder's bytes, the pixels handed over in pieces of the given size (0: all at once).
QByteArray ourData(const std::vector<uchar> &pixels, int bits, size_t piece)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TOutputBuffer out(buffer);
    // A 1-bit picture is still coded with code size 2, matching the code size byte decoded()
    // writes.
    TLzwEncoder encoder(std::max(2, bits), out);
    if (piece == 0)
        piece = std::max<size_t>(pixels.size(), 1);
    // Feeding pieces of 97 or of 1 checks that the encoder carries its state across encode calls
    // and gives the same bytes as one call.
    for (size_t at = 0; at < pixels.size(); at += piece)
        encoder.encode(pixels.data() + at, std::min(piece, pixels.size() - at));
    encoder.finish();
    EXPECT_TRUE(out.flush());
    return data;
}

// giflib's decoder reading our data back as a one-row image.
std::vector<uchar> decoded(const QByteArray &data, int bits, int width)
{
    QByteArray file("GIF87a");
    // Widths are 16-bit little-endian, which is why the round trip below stops at 65535 pixels.
    // 0x80 | (bits - 1) asks for a local table of 1 << bits entries.
    const uchar screen[7] = {uchar(width), uchar(width >> 8), 1, 0, 0, 0, 0};
    file.append(reinterpret_cast<const char *>(screen), 7);
    const uchar image[10] = {0x2C, 0, 0, 0, 0, uchar(width), uchar(width >> 8), 1, 0, uchar(0x80 | (bits - 1))};
    file.append(reinterpret_cast<const char *>(image), 10);
    file.append(QByteArray(3 * (1 << bits), '\0'));
    file.append(char(std::max(2, bits)));
    file.append(data);
    file.append(char(0x3B));

    return DecodeGifFrame(file);
}

struct LzwCase
{
    const char *name;
    Pattern pattern;
    int bits;
    size_t count;
};

const LzwCase lzwCases[] = {
    {"one pixel, 1 bit", Pattern::OneColour, 1, 1},
    {"two pixels", Pattern::OneColour, 1, 2},
    {"three pixels", Pattern::Random, 2, 3},
    {"odd size, 3 bits", Pattern::Random, 3, 257},
    {"one colour, 8 bits", Pattern::OneColour, 8, 9999},
    {"one colour, up to 12-bit codes", Pattern::OneColour, 2, 2200000},
    {"one colour, past the last code", Pattern::OneColour, 1, 8400000},
    {"random 8 bits, several clears", Pattern::Random, 8, 40001},
    {"random 1 bit, code size 2, several clears", Pattern::Random, 1, 30011},
    {"random 4 bits", Pattern::Random, 4, 12345},
    {"runs 8 bits", Pattern::Runs, 8, 99991},
    {"runs 5 bits", Pattern::Runs, 5, 7777},
    {"ramp 7 bits", Pattern::Ramp, 7, 65537},
    {"ramp 6 bits, row width", Pattern::Ramp, 6, 9999},
};

void PrintTo(const LzwCase &c, std::ostream *os)
{
    *os << c.name;
}

class LzwMatchesGiflib : public testing::TestWithParam<LzwCase>
{
};

TEST_P(LzwMatchesGiflib, SameBytesWholeOrInRowsAndDecodesBack)
{
    const LzwCase c = GetParam();
    const std::vector<uchar> pixels = pixelsOf(c.pattern, c.bits, c.count, unsigned(c.count * 7 + size_t(c.bits)));
    const QByteArray expected = giflibData(pixels, c.bits);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ourData(pixels, c.bits, 0), expected) << c.name;
    EXPECT_EQ(ourData(pixels, c.bits, 97), expected) << c.name;
    // One pixel per call runs only up to 100000 pixels; the other two ways run for every case.
    if (c.count <= 100000) {
        EXPECT_EQ(ourData(pixels, c.bits, 1), expected) << c.name;
    }
    if (c.count <= 65535) {
        EXPECT_EQ(decoded(ourData(pixels, c.bits, 0), c.bits, int(c.count)), pixels) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LzwMatchesGiflib, testing::ValuesIn(lzwCases));

TEST(LzwEncoder, SubBlocksHoldAtMost255Bytes)
{
    const std::vector<uchar> pixels = pixelsOf(Pattern::Random, 8, 5000, 1);
    const QByteArray data = ourData(pixels, 8, 0);
    int at = 0;
    int blocks = 0;
    // Walks the length-prefixed sub-blocks up to the zero-length terminator. Landing exactly on
    // the last byte shows nothing follows it, and more than one block shows the data was split.
    while (at < data.size() && uchar(data[at]) != 0) {
        EXPECT_LE(uchar(data[at]), 255);
        at += uchar(data[at]) + 1;
        ++blocks;
    }
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(at, data.size() - 1);
}

} // namespace
