/*
 * Checks the Hermite resampler bit for bit against a slow reference that resizes in two passes:
 * across each row into an intermediate byte image, then down each column. Each size case goes
 * through the whole-image resample, an RGB888 copy of the source, and the streamed row source read
 * top-down and bottom-up with zero and two workers, under both wide and narrow vectors.
 * useWideVectors is process-wide state, so each test that changes it sets it back to wide
 * afterwards. Further tests pin rounding of halves to even, clamping of weight sums above one, and
 * refusal of an empty source.
 */
#include "export/ResampledRowSource.h"
#include "export/Resampler.h"
#include "model/CorvantaError.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <random>

namespace {

// Straight from the rules, one destination pixel at a time.
struct Tap
{
    int pixel;
    double weight;
};

std::vector<Tap> referenceTaps(int n, int dst, int i)
{
    // With a one-pixel side the scale is the plain ratio; otherwise end pixels map onto end
    // pixels. For example, 2 to 3 gives scale 2, so destination pixel 1 sits at source 0.5.
    const double scale = (n == 1 || dst == 1) ? double(dst) / n : double(dst - 1) / double(n - 1);
    const double centre = i / scale;
    // Enlarging keeps the kernel one source pixel wide; shrinking widens it to 1/scale source
    // pixels and scales each weight down by the same factor.
    const double support = scale >= 1.0 ? 1.0 : 1.0 / scale;
    // Hermite cubic: 1 at t = 0, 0.5 at |t| = 0.5, and 0 from |t| = 1 outwards.
    auto f = [](double t) { return std::fabs(t) < 1.0 ? (2.0 * std::fabs(t) - 3.0) * (t * t) + 1.0 : 0.0; };
    std::vector<Tap> taps;
    for (int j = int(std::floor(centre - support)); j <= int(std::ceil(centre + support)); ++j) {
        // Weights are not normalised, so their sum can differ from 1 when shrinking.
        const double w = scale >= 1.0 ? f(centre - j) : f((centre - j) * scale) * scale;
        // A destination pixel landing exactly on a source pixel gets one tap of weight 1; its
        // neighbours at distance 1 weigh 0 and are dropped here.
        if (w == 0.0)
            continue;
        // Out-of-range indices reflect: -1 reads pixel 1, but n reads n - 1, so the last pixel is
        // repeated and the first is not.
        int p = j < 0 ? -j : (j >= n ? 2 * n - 1 - j : j);
        // A one-pixel source has only pixel 0, and reflection alone would leave its range.
        if (n == 1)
            p = 0;
        taps.push_back({p, w});
    }
    return taps;
}

int referenceByte(double sum)
{
    // Clamp to the byte range before rounding, so an over-unity sum saturates instead of wrapping.
    if (sum < 0.0)
        return 0;
    if (sum > 255.0)
        return 255;
    // nearbyint in the default rounding mode sends halves to even: 127.5 becomes 128 and 16.5
    // becomes 16.
    return int(std::nearbyint(sum));
}

QImage referenceResample(const QImage &src, int width, int height)
{
    // The horizontal pass is rounded to bytes here, and the vertical pass reads these rounded
    // values.
    QImage mid(width, src.height(), QImage::Format_RGB888);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < width; ++x) {
            double s[3] = {0, 0, 0};
            for (const Tap &t : referenceTaps(src.width(), width, x)) {
                const QRgb c = src.pixel(t.pixel, y);
                s[0] += t.weight * qRed(c);
                s[1] += t.weight * qGreen(c);
                s[2] += t.weight * qBlue(c);
            }
            mid.setPixel(x, y, qRgb(referenceByte(s[0]), referenceByte(s[1]), referenceByte(s[2])));
        }
    QImage out(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // Vertical taps depend only on y, so they are built once per output row.
        const std::vector<Tap> taps = referenceTaps(src.height(), height, y);
        for (int x = 0; x < width; ++x) {
            double s[3] = {0, 0, 0};
            for (const Tap &t : taps) {
                const QRgb c = mid.pixel(x, t.pixel);
                s[0] += t.weight * qRed(c);
                s[1] += t.weight * qGreen(c);
                s[2] += t.weight * qBlue(c);
            }
            out.setPixel(x, y, qRgb(referenceByte(s[0]), referenceByte(s[1]), referenceByte(s[2])));
        }
    }
    return out;
}

QImage randomPicture(int width, int height, unsigned seed)
{
    // A fixed seed makes each picture reproducible from run to run.
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned v = random();
            // Mostly black and white, like line art with anti-aliased edges, plus some colour.
            const int kind = int(v % 4);
            image.setPixel(x, y,
                kind == 0       ? qRgb(0, 0, 0)
                    : kind == 1 ? qRgb(255, 255, 255)
                                : qRgb(v >> 8 & 255, v >> 16 & 255, v >> 24));
        }
    return image;
}

QImage streamed(const THermiteResampler &resampler, bool bottomUp, int workers)
{
    QImage out(resampler.width(), resampler.height(), QImage::Format_RGB888);
    TResampledRowSource rows(resampler, bottomUp, workers);
    for (int i = 0; i < out.height(); ++i) {
        // Bottom-up mode requests rows from the last one to the first.
        const int y = bottomUp ? out.height() - 1 - i : i;
        // Each row is read as packed RGB888, width * 3 bytes.
        std::memcpy(out.scanLine(y), rows.row(y), size_t(out.width()) * 3);
    }
    return out;
}

struct SizeCase
{
    int srcWidth, srcHeight, width, height;
};

void expectResamples(const QImage &source, const SizeCase &c, const QImage &expected)
{
    const THermiteResampler resampler(source, c.width, c.height);
    ASSERT_EQ(resampler.width(), c.width);
    ASSERT_EQ(resampler.height(), c.height);
    EXPECT_EQ(resampler.resample(), expected);
    // An RGB888 copy of the source must give the same bytes, so the input format cannot change the
    // output.
    EXPECT_EQ(THermiteResampler(source.convertToFormat(QImage::Format_RGB888), c.width, c.height).resample(), expected);
    for (int workers : {0, 2}) {
        EXPECT_EQ(streamed(resampler, false, workers), expected) << workers << " workers";
        EXPECT_EQ(streamed(resampler, true, workers), expected) << workers << " workers";
    }
}

class ResamplerMatchesReference : public testing::TestWithParam<SizeCase>
{
};

TEST_P(ResamplerMatchesReference, BitForBitInEveryWayOfMakingRows)
{
    const SizeCase c = GetParam();
    // The seed is derived from the sizes, so each case gets its own picture.
    const QImage source = randomPicture(c.srcWidth, c.srcHeight, unsigned(c.srcWidth * 31 + c.width));
    const QImage expected = referenceResample(source, c.width, c.height);

    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide vectors" : "narrow vectors");
        THermiteResampler::useWideVectors(wide);
        expectResamples(source, c, expected);
    }
    // Restore the default so later tests run with wide vectors.
    THermiteResampler::useWideVectors(true);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResamplerMatchesReference,
    testing::Values(SizeCase {8, 5, 8, 5}, // same size
        SizeCase {8, 5, 23, 17}, // enlarge
        SizeCase {53, 29, 107, 59}, // enlarge by about 2, rows of whole vector steps and a tail
        SizeCase {23, 17, 8, 5}, // shrink
        SizeCase {9, 7, 13, 4}, // enlarge one axis, shrink the other
        SizeCase {40, 22, 41, 22}, // the 800 -> 801 step in small
        SizeCase {41, 22, 40, 22}, SizeCase {7, 6, 1, 6}, // one-pixel destinations
        SizeCase {7, 6, 7, 1}, SizeCase {7, 6, 1, 1}, SizeCase {1, 1, 5, 4}, // one-pixel sources
        SizeCase {1, 6, 3, 9}, SizeCase {2, 2, 1, 1}, SizeCase {97, 3, 300, 2}, // many rows per block, few columns
        SizeCase {3, 300, 2, 97}));

TEST(ResamplerReference, CompositionSizeToOneMorePixelAcross)
{
    const QImage source = randomPicture(800, 443, 7);
    const THermiteResampler resampler(source, 801, 443);
    const QImage out = resampler.resample();
    // Spot-check rows against the slow reference: the whole picture would take too long under the sanitizers.
    const QImage expected = referenceResample(source.copy(0, 0, 800, 3), 801, 3);
    const QImage rows = THermiteResampler(source.copy(0, 0, 800, 3), 801, 3).resample();
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(out.size(), QSize(801, 443));
    // The full picture, streamed bottom-up with two workers, must equal the whole-image resample.
    EXPECT_EQ(streamed(resampler, true, 2), out);
}

TEST(ResamplerReference, FlatAreasOfLineArtCopiedAsBlended)
{
    // Line art: rows repeated in runs and wide flat spans, so that an enlargement meets neighbouring rows that are the
    // same over whole blocks, partly, and not at all, and rows that fall on one source row.
    QImage source = randomPicture(61, 24, 5);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // Pixels copy the first row of their group of three (y - y % 3). Groups starting at y
            // % 6 == 3 repeat across the full width; others repeat only right of column 40 when y
            // % 12 < 6. This gives runs that match wholly, partly, or not at all.
            if (y % 6 > 2 || x < 20 || (y % 12 < 6 && x > 40))
                source.setPixel(x, y, source.pixel(x, y - y % 3));
            // The left 20 columns become one wide white span.
            if (x < 20)
                source.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    // The last case keeps the size, so every tap lands on one source pixel.
    for (const SizeCase &c : {SizeCase {61, 24, 250, 97}, SizeCase {61, 24, 121, 47}, SizeCase {61, 24, 61, 24}}) {
        SCOPED_TRACE(c.height);
        const QImage expected = referenceResample(source, c.width, c.height);
        for (bool wide : {true, false}) {
            THermiteResampler::useWideVectors(wide);
            expectResamples(source, c, expected);
        }
        THermiteResampler::useWideVectors(true);
    }
}

TEST(ResamplerRules, HalvesRoundToEven)
{
    // Two pixels to three: the middle one is 0.5 a + 0.5 b.
    struct Case
    {
        int a, b, middle;
    } cases[] = {{10, 21, 16}, {10, 23, 16}, {10, 25, 18}, {0, 1, 0}, {254, 255, 254}};
    for (const Case &c : cases) {
        QImage source(2, 1, QImage::Format_RGB888);
        source.setPixel(0, 0, qRgb(c.a, c.a, 0));
        source.setPixel(1, 0, qRgb(c.b, c.b, 255));
        const QImage out = THermiteResampler(source, 3, 1).resample();
        EXPECT_EQ(qRed(out.pixel(1, 0)), c.middle) << c.a << " " << c.b;
        // Blue is 0 and 255, whose midpoint 127.5 tests the tie on its own.
        EXPECT_EQ(qBlue(out.pixel(1, 0)), 128) << "127.5 rounds to even";
        // The end pixels map exactly onto the source ends, so they are copied unchanged.
        EXPECT_EQ(out.pixel(0, 0), source.pixel(0, 0));
        EXPECT_EQ(out.pixel(2, 0), source.pixel(1, 0));
    }
}

TEST(ResamplerRules, UnnormalisedShrinkSaturatesAt255)
{
    // Shrinking 800 -> 443 spaces the taps unevenly, so the weights of column 0 add up to more than 1: white
    // must stay white (a sum of 259.7 clamped), not wrap round to black.
    const TContributorTable table = HermiteContributors(800, 443);
    double total = 0.0;
    // first[c] to first[c + 1] bounds column c's slice of the weight array.
    for (int k = table.first[0]; k < table.first[1]; ++k)
        total += table.weight[size_t(k)];
    // Above 255.5 here, rounding alone would already exceed 255.
    EXPECT_GT(total * 255.0, 255.5);
    QImage white(800, 2, QImage::Format_RGB888);
    white.fill(Qt::white);
    const QImage out = THermiteResampler(white, 443, 2).resample();
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(ResamplerRules, EmptySourceIsRefused)
{
    try {
        THermiteResampler(QImage(), 10, 10);
        // This is reached only if the constructor returns instead of throwing.
        FAIL() << "no error";
    } catch (const ECorvantaError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Source bitmap too small"));
    }
}

} // namespace
