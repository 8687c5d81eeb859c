#include "export/StripRowSource.h"

#include <QRgb>

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr qint64 kStripBytes = 16 * 1024 * 1024;

} // namespace

TStripRows::TStripRows(int width, int height, TStripPainter painter, int stripHeight)
    : m_width(width)
    , m_height(height)
    , m_stripHeight(
          stripHeight > 0 ? stripHeight : int(std::max<qint64>(1, kStripBytes / (4 * qint64(std::max(1, width))))))
    , m_painter(std::move(painter))
    , m_row(size_t(std::max(0, width)) * 4)
{
    m_stripHeight = std::max(1, std::min(m_stripHeight, height));
}

const uint *TStripRows::paintedRow(int y)
{
    if (m_top < 0 || y < m_top || y >= m_top + m_stripHeight) {
        if (m_strip.isNull()) {
            m_strip = QImage(m_width, m_stripHeight, QImage::Format_ARGB32_Premultiplied);
            if (m_strip.isNull())
                throw std::bad_alloc();
        }
        m_top = y - y % m_stripHeight;
        m_strip.fill(Qt::transparent);
        m_painter(m_strip, m_top);
        ++m_paintedStrips;
    }
    return reinterpret_cast<const uint *>(m_strip.constScanLine(y - m_top));
}

const uchar *TStripRows::rgbaRow(int y)
{
    const uint *src = paintedRow(y);
    uchar *dst = m_row.data();
    for (int x = 0; x < m_width; ++x, dst += 4) {
        const QRgb pixel = qUnpremultiply(src[x]);
        dst[0] = uchar(qRed(pixel));
        dst[1] = uchar(qGreen(pixel));
        dst[2] = uchar(qBlue(pixel));
        dst[3] = uchar(qAlpha(pixel));
    }
    return m_row.data();
}

const uchar *TStripRows::rgbRow(int y)
{
    // Premultiplied colour is the colour laid over black, which is what an opaque picture holds anyway.
    const uint *src = paintedRow(y);
    uchar *dst = m_row.data();
    for (int x = 0; x < m_width; ++x, dst += 3) {
        dst[0] = uchar(qRed(src[x]));
        dst[1] = uchar(qGreen(src[x]));
        dst[2] = uchar(qBlue(src[x]));
    }
    return m_row.data();
}
