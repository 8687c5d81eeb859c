#include "export/BmpWriter.h"

#include "export/OutputBuffer.h"
#include "model/CorvantaError.h"

#include <climits>
#include <cstring>

namespace {

// With SSSE3's or AVX2's byte shuffles the compiler vectorises this; plain x86-64 has no fitting instruction, so
// the loader picks the clone the processor can run.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "ssse3", "default")))
#endif
void rgbToBgr(const uchar *__restrict src, int width, uchar *__restrict dst)
{
    for (int x = 0; x < width; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
    }
}

} // namespace

std::vector<QRgb> BmpColourTable(int bits)
{
    switch (bits) {
    case 1:
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    case 4:
        return {qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(0, 0, 128), qRgb(128, 0, 128),
            qRgb(0, 128, 128), qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(255, 0, 0), qRgb(0, 255, 0),
            qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    case 8: {
        // The 6 x 6 x 6 cube of levels 0, 51, ..., 255 (index 36 r + 6 g + b, as on the web), then 40 greys,
        // eight evenly spaced in each gap between the cube's grey levels, so that the anti-aliased edges of
        // black or white text keep their tone.
        std::vector<QRgb> table;
        table.reserve(256);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    table.push_back(qRgb(51 * r, 51 * g, 51 * b));
        for (int gap = 0; gap < 5; ++gap)
            for (int step = 1; step <= 8; ++step) {
                const int grey = 51 * gap + (51 * step + 4) / 9;
                table.push_back(qRgb(grey, grey, grey));
            }
        return table;
    }
    default:
        return {};
    }
}

TNearestColour::TNearestColour(const std::vector<QRgb> &table)
    : m_table(table)
    , m_cacheKeys(4096, 0)
    , m_cacheValues(4096, 0)
{
}

int TNearestColour::index(uchar red, uchar green, uchar blue)
{
    const quint32 colour = (quint32(red) << 16) | (quint32(green) << 8) | blue;
    const size_t slot = ((colour * 2654435761u) >> 20) & 4095;
    if (m_cacheKeys[slot] == colour + 1)
        return m_cacheValues[slot];
    int best = 0;
    int bestDistance = INT_MAX;
    for (size_t i = 0; i < m_table.size(); ++i) {
        const int dr = qRed(m_table[i]) - red;
        const int dg = qGreen(m_table[i]) - green;
        const int db = qBlue(m_table[i]) - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    m_cacheKeys[slot] = colour + 1;
    m_cacheValues[slot] = uchar(best);
    return best;
}

Result<> WriteBmp(TRowSource &rows, int bits, QIODevice &device)
{
    if (bits != 1 && bits != 4 && bits != 8)
        bits = 24;
    const std::vector<QRgb> table = BmpColourTable(bits);
    const int width = rows.width();
    const int height = rows.height();
    const quint32 stride = ((quint32(width) * quint32(bits) + 31) / 32) * 4;
    const quint32 imageSize = stride * quint32(height);
    const quint32 offset = 14 + 40 + 4 * quint32(table.size());

    // Large writes: a 24-bit picture of 9999 x 9999 is 300 MB.
    TOutputBuffer out(device, 4 * 1024 * 1024);
    out.append("BM", 2);
    out.appendDWord(offset + imageSize);
    out.appendDWord(0); // two reserved words
    out.appendDWord(offset);
    out.appendDWord(40);
    out.appendDWord(quint32(width));
    out.appendDWord(quint32(height)); // positive: rows run bottom up
    out.appendWord(1); // planes
    out.appendWord(quint16(bits));
    out.appendDWord(0); // BI_RGB
    out.appendDWord(imageSize);
    out.appendDWord(0); // no resolution
    out.appendDWord(0);
    out.appendDWord(quint32(table.size()));
    out.appendDWord(0); // all colours important
    for (QRgb colour : table) {
        const uchar quad[4] = {uchar(qBlue(colour)), uchar(qGreen(colour)), uchar(qRed(colour)), 0};
        out.append(quad, 4);
    }
    if (out.failed())
        return out.result();

    TNearestColour nearest(table);
    QByteArray line(qsizetype(stride), '\0');
    for (int y = height - 1; y >= 0; --y) {
        const uchar *src = rows.row(y);
        uchar *dst = out.appendInPlace(qsizetype(stride));
        const bool inPlace = dst != nullptr;
        if (!inPlace) {
            if (out.failed())
                break;
            dst = reinterpret_cast<uchar *>(line.data());
        }
        if (bits == 24) {
            rgbToBgr(src, width, dst);
            std::memset(dst + 3 * size_t(width), 0, stride - 3 * quint32(width));
        } else {
            std::memset(dst, 0, stride);
            const int perByte = 8 / bits;
            for (int x = 0; x < width; ++x) {
                const int i = nearest.index(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
                const int shift = 8 - bits * (x % perByte + 1); // leftmost pixel in the high bits
                dst[x / perByte] |= uchar(i << shift);
            }
        }
        if (!inPlace && !out.append(dst, qsizetype(stride)))
            break;
    }
    out.flush();
    return out.result();
}
