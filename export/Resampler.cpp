#include "export/Resampler.h"

#include "model/CorvantaError.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
template <typename Work> void runInParallel(int count, int threads, const Work &work)
{
    threads = std::clamp(threads, 1, std::max(count, 1));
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

// The enlargement's blends in fixed point, 16 bytes a step with SSE2 (every x86-64 has it), bit for bit the same
// bytes as the double sums they stand for. Each weight w is held as q = round(w * 2^15); a sum of up to three taps is
// then off the double sum by at most the sum over its taps of 255 * |q / 2^15 - w| (the double sum's own rounding
// is far below that). A result further than that from a rounding boundary (x.5) rounds as the double sum does; the
// few closer to one are made again with the doubles.
constexpr int kFixedBits = 15;
constexpr int kHalf = 1 << (kFixedBits - 1);

inline short fixedWeight(double w)
{
    return short(std::clamp(std::lround(w * (1 << kFixedBits)), 0L, 32767L));
}

inline double fixedError(double w)
{
    return 255.0 * std::fabs(fixedWeight(w) / double(1 << kFixedBits) - w);
}

// A sum rounded in fixed point needs the doubles when its distance from the boundary is below this, in 2^-15.
inline int nearMargin(double error)
{
    return int(std::ceil((error + 1e-9) * (1 << kFixedBits))) + 1;
}

#if defined(__SSE2__)
// Sixteen bytes made in fixed point, and a bit for each that lies near a boundary.
struct FixedStep
{
    __m128i bytes;
    int near;
};

// The offset of each sum from its rounding boundary, compared with the margin: true lanes need the doubles.
inline __m128i nearLanes(__m128i sums, __m128i low, __m128i high)
{
    const __m128i offset = _mm_and_si128(sums, _mm_set1_epi32((1 << kFixedBits) - 1));
    return _mm_or_si128(_mm_cmplt_epi32(offset, low), _mm_cmpgt_epi32(offset, high));
}

// Sixteen sums (the rounding half already added) to bytes, clamped by the saturating packs.
inline FixedStep finish(const __m128i sums[4], int margin)
{
    const __m128i low = _mm_set1_epi32(margin), high = _mm_set1_epi32((1 << kFixedBits) - margin - 1);
    const __m128i near01 = _mm_packs_epi32(nearLanes(sums[0], low, high), nearLanes(sums[1], low, high));
    const __m128i near23 = _mm_packs_epi32(nearLanes(sums[2], low, high), nearLanes(sums[3], low, high));
    const __m128i words01 = _mm_packs_epi32(_mm_srai_epi32(sums[0], kFixedBits), _mm_srai_epi32(sums[1], kFixedBits));
    const __m128i words23 = _mm_packs_epi32(_mm_srai_epi32(sums[2], kFixedBits), _mm_srai_epi32(sums[3], kFixedBits));
    return {_mm_packus_epi16(words01, words23), _mm_movemask_epi8(_mm_packs_epi16(near01, near23))};
}
#endif

// The horizontal pass of an enlargement (at most three taps a pixel) laid out byte by byte: for destination byte i
// and tap t, the source byte it reads and that byte's weight. A pixel with fewer taps reads its first byte again
// with the weight 0.0; adding 0.0 to a sum of non-negative products changes nothing.
struct ByteTaps
{
    int taps = 0;
    std::vector<int> source[3];
    std::vector<double> weight[3];
    // Fixed-point weights per byte: (tap 0, tap 1) pairs and (tap 2, rounding half) pairs.
    std::vector<short> pairs;
    std::vector<short> third;
    int margin = 0;
};

ByteTaps byteTaps(const TContributorTable &columns, int width)
{
    ByteTaps result;
    for (int x = 0; x < width; ++x)
        result.taps = std::max(result.taps, columns.count(x));
    if (result.taps > 3)
        return ByteTaps();
    const size_t n = size_t(width) * 3;
    for (int t = 0; t < 3; ++t) {
        result.source[t].resize(n);
        result.weight[t].resize(n);
    }
    result.pairs.resize(2 * n);
    result.third.resize(2 * n);
    double error = 0.0;
    for (int x = 0; x < width; ++x) {
        const int first = columns.first[size_t(x)];
        double pixelError = 0.0;
        for (int t = 0; t < 3; ++t) {
            const bool real = t < columns.count(x);
            const int pixel = columns.pixel[size_t(real ? first + t : first)];
            const double weight = real ? columns.weight[size_t(first + t)] : 0.0;
            pixelError += fixedError(weight);
            for (int c = 0; c < 3; ++c) {
                const size_t i = 3 * size_t(x) + size_t(c);
                result.source[t][i] = 3 * pixel + c;
                result.weight[t][i] = weight;
                (t < 2 ? result.pairs[2 * i + size_t(t)] : result.third[2 * i]) = fixedWeight(weight);
            }
        }
        for (int c = 0; c < 3; ++c)
            result.third[2 * (3 * size_t(x) + size_t(c)) + 1] = 1;
        error = std::max(error, pixelError);
    }
    result.margin = nearMargin(error);
    return result;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANTA_AVX2 1
std::atomic<bool> wideVectors {__builtin_cpu_supports("avx2") != 0};

// Eight weight pairs for the low half of a register and the eight 16 bytes on for the high half.
__attribute__((target("avx2"))) inline __m256i wideWeights(const short *at)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 32)), 1);
}

__attribute__((target("avx2"))) inline __m256i wideNearLanes(__m256i sums, __m256i low, __m256i high)
{
    const __m256i offset = _mm256_and_si256(sums, _mm256_set1_epi32((1 << kFixedBits) - 1));
    return _mm256_or_si256(_mm256_cmpgt_epi32(low, offset), _mm256_cmpgt_epi32(offset, high));
}

// The steps of blendFixed() 32 bytes at a time, where the processor has AVX2: each 128-bit half of a register does
// what one SSE2 step does, and the packs and the mask keep the bytes in order. Returns how many bytes it made.
template <typename Exact>
__attribute__((target("avx2"))) size_t blendFixedWide(const uchar *a, const uchar *b, const uchar *c, size_t n,
    const short *pairs, const short *third, bool perByte, int margin, uchar *out, const Exact &exact)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(kHalf);
    const __m256i low = _mm256_set1_epi32(margin), high = _mm256_set1_epi32((1 << kFixedBits) - margin - 1);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
        const __m256i vc = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(c + i));
        const __m256i ab[2] = {_mm256_unpacklo_epi8(va, vb), _mm256_unpackhi_epi8(va, vb)};
        const __m256i cw[2] = {_mm256_unpacklo_epi8(vc, zero), _mm256_unpackhi_epi8(vc, zero)};
        const size_t at = perByte ? 2 * i : 0;
        __m256i sums[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i abWords
                = (k & 1) ? _mm256_unpackhi_epi8(ab[k >> 1], zero) : _mm256_unpacklo_epi8(ab[k >> 1], zero);
            const __m256i cHalf
                = (k & 1) ? _mm256_unpackhi_epi16(cw[k >> 1], half) : _mm256_unpacklo_epi16(cw[k >> 1], half);
            sums[k] = _mm256_add_epi32(_mm256_madd_epi16(abWords, wideWeights(pairs + at + 8 * size_t(k))),
                _mm256_madd_epi16(cHalf, wideWeights(third + at + 8 * size_t(k))));
        }
        const __m256i near01 = _mm256_packs_epi32(wideNearLanes(sums[0], low, high), wideNearLanes(sums[1], low, high));
        const __m256i near23 = _mm256_packs_epi32(wideNearLanes(sums[2], low, high), wideNearLanes(sums[3], low, high));
        const __m256i words01
            = _mm256_packs_epi32(_mm256_srai_epi32(sums[0], kFixedBits), _mm256_srai_epi32(sums[1], kFixedBits));
        const __m256i words23
            = _mm256_packs_epi32(_mm256_srai_epi32(sums[2], kFixedBits), _mm256_srai_epi32(sums[3], kFixedBits));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_packus_epi16(words01, words23));
        for (unsigned near = unsigned(_mm256_movemask_epi8(_mm256_packs_epi16(near01, near23))); near;
             near &= near - 1) {
            const size_t j = i + size_t(__builtin_ctz(near));
            out[j] = exact(j);
        }
    }
    return i;
}
#endif

// out[i] for i < n from the bytes a[i], b[i], c[i] in fixed point, with the weights of byte i at pairs[2i], third[2i]
// (perByte) or of every byte at pairs[0..1], third[0..1] (then both hold 64 values: 32 copies of one pair). exact(i)
// makes byte i with the doubles: where a sum comes near a boundary, and at the tail.
template <typename Exact>
void blendFixed(const uchar *a, const uchar *b, const uchar *c, size_t n, const short *pairs, const short *third,
    bool perByte, int margin, uchar *out, const Exact &exact)
{
    size_t i = 0;
#if defined(CORVANTA_AVX2)
    if (wideVectors.load(std::memory_order_relaxed))
        i = blendFixedWide(a, b, c, n, pairs, third, perByte, margin, out, exact);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(kHalf);
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
        // Bytes interleaved (a, b) and widened (c), then as 16-bit pairs four lanes at a time.
        const __m128i ab[2] = {_mm_unpacklo_epi8(va, vb), _mm_unpackhi_epi8(va, vb)};
        const __m128i cw[2] = {_mm_unpacklo_epi8(vc, zero), _mm_unpackhi_epi8(vc, zero)};
        const size_t at = perByte ? 2 * i : 0;
        __m128i sums[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i abWords = (k & 1) ? _mm_unpackhi_epi8(ab[k >> 1], zero) : _mm_unpacklo_epi8(ab[k >> 1], zero);
            // (c, half) against (tap 2's weight, 1): the rounding half rides along.
            const __m128i cHalf = (k & 1) ? _mm_unpackhi_epi16(cw[k >> 1], half) : _mm_unpacklo_epi16(cw[k >> 1], half);
            const __m128i weightsAb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs + at + 8 * size_t(k)));
            const __m128i weightsC = _mm_loadu_si128(reinterpret_cast<const __m128i *>(third + at + 8 * size_t(k)));
            sums[k] = _mm_add_epi32(_mm_madd_epi16(abWords, weightsAb), _mm_madd_epi16(cHalf, weightsC));
        }
        const FixedStep step = finish(sums, margin);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), step.bytes);
        for (int near = step.near; near; near &= near - 1) {
            const size_t j = i + size_t(__builtin_ctz(unsigned(near)));
            out[j] = exact(j);
        }
    }
#else
    (void)a, (void)b, (void)c, (void)pairs, (void)third, (void)perByte, (void)margin;
#endif
    for (; i < n; ++i)
        out[i] = exact(i);
}

} // namespace

void THermiteResampler::useWideVectors(bool on)
{
#if defined(CORVANTA_AVX2)
    wideVectors = on && __builtin_cpu_supports("avx2");
#else
    (void)on;
#endif
}

int THermiteResampler::threadCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 8u));
}

int THermiteResampler::threadCountFor(size_t bytes)
{
    constexpr size_t kSmall = 8 * 1024 * 1024;
    return bytes < kSmall ? 1 : threadCount();
}

THermiteResampler::THermiteResampler(const QImage &source, int width, int height)
    : m_width(width)
    , m_height(height)
{
    if (source.isNull() || source.width() < 1 || source.height() < 1)
        throw ECorvantaError(QStringLiteral("Source bitmap too small"));
    if (width < 1 || height < 1)
        throw ECorvantaError(QStringLiteral("Destination bitmap too small"));

    // RGB32 (the export capture) is read as it is, a row at a time: Qt's own conversion of the whole picture would
    // hand its parts to a thread pool, which costs a small picture more than it saves.
    const bool rgb32 = source.format() == QImage::Format_RGB32;
    const QImage rgb
        = rgb32 || source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        throw std::bad_alloc();
    // Row y of the source as RGB bytes in out (width * 3 bytes, and any slack after them left as it is).
    const auto sourceRow = [&rgb, rgb32](int y, uchar *out) {
        if (!rgb32) {
            std::memcpy(out, rgb.constScanLine(y), size_t(rgb.width()) * 3);
            return;
        }
        const auto *pixels = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        const int sourceWidth = rgb.width();
        for (int x = 0; x < sourceWidth; ++x) {
            out[3 * x] = uchar(qRed(pixels[x]));
            out[3 * x + 1] = uchar(qGreen(pixels[x]));
            out[3 * x + 2] = uchar(qBlue(pixels[x]));
        }
    };
    const int srcHeight = rgb.height();
    m_columns = HermiteContributors(rgb.width(), width);
    m_rows = HermiteContributors(srcHeight, height);
    m_intermediate = TLargeBuffer(size_t(width) * 3 * size_t(srcHeight));

    const size_t stride = size_t(width) * 3;
    // An enlargement gathers each tap's bytes into a row of their own and blends those rows in vector steps.
    const ByteTaps taps = byteTaps(m_columns, width);
    if (taps.taps > 0) {
        runInParallel(srcHeight, threadCountFor(stride * size_t(srcHeight)), [&](int begin, int end) {
            // Each tap's pixels are copied four bytes at a time (the fourth is overwritten by the next pixel or
            // lies in the slack), from a copy of the source row with slack of its own.
            const size_t sourceBytes = size_t(rgb.width()) * 3;
            std::vector<uchar> padded(sourceBytes + 4);
            std::vector<uchar> gathered(stride * size_t(taps.taps) + 4);
            for (int y = begin; y < end; ++y) {
                sourceRow(y, padded.data());
                const uchar *in = padded.data();
                for (int t = 0; t < taps.taps; ++t) {
                    uchar *row = gathered.data() + size_t(t) * stride;
                    const int *source = taps.source[t].data();
                    for (int x = 0; x < width; ++x) {
                        quint32 pixel;
                        std::memcpy(&pixel, in + source[3 * x], 4);
                        std::memcpy(row + 3 * size_t(x), &pixel, 4);
                    }
                }
                // Missing taps weigh 0 and read the first tap's bytes.
                const uchar *a = gathered.data();
                const uchar *b = taps.taps > 1 ? a + stride : a;
                const uchar *c = taps.taps > 2 ? a + 2 * stride : a;
                const double *wa = taps.weight[0].data(), *wb = taps.weight[1].data(), *wc = taps.weight[2].data();
                blendFixed(a, b, c, stride, taps.pairs.data(), taps.third.data(), true, taps.margin,
                    m_intermediate.data() + size_t(y) * stride,
                    [&](size_t i) { return toByte(wa[i] * a[i] + wb[i] * b[i] + wc[i] * c[i]); });
            }
        });
        findSameBlocks();
        return;
    }
    runInParallel(srcHeight, threadCountFor(stride * size_t(srcHeight)), [&](int begin, int end) {
        std::vector<uchar> row(size_t(rgb.width()) * 3);
        for (int y = begin; y < end; ++y) {
            sourceRow(y, row.data());
            const uchar *in = row.data();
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
    findSameBlocks();
}

void THermiteResampler::findSameBlocks()
{
    // Only an enlargement makes several destination rows from each pair of rows, which pays for the comparison.
    const int rows = m_rows.pixel.empty() ? 0 : *std::max_element(m_rows.pixel.begin(), m_rows.pixel.end()) + 1;
    if (rows < 2 || m_height <= rows)
        return;
    const size_t n = size_t(m_width) * 3;
    const size_t blocks = (n + kSameBlock - 1) / kSameBlock;
    m_sameWords = (blocks + 63) / 64;
    m_same.assign(m_sameWords * size_t(rows - 1), 0);
    for (int k = 0; k + 1 < rows; ++k) {
        const uchar *a = m_intermediate.data() + size_t(k) * n;
        const uchar *b = a + n;
        quint64 *bits = m_same.data() + size_t(k) * m_sameWords;
        for (size_t block = 0; block < blocks; ++block) {
            const size_t from = block * kSameBlock;
            if (std::memcmp(a + from, b + from, std::min(kSameBlock, n - from)) == 0)
                bits[block / 64] |= quint64(1) << (block % 64);
        }
    }
}

void THermiteResampler::resampleRow(int y, uchar *rgb, double *scratch) const
{
    const size_t n = size_t(m_width) * 3;
    const int begin = m_rows.first[size_t(y)];
    const int end = m_rows.first[size_t(y) + 1];
    auto in = [&](int k) { return m_intermediate.data() + size_t(m_rows.pixel[size_t(k)]) * n; };
    auto weight = [&](int k) { return m_rows.weight[size_t(k)]; };
    // An enlargement, the common case, takes one or two rows per destination row; a slight reduction three. Each
    // value is summed in the order of the general loop below ((w0 a + w1 b) + w2 c; adding the first product to 0.0,
    // or a missing tap's 0.0 to the sum, changes nothing), so the bytes are the same.
    const int count = end - begin;
    if (count <= 3) {
        const uchar *rows[3];
        double weights[3];
        short pairs[64], third[64];
        double error = 0.0;
        for (int t = 0; t < 3; ++t) {
            rows[t] = in(t < count ? begin + t : begin);
            weights[t] = t < count ? weight(begin + t) : 0.0;
            error += fixedError(weights[t]);
        }
        for (int lane = 0; lane < 32; ++lane) {
            pairs[2 * lane] = fixedWeight(weights[0]);
            pairs[2 * lane + 1] = fixedWeight(weights[1]);
            third[2 * lane] = fixedWeight(weights[2]);
            third[2 * lane + 1] = 1;
        }
        const uchar *a = rows[0], *b = rows[1], *c = rows[2];
        const auto exact = [&](size_t i) { return toByte(weights[0] * a[i] + weights[1] * b[i] + weights[2] * c[i]); };
        const int margin = nearMargin(error);
        // The rows read with a weight other than 0: the first tap's row and at most its next one.
        const int top = m_rows.pixel[size_t(begin)];
        int bottom = top;
        bool pair = !m_same.empty() && std::abs(weights[0] + weights[1] + weights[2] - 1.0) < 1e-9;
        for (int t = 1; t < count && pair; ++t) {
            const int row = m_rows.pixel[size_t(begin + t)];
            if (weights[t] != 0.0 && row != top) {
                pair = row == top + 1 && bottom == top;
                bottom = row;
            }
        }
        if (!pair) {
            blendFixed(a, b, c, n, pairs, third, false, margin, rgb, exact);
            return;
        }
        // Where the rows are the same, weights that add up to 1 give each byte itself (the doubles' error is far from
        // a rounding boundary): those blocks are copied, the runs of blocks between them blended.
        const quint64 *same = bottom == top ? nullptr : m_same.data() + size_t(top) * m_sameWords;
        const auto isSame = [&](size_t block) { return !same || (same[block / 64] >> (block % 64) & 1) != 0; };
        const size_t blocks = (n + kSameBlock - 1) / kSameBlock;
        const uchar *from = m_intermediate.data() + size_t(top) * n;
        size_t block = 0;
        while (block < blocks) {
            const bool copy = isSame(block);
            size_t end = block + 1;
            while (end < blocks && isSame(end) == copy)
                ++end;
            const size_t at = block * kSameBlock;
            const size_t length = std::min(end * kSameBlock, n) - at;
            if (copy) {
                std::memcpy(rgb + at, from + at, length);
            } else {
                blendFixed(a + at, b + at, c + at, length, pairs, third, false, margin, rgb + at,
                    [&](size_t i) { return exact(at + i); });
            }
            block = end;
        }
        return;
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
    runInParallel(m_height, threadCountFor(size_t(m_width) * 3 * size_t(m_height)), [&](int begin, int end) {
        std::vector<double> scratch(size_t(m_width) * 3);
        for (int y = begin; y < end; ++y)
            resampleRow(y, result.scanLine(y), scratch.data());
    });
    return result;
}
