#include "export/Resampler.h"

#include "model/CorvantaError.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

namespace {

// Round halves to even, then clamp to 0..255: the same as clamping first, as the bounds are whole numbers.
// Adding 1.5 * 2^52 leaves no fraction bits, so the FPU's default rounding does the work; unlike nearbyint()
// this, and clamping in integers rather than doubles, lets the compiler vectorise the loops. The sums stay far
// inside int's range: the weights are not negative and add up to about 1.
inline uchar toByte(double v)
{
    constexpr double magic = 6755399441055744.0;
    int i = int((v + magic) - magic);
    i = i < 0 ? 0 : i;
    i = i > 255 ? 255 : i;
    return uchar(i);
}

// Splits count items into one contiguous share per thread. An exception in any share is passed on once all
// threads have ended; a thread that cannot be started leaves its share to the calling thread.
template <typename Work> void runInParallel(int count, const Work &work)
{
    const int threads = std::min(THermiteResampler::threadCount(), std::max(count, 1));
    const int chunk = (count + threads - 1) / threads;
    std::vector<std::exception_ptr> errors(static_cast<size_t>(threads));
    auto share = [&](int t) {
        try {
            work(std::min(count, t * chunk), std::min(count, (t + 1) * chunk));
        } catch (...) {
            errors[size_t(t)] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    std::vector<int> leftOver {0};
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(share, t);
        } catch (...) {
            leftOver.push_back(t);
        }
    }
    for (int t : leftOver)
        share(t);
    for (std::thread &thread : pool)
        thread.join();
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace

double HermiteFilter(double t)
{
    const double a = std::fabs(t);
    if (a >= 1.0)
        return 0.0;
    return (2.0 * a - 3.0) * (t * t) + 1.0;
}

TContributorTable HermiteContributors(int srcSize, int dstSize)
{
    // The (dst - 1) / (src - 1) rule gives 0 for a one-pixel destination; such an axis takes the one-pixel
    // source's rule, dst / src, instead: the pixel is a wide Hermite blend around the first source pixel.
    const double scale
        = (srcSize == 1 || dstSize == 1) ? double(dstSize) / srcSize : double(dstSize - 1) / double(srcSize - 1);
    const double support = scale >= 1.0 ? 1.0 : 1.0 / scale;

    TContributorTable table;
    table.first.reserve(size_t(dstSize) + 1);
    const size_t perPixel = size_t(std::ceil(2.0 * support)) + 2;
    table.pixel.reserve(size_t(dstSize) * perPixel);
    table.weight.reserve(size_t(dstSize) * perPixel);
    for (int i = 0; i < dstSize; ++i) {
        table.first.push_back(int(table.pixel.size()));
        const double centre = i / scale;
        const int lo = int(std::floor(centre - support));
        const int hi = int(std::ceil(centre + support));
        for (int j = lo; j <= hi; ++j) {
            const double weight
                = scale >= 1.0 ? HermiteFilter(centre - j) : HermiteFilter((centre - j) * scale) * scale;
            if (weight == 0.0)
                continue;
            int p = j < 0 ? -j : j;
            if (p >= srcSize)
                p = 2 * srcSize - 1 - p;
            // A one-pixel source mirrors onto itself; keep such reads inside the picture.
            p = std::clamp(p, 0, srcSize - 1);
            table.pixel.push_back(p);
            table.weight.push_back(weight);
        }
    }
    table.first.push_back(int(table.pixel.size()));
    return table;
}

namespace {

// AVX2 where the processor has it (about twice the values per instruction). Not FMA: a fused multiply-add
// rounds once where the plain code rounds twice, and the bytes must not depend on the processor.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define CORVANTA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CORVANTA_VECTOR_CLONES
#endif

// The horizontal pass of an enlargement (at most three taps a pixel) laid out byte by byte: for destination byte i
// and tap t, the source byte it reads and that byte's weight. A pixel with fewer taps reads its first byte again
// with the weight 0.0; adding 0.0 to a sum of non-negative products changes nothing.
struct ByteTaps
{
    int taps = 0;
    std::vector<int> source[3];
    std::vector<double> weight[3];
};

ByteTaps byteTaps(const TContributorTable &columns, int width)
{
    ByteTaps result;
    for (int x = 0; x < width; ++x)
        result.taps = std::max(result.taps, columns.count(x));
    if (result.taps > 3)
        return ByteTaps();
    const size_t n = size_t(width) * 3;
    for (int t = 0; t < result.taps; ++t) {
        result.source[t].resize(n);
        result.weight[t].resize(n);
    }
    for (int x = 0; x < width; ++x) {
        const int first = columns.first[size_t(x)];
        for (int t = 0; t < result.taps; ++t) {
            const bool real = t < columns.count(x);
            const int pixel = columns.pixel[size_t(real ? first + t : first)];
            for (int c = 0; c < 3; ++c) {
                result.source[t][3 * size_t(x) + c] = 3 * pixel + c;
                result.weight[t][3 * size_t(x) + c] = real ? columns.weight[size_t(first + t)] : 0.0;
            }
        }
    }
    return result;
}

// Each sum in the order of the general loop ((w0 a + w1 b) + w2 c), with a weight per byte.
CORVANTA_VECTOR_CLONES void blendBytes1(
    const uchar *__restrict a, const double *__restrict wa, size_t n, uchar *__restrict out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = toByte(wa[i] * a[i]);
}

CORVANTA_VECTOR_CLONES void blendBytes2(const uchar *__restrict a, const double *__restrict wa,
    const uchar *__restrict b, const double *__restrict wb, size_t n, uchar *__restrict out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = toByte(wa[i] * a[i] + wb[i] * b[i]);
}

CORVANTA_VECTOR_CLONES void blendBytes3(const uchar *__restrict a, const double *__restrict wa,
    const uchar *__restrict b, const double *__restrict wb, const uchar *__restrict c, const double *__restrict wc,
    size_t n, uchar *__restrict out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = toByte(wa[i] * a[i] + wb[i] * b[i] + wc[i] * c[i]);
}

} // namespace

int THermiteResampler::threadCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 8u));
}

THermiteResampler::THermiteResampler(const QImage &source, int width, int height)
    : m_width(width)
    , m_height(height)
{
    if (source.isNull() || source.width() < 1 || source.height() < 1)
        throw ECorvantaError(QStringLiteral("Source bitmap too small"));
    if (width < 1 || height < 1)
        throw ECorvantaError(QStringLiteral("Destination bitmap too small"));

    const QImage rgb
        = source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        throw std::bad_alloc();
    const int srcHeight = rgb.height();
    m_columns = HermiteContributors(rgb.width(), width);
    m_rows = HermiteContributors(srcHeight, height);
    m_intermediate = TLargeBuffer(size_t(width) * 3 * size_t(srcHeight));

    const size_t stride = size_t(width) * 3;
    // An enlargement gathers each tap's bytes into a row of their own and blends those rows in vector steps.
    const ByteTaps taps = byteTaps(m_columns, width);
    if (taps.taps > 0) {
        runInParallel(srcHeight, [&](int begin, int end) {
            std::vector<uchar> gathered(stride * size_t(taps.taps));
            for (int y = begin; y < end; ++y) {
                const uchar *in = rgb.constScanLine(y);
                for (int t = 0; t < taps.taps; ++t) {
                    uchar *row = gathered.data() + size_t(t) * stride;
                    const int *source = taps.source[t].data();
                    for (size_t i = 0; i < stride; ++i)
                        row[i] = in[source[i]];
                }
                uchar *out = m_intermediate.data() + size_t(y) * stride;
                const uchar *g = gathered.data();
                switch (taps.taps) {
                case 1:
                    blendBytes1(g, taps.weight[0].data(), stride, out);
                    break;
                case 2:
                    blendBytes2(g, taps.weight[0].data(), g + stride, taps.weight[1].data(), stride, out);
                    break;
                default:
                    blendBytes3(g, taps.weight[0].data(), g + stride, taps.weight[1].data(), g + 2 * stride,
                        taps.weight[2].data(), stride, out);
                    break;
                }
            }
        });
        return;
    }
    runInParallel(srcHeight, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uchar *in = rgb.constScanLine(y);
            uchar *out = m_intermediate.data() + size_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                double r = 0.0, g = 0.0, b = 0.0;
                for (int k = m_columns.first[size_t(x)]; k < m_columns.first[size_t(x) + 1]; ++k) {
                    const uchar *p = in + 3 * m_columns.pixel[size_t(k)];
                    const double w = m_columns.weight[size_t(k)];
                    r += w * p[0];
                    g += w * p[1];
                    b += w * p[2];
                }
                out[3 * x] = toByte(r);
                out[3 * x + 1] = toByte(g);
                out[3 * x + 2] = toByte(b);
            }
        }
    });
}

namespace {

// One destination row from up to three intermediate rows, without a scratch row: each value is summed in the
// same order as the general loop below ((w0 a + w1 b) + w2 c; adding the first product to 0.0 changes nothing),
// so the bytes are the same, but the loop reads and writes each value once and vectorises.
CORVANTA_VECTOR_CLONES void blend1(const uchar *__restrict a, double wa, size_t n, uchar *__restrict out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = toByte(wa * a[i]);
}

CORVANTA_VECTOR_CLONES void blend2(
    const uchar *__restrict a, double wa, const uchar *__restrict b, double wb, size_t n, uchar *__restrict out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = toByte(wa * a[i] + wb * b[i]);
}

CORVANTA_VECTOR_CLONES void blend3(const uchar *__restrict a, double wa, const uchar *__restrict b, double wb,
    const uchar *__restrict c, double wc, size_t n, uchar *__restrict out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = toByte(wa * a[i] + wb * b[i] + wc * c[i]);
}

} // namespace

void THermiteResampler::resampleRow(int y, uchar *rgb, double *scratch) const
{
    const size_t n = size_t(m_width) * 3;
    const int begin = m_rows.first[size_t(y)];
    const int end = m_rows.first[size_t(y) + 1];
    auto in = [&](int k) { return m_intermediate.data() + size_t(m_rows.pixel[size_t(k)]) * n; };
    auto weight = [&](int k) { return m_rows.weight[size_t(k)]; };
    // An enlargement, the common case, takes one or two rows per destination row.
    switch (end - begin) {
    case 1:
        blend1(in(begin), weight(begin), n, rgb);
        return;
    case 2:
        blend2(in(begin), weight(begin), in(begin + 1), weight(begin + 1), n, rgb);
        return;
    case 3:
        blend3(in(begin), weight(begin), in(begin + 1), weight(begin + 1), in(begin + 2), weight(begin + 2), n, rgb);
        return;
    default:
        break;
    }
    // Tap by tap over the whole row keeps the inner loops contiguous; the sum still runs over the
    // source positions in the same order for every channel, so the result does not depend on it.
    std::fill(scratch, scratch + n, 0.0);
    for (int k = begin; k < end; ++k) {
        const uchar *row = in(k);
        const double w = weight(k);
        for (size_t i = 0; i < n; ++i)
            scratch[i] += w * row[i];
    }
    for (size_t i = 0; i < n; ++i)
        rgb[i] = toByte(scratch[i]);
}

QImage THermiteResampler::resample() const
{
    QImage result(m_width, m_height, QImage::Format_RGB888);
    if (result.isNull())
        throw std::bad_alloc();
    runInParallel(m_height, [&](int begin, int end) {
        std::vector<double> scratch(size_t(m_width) * 3);
        for (int y = begin; y < end; ++y)
            resampleRow(y, result.scanLine(y), scratch.data());
    });
    return result;
}
