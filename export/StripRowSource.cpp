/*
 * Fills the strips of a TStripRows through its painter and turns each painted row in place from
 * Qt's premultiplied pixels into straight RGBA or RGB bytes. Without a worker, row() paints into
 * slot 0 on the calling thread whenever the asked row lies in another strip. With one, work() and
 * row() pass the two slots between them under m_mutex: the worker paints strip s into slot s % 2
 * only once m_consumerStrip is at least s - 1, and the reader waits until that slot reports strip
 * s or a failure is stored.
 */
#include "export/StripRowSource.h"

#include <QRgb>
#include <QRgba64>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

constexpr qint64 kStripBytes = 16 * 1024 * 1024;

// Rewrites each premultiplied pixel of the row in place. Writing never overtakes reading: pixel x goes to bytes
// 4x or 3x onwards, and is read from 4x before.
void toStraightRgba(uchar *row, int width)
{
    const uint *src = reinterpret_cast<const uint *>(row);
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = qUnpremultiply(src[x]);
        uchar *dst = row + 4 * x;
        dst[0] = uchar(qRed(pixel));
        dst[1] = uchar(qGreen(pixel));
        dst[2] = uchar(qBlue(pixel));
        dst[3] = uchar(qAlpha(pixel));
    }
}

// Premultiplied colour is the colour laid over black, which is what an opaque picture holds anyway.
void toRgb(uchar *row, int width)
{
    const uint *src = reinterpret_cast<const uint *>(row);
    for (int x = 0; x < width; ++x) {
        const uint pixel = src[x];
        uchar *dst = row + 3 * x;
        dst[0] = uchar(qRed(pixel));
        dst[1] = uchar(qGreen(pixel));
        dst[2] = uchar(qBlue(pixel));
    }
}

// 16-bit premultiplied to 8-bit straight, nearest. Most pixels of a laurel are clear or opaque; only the edges need
// the division.
inline void straighten(const QRgba64 &pixel, uchar *rgba)
{
    const uint a = pixel.alpha();
    if (a == 0) {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
        return;
    }
    // For a partial alpha the colour is divided by it with rounding: (c * 510 + a) / (2 * a) is c
    // * 255 / a plus one half, rounded down. Example: a = 32768 and c = 16384 give 8388608 / 65536
    // = 128. The largest product, 65535 * 510, fits in 32 bits.
    const auto to8 = [a](uint c) {
        if (a == 65535)
            return uchar((c * 255 + 32767) / 65535);
        return uchar(std::min<uint>(255, (c * 510 + a) / (2 * a)));
    };
    rgba[0] = to8(pixel.red());
    rgba[1] = to8(pixel.green());
    rgba[2] = to8(pixel.blue());
    rgba[3] = uchar((a * 255 + 32767) / 65535);
}

void toStraightRgba(QRgba64 *row, int width)
{
    // Pixel x goes to bytes 4x onwards and is read from 8x: writing never overtakes reading.
    uchar *out = reinterpret_cast<uchar *>(row);
    for (int x = 0; x < width; ++x) {
        const QRgba64 pixel = row[x];
        straighten(pixel, out + 4 * x);
    }
}

void toRgb(QRgba64 *row, int width)
{
    // Each pixel is copied out before its three bytes go to 3x, which lies before its source at
    // 8x. Alpha is dropped, leaving the colour as laid over black.
    uchar *out = reinterpret_cast<uchar *>(row);
    for (int x = 0; x < width; ++x) {
        const QRgba64 pixel = row[x];
        out[3 * x] = uchar(pixel.red8());
        out[3 * x + 1] = uchar(pixel.green8());
        out[3 * x + 2] = uchar(pixel.blue8());
    }
}

} // namespace

TStripRows::TStripRows(
    int width, int height, Layout layout, TStripPainter painter, int stripHeight, bool paintAhead, Depth depth)
    : m_width(std::max(0, width))
    , m_height(std::max(0, height))
    , m_layout(layout)
    , m_depth(depth)
    , m_painter(std::move(painter))
{
    const qint64 pixelBytes = depth == Depth16 ? 8 : 4;
    // Example: width 4000 at Depth8 gives 16777216 / 16000 = 1048 rows per strip.
    if (stripHeight <= 0)
        stripHeight = int(std::max<qint64>(1, kStripBytes / (pixelBytes * qint64(std::max(1, m_width)))));
    // At least 1 and never taller than the picture. A picture of height 0 gets no strip at all, (0
    // + 1 - 1) / 1 = 0; height 2500 with 1048-row strips gives 3.
    m_stripHeight = std::max(1, std::min(stripHeight, m_height));
    m_stripCount = (m_height + m_stripHeight - 1) / m_stripHeight;
    if (paintAhead && m_stripCount > 1)
        m_worker.start([this] { work(); });
}

TStripRows::~TStripRows()
{
    // The worker may be waiting on m_changed; m_stopping, set under the lock, wakes it so that
    // join() returns.
    if (m_worker.started()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }
}

int TStripRows::paintedStrips() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paintedStrips;
}

void TStripRows::paintStrip(Slot &slot, int strip)
{
    // Each slot's image is made once, at the full strip height, and reused for every strip it
    // later holds.
    if (slot.image.isNull()) {
        slot.image = QImage(m_width, m_stripHeight,
            m_depth == Depth16 ? QImage::Format_RGBA64_Premultiplied : QImage::Format_ARGB32_Premultiplied);
        if (slot.image.isNull())
            throw std::bad_alloc();
    }
    const int top = strip * m_stripHeight;
    slot.image.fill(Qt::transparent);
    m_painter(slot.image, top);
    // Rows of the last strip that reach below the picture are painted but not converted.
    const int rows = std::min(m_stripHeight, m_height - top);
    for (int y = 0; y < rows; ++y) {
        uchar *line = slot.image.scanLine(y);
        if (m_depth == Depth16) {
            if (m_layout == Rgba)
                toStraightRgba(reinterpret_cast<QRgba64 *>(line), m_width);
            else
                toRgb(reinterpret_cast<QRgba64 *>(line), m_width);
        } else if (m_layout == Rgba) {
            toStraightRgba(line, m_width);
        } else {
            toRgb(line, m_width);
        }
    }
}

void TStripRows::work()
{
    for (;;) {
        int strip = 0;
        {
            // Example: m_consumerStrip starts at -1, so strip 0 may go into slot 0 at once; strip
            // 1 waits until the reader asks for strip 0, and strip 2 until it asks for strip 1,
            // when slot 0 is no longer read.
            std::unique_lock<std::mutex> lock(m_mutex);
            // Strip s goes into slot s % 2, free once the writer has moved on from strip s - 2.
            m_changed.wait(lock,
                [this] { return m_stopping || (m_nextStrip < m_stripCount && m_consumerStrip >= m_nextStrip - 1); });
            if (m_stopping)
                return;
            strip = m_nextStrip;
        }
        // Painted outside the lock: the reader does not use this slot until slot.strip, set below
        // under the lock, names the strip it wants.
        Slot &slot = m_slots[strip % 2];
        try {
            paintStrip(slot, strip);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failure = std::current_exception();
            m_changed.notify_all();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            slot.strip = strip;
            ++m_nextStrip;
            ++m_paintedStrips;
        }
        m_changed.notify_all();
        if (strip + 1 == m_stripCount)
            return;
    }
}

const uchar *TStripRows::row(int y)
{
    const int strip = y / m_stripHeight;
    const int offset = y - strip * m_stripHeight;
    // Without a worker only slot 0 is used, and each change of strip, in either direction,
    // repaints it.
    if (!m_worker.started()) {
        Slot &slot = m_slots[0];
        if (slot.strip != strip) {
            slot.strip = -1; // a painter that throws leaves no half-painted strip behind
            paintStrip(slot, strip);
            slot.strip = strip;
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_paintedStrips;
        }
        return slot.image.constScanLine(offset);
    }

    Slot &slot = m_slots[strip % 2];
    // Rows of the current strip need no lock: the worker does not paint over this slot until the
    // reader moves on.
    if (strip != m_consumerStrip) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (strip < m_consumerStrip)
            throw std::logic_error("strip rows asked for out of order");
        m_consumerStrip = strip;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return slot.strip == strip || m_failure; });
        // A stored failure also ends the wait; it is rethrown only when this strip never arrived.
        if (slot.strip != strip)
            std::rethrow_exception(m_failure);
    }
    return slot.image.constScanLine(offset);
}
