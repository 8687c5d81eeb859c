/*
 * Tests the JPEG writer: the quality clamp JpegQuality, and PictureToJPEG both on a QImage and as
 * a stream of TImageRowSource rows into a QIODevice. Each compression test builds a synthetic
 * gradient. It then checks the bytes against the JPEG and JFIF layout, or decodes them back with
 * Qt's reader. The last test shows that the dpi argument changes only the JFIF density fields.
 */
#include "export/ImageLibrary.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cmath>

namespace {

// Red rises from left to right and green from top to bottom, with blue fixed at 128. Width and
// height must both be at least 2, because each divides by its size minus one.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 128));
    return image;
}

TEST(JpegQuality, ClampsTheAbsoluteValue)
{
    // Each pair is a requested quality and the quality expected. The magnitude is taken and then
    // held to 1..100, so -50 gives 50 and -150 gives 100; INT_MIN is also expected to give 100.
    const std::pair<int, int> cases[] = {{100, 100}, {1, 1}, {0, 1}, {-1, 1}, {-50, 50}, {150, 100}, {-150, 100},
        {75, 75}, {INT_MIN, 100}, {INT_MAX, 100}};
    for (auto [given, used] : cases)
        EXPECT_EQ(JpegQuality(given), used) << given;
}

TEST(PictureToJPEG, OutOfRangeQualitiesCompressLikeTheirClampedValue)
{
    const QImage image = gradient(40, 24);
    EXPECT_EQ(PictureToJPEG(0, image), PictureToJPEG(1, image));
    EXPECT_EQ(PictureToJPEG(-50, image), PictureToJPEG(50, image));
    EXPECT_EQ(PictureToJPEG(150, image), PictureToJPEG(100, image));
    // Without this inequality, a writer that ignored quality entirely would pass the three
    // equalities above.
    EXPECT_NE(PictureToJPEG(50, image), PictureToJPEG(100, image));
}

TEST(PictureToJPEG, BaselineColourJfifThatDecodesBack)
{
    const QImage image = gradient(67, 35); // sizes that are no multiple of the MCU
    const QByteArray data = PictureToJPEG(100, image);
    ASSERT_GT(data.size(), 20);
    EXPECT_EQ(data.left(2), QByteArray::fromHex("ffd8"));
    EXPECT_EQ(data.mid(2, 2), QByteArray::fromHex("ffe0"));
    EXPECT_EQ(data.mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_EQ(data.right(2), QByteArray::fromHex("ffd9"));

    // Walk the markers to the frame header: SOF0 with three components.
    int at = 2;
    int frame = -1;
    while (at + 4 <= data.size() && uchar(data[at]) == 0xFF) {
        const uchar marker = uchar(data[at + 1]);
        // C4, C8 and CC fall inside C0..CF but are not frame headers. The component count sits 9
        // bytes after the marker, after the length, precision, height and width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            frame = marker;
            EXPECT_EQ(uchar(data[at + 9]), 3) << "components";
            break;
        }
        // The segment length counts its own two bytes, so adding 2 also steps over the marker.
        at += 2 + (uchar(data[at + 2]) << 8 | uchar(data[at + 3]));
    }
    EXPECT_EQ(frame, 0xC0);

    const QImage decoded = QImage::fromData(data, "JPG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), image.size());
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = decoded.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 6);
}

TEST(PictureToJPEG, DpiIsWrittenAsTheJfifDensityAndNothingElseChanges)
{
    const QImage image = gradient(67, 35);
    const auto compress = [&image](int dpi) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TImageRowSource rows(image);
        EXPECT_TRUE(PictureToJPEG(90, rows, buffer, dpi).ok());
        return data;
    };
    // APP0 right after SOI: length, "JFIF\0", version, then the unit (offset 13) and both densities.
    const QByteArray plain = compress(0);
    EXPECT_EQ(plain, PictureToJPEG(90, image));
    EXPECT_EQ(plain.mid(13, 5), QByteArray::fromHex("0000010001")) << "no unit, 1:1";
    EXPECT_EQ(QImage::fromData(plain, "JPG").dotsPerMeterX(), QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX());

    for (int dpi : {72, 300, 1200}) {
        const QByteArray dense = compress(dpi);
        // The density fields have a fixed width, so no dpi value can change the stream's length.
        ASSERT_EQ(dense.size(), plain.size()) << dpi;
        EXPECT_EQ(uchar(dense[13]), 1) << "dots per inch";
        EXPECT_EQ(uchar(dense[14]) << 8 | uchar(dense[15]), dpi);
        EXPECT_EQ(uchar(dense[16]) << 8 | uchar(dense[17]), dpi);
        EXPECT_EQ(dense.left(13), plain.left(13));
        EXPECT_EQ(dense.mid(18), plain.mid(18)) << dpi;
        const QImage read = QImage::fromData(dense, "JPG");
        // An inch is 0.0254 m, so 300 dpi reads back as about 11811 dots per metre, and 11811 ×
        // 0.0254 rounds to 300.
        EXPECT_EQ(std::lround(read.dotsPerMeterX() * 0.0254), dpi);
        EXPECT_EQ(std::lround(read.dotsPerMeterY() * 0.0254), dpi);
    }
}

} // namespace
