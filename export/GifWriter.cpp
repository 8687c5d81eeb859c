/*
 * Writes a one-frame GIF whose pixels are reduced to the 216 web-safe colours. WriteGif pulls RGB
 * rows from a TRowSource, turns each pixel into one index byte and feeds those bytes to
 * TLzwEncoder, which writes through the same TOutputBuffer as the headers. Without transparency,
 * the fixed web-safe table is written and rows are reduced block by block while TBackgroundLzw
 * compresses earlier blocks on a second thread. With transparency, the whole indexed picture is
 * kept first: the colour table must be ordered by pixel counts and gain its transparent entry
 * before any pixel data can be written.
 */
#include "export/GifWriter.h"

#include "export/LargeBuffer.h"
#include "export/LzwEncoder.h"
#include "export/OutputBuffer.h"
#include "model/CorvantaError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

namespace {

// Channel value to web-safe level, for the whole byte range.
const std::array<uchar, 256> &levels()
{
    // Built once, on first use, so that each channel of each pixel costs a lookup instead of a
    // division. Values 0..47 give level 0, 48..98 give 1, and 252..255 give 5.
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> t {};
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = uchar((v + 3) / 51);
        return t;
    }();
    return table;
}

// Reads width packed RGB triples and writes indices 0..215, the same numbers WebSafeIndex gives;
// 255, 128, 0 gives 36 · 5 + 6 · 2 + 0 = 192.
void reduceRow(const uchar *rgb, int width, uchar *indices)
{
    const std::array<uchar, 256> &level = levels();
    for (int x = 0; x < width; ++x)
        indices[x] = uchar(36 * level[rgb[3 * x]] + 6 * level[rgb[3 * x + 1]] + level[rgb[3 * x + 2]]);
}

// Compresses blocks of index rows on a thread of its own while the caller makes the next ones: LZW is one
// long chain of dependent steps and the slowest single part of a large GIF. Without a thread, each block is
// compressed when it is handed over.
class TBackgroundLzw
{
public:
    // m_blocks holds kBlocks slots of blockSize bytes, used as a ring: the caller indexes it by
    // m_handedOver and the thread by m_compressed. If the thread cannot be started, m_thread stays
    // unjoinable and handOver compresses each block itself.
    TBackgroundLzw(TLzwEncoder &encoder, const TOutputBuffer &output, size_t blockSize)
        : m_encoder(encoder)
        , m_output(output)
        , m_blockSize(blockSize)
        , m_blocks(blockSize * kBlocks)
    {
        try {
            m_thread = std::thread(&TBackgroundLzw::run, this);
        } catch (const std::system_error &) {
        }
    }
    ~TBackgroundLzw() { finish(); }
    TBackgroundLzw(const TBackgroundLzw &) = delete;
    TBackgroundLzw &operator=(const TBackgroundLzw &) = delete;

    // The block to fill next; waits until the compressor has finished with it.
    uchar *block()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A slot is free while fewer than kBlocks blocks wait to be compressed, so the caller
        // never writes into the slot the thread is reading. With no thread, both counters move
        // together and this never waits.
        m_changed.wait(lock, [&] { return m_handedOver - m_compressed < kBlocks; });
        return m_blocks.data() + (m_handedOver % kBlocks) * m_blockSize;
    }
    void handOver(size_t size)
    {
        const size_t index = m_handedOver % kBlocks;
        m_sizes[index] = size;
        if (!m_thread.joinable()) {
            m_encoder.encode(m_blocks.data() + index * m_blockSize, size);
            m_failed = m_output.failed();
            ++m_handedOver;
            ++m_compressed;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_handedOver;
        }
        m_changed.notify_all();
    }
    // Waits until every block handed over is compressed.
    void finish()
    {
        // With no thread, or once finish has joined, there is nothing to wait for, so the
        // destructor's call after an explicit one does nothing.
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finishing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // A write failed: there is no point in making more rows.
    bool failed() const { return m_failed; }

private:
    static constexpr size_t kBlocks = 4;

    void run()
    {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Pending blocks are drained before m_finishing can end the loop: it returns only
                // when every block handed over has been compressed.
                m_changed.wait(lock, [&] { return m_compressed < m_handedOver || m_finishing; });
                if (m_compressed == m_handedOver)
                    return;
                index = m_compressed % kBlocks;
            }
            // Encoding runs outside the lock, so the caller can fill other slots meanwhile; until
            // finish() joins, only this thread touches the encoder.
            m_encoder.encode(m_blocks.data() + index * m_blockSize, m_sizes[index]);
            m_failed = m_output.failed();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_compressed;
            }
            m_changed.notify_all();
        }
    }

    TLzwEncoder &m_encoder;
    const TOutputBuffer &m_output;
    const size_t m_blockSize;
    TLargeBuffer m_blocks;
    std::array<size_t, kBlocks> m_sizes {};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_handedOver = 0;
    size_t m_compressed = 0;
    bool m_finishing = false;
    std::atomic<bool> m_failed {false};
    std::thread m_thread;
};

} // namespace

int WebSafeIndex(int red, int green, int blue)
{
    return 36 * ((red + 3) / 51) + 6 * ((green + 3) / 51) + (blue + 3) / 51;
}

TGifColourTable WebSafeColourTable()
{
    // Loop order r, g, b puts qRgb(51 r, 51 g, 51 b) at index 36 r + 6 g + b, the index
    // WebSafeIndex computes.
    TGifColourTable table;
    table.colours.reserve(256);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table.colours.push_back(qRgb(51 * r, 51 * g, 51 * b));
    table.colours.resize(256, qRgb(0, 0, 0));
    return table;
}

std::vector<int> OptimiseColourTable(TGifColourTable &table, const std::vector<quint64> &counts)
{
    const int size = int(table.colours.size());
    std::vector<int> remap(static_cast<size_t>(size));
    std::iota(remap.begin(), remap.end(), 0);
    if (size <= 1)
        return remap;

    auto count = [&](int i) { return size_t(i) < counts.size() ? counts[size_t(i)] : 0; };
    std::vector<int> order(remap);
    // Counts 5, 9, 0 for three entries give the order 1, 0, 2: entry 1 becomes 0, entry 0 becomes
    // 1, and entry 2 is dropped with -1.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count(a) > count(b); });
    table.sorted = true;
    // An identity order means the entries are already ordered by use; nothing is rebuilt, so
    // unused entries stay.
    if (order == remap)
        return remap;

    std::vector<QRgb> colours;
    for (int i : order) {
        if (count(i) == 0) {
            remap[size_t(i)] = -1;
            continue;
        }
        remap[size_t(i)] = int(colours.size());
        colours.push_back(table.colours[size_t(i)]);
    }
    table.colours.swap(colours);
    return remap;
}

int TransparentIndex(TGifColourTable &table, QRgb colour)
{
    colour = qRgb(qRed(colour), qGreen(colour), qBlue(colour));
    for (size_t i = 0; i < table.colours.size(); ++i)
        if (qRgb(qRed(table.colours[i]), qGreen(table.colours[i]), qBlue(table.colours[i])) == colour)
            return int(i);
    // A full table has no room for another entry, so the colour's web-safe entry is looked up
    // instead.
    if (table.colours.size() >= 256) {
        const QRgb safe
            = WebSafeColourTable().colours[size_t(WebSafeIndex(qRed(colour), qGreen(colour), qBlue(colour)))];
        return TransparentIndex(table, safe);
    }
    table.colours.push_back(colour);
    // The appended entry has no pixel count, so the table can no longer claim to be ordered by
    // use.
    table.sorted = false;
    return int(table.colours.size()) - 1;
}

int GifTableBits(int entries)
{
    // 216 entries give 8 bits (128 < 216 ≤ 256), 5 entries give 3, and 0 or 1 entries give 1.
    int bits = 1;
    while ((1 << bits) < entries)
        ++bits;
    return bits;
}

Result<> WriteGif(TRowSource &rows, bool transparent, QIODevice &device)
{
    const int width = rows.width();
    const int height = rows.height();
    TGifColourTable table = WebSafeColourTable();
    int transparentIndex = -1;
    TLargeBuffer indices; // the whole reduced picture, only when the table depends on it

    if (transparent) {
        // One byte per pixel for the whole picture: the counts must be complete before the table
        // is written, and the table comes before the data.
        indices = TLargeBuffer(size_t(width) * size_t(height));
        std::vector<quint64> counts(256, 0);
        // The transparent colour is that of pixel 1, 1; a picture one pixel wide or high uses its last column
        // or row instead.
        const int keyX = std::min(1, width - 1);
        const int keyY = std::min(1, height - 1);
        QRgb key = 0;
        for (int y = 0; y < height; ++y) {
            const uchar *rgb = rows.row(y);
            if (y == keyY)
                key = qRgb(rgb[3 * keyX], rgb[3 * keyX + 1], rgb[3 * keyX + 2]);
            uchar *out = indices.data() + size_t(y) * size_t(width);
            reduceRow(rgb, width, out);
            for (int x = 0; x < width; ++x)
                ++counts[out[x]];
        }
        const std::vector<int> remap = OptimiseColourTable(table, counts);
        std::array<uchar, 256> lookup {};
        for (size_t i = 0; i < remap.size(); ++i)
            lookup[i] = uchar(std::max(remap[i], 0));
        std::transform(indices.data(), indices.data() + indices.size(), indices.data(),
            [&](uchar index) { return lookup[index]; });
        // This runs after the remapping because the transparent entry may be appended to the
        // optimised table.
        transparentIndex = TransparentIndex(table, key);
    }

    const int entries = int(table.colours.size());
    const int bits = GifTableBits(entries);
    const int tableSize = 1 << bits;

    TOutputBuffer out(device);
    // The graphic control extension and the sorted flag are both GIF89a features; without either,
    // the older signature is written.
    const bool gif89 = transparentIndex >= 0 || table.sorted;
    out.append(gif89 ? "GIF89a" : "GIF87a", 6);
    out.appendWord(quint16(width));
    out.appendWord(quint16(height));
    out.appendByte(uchar(((bits - 1) << 4) | (bits - 1)));
    out.appendByte(0); // background
    out.appendByte(0); // aspect ratio
    if (transparentIndex >= 0) {
        const uchar control[8] = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, uchar(transparentIndex), 0x00};
        out.append(control, 8);
    }
    out.appendByte(0x2C);
    out.appendWord(0);
    out.appendWord(0);
    out.appendWord(quint16(width));
    out.appendWord(quint16(height));
    // The flags mark a local colour table (0x80), the sorted flag (0x20) and the size as bits - 1.
    // tableSize RGB triples follow, black past the used entries.
    out.appendByte(uchar(0x80 | (table.sorted ? 0x20 : 0) | (bits - 1)));
    for (int i = 0; i < tableSize; ++i) {
        const QRgb colour = i < entries ? table.colours[size_t(i)] : qRgb(0, 0, 0);
        const uchar rgb[3] = {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour))};
        out.append(rgb, 3);
    }
    // GIF's minimum code size is never below 2, so a 1-bit table still starts with 2-bit codes;
    // every index stays below 1 << codeSize, as the encoder requires.
    const int codeSize = std::max(2, bits);
    out.appendByte(uchar(codeSize));
    if (out.failed())
        return out.result();

    TLzwEncoder encoder(codeSize, out);

    if (transparent) {
        encoder.encode(indices.data(), indices.size());
    } else {
        // Rows per block for about 512 KB of indices. 4000 pixels wide gives 131 rows (524,000
        // bytes). At 800 wide, the 655 rows are clamped to the height, so a 443-row picture is one
        // block.
        const int blockRows = int(std::clamp<size_t>((512 * 1024) / size_t(width), 1, size_t(height)));
        TBackgroundLzw background(encoder, out, size_t(blockRows) * size_t(width));
        for (int first = 0; first < height && !background.failed(); first += blockRows) {
            const int last = std::min(height, first + blockRows);
            uchar *block = background.block();
            for (int y = first; y < last; ++y)
                reduceRow(rows.row(y), width, block + size_t(y - first) * size_t(width));
            background.handOver(size_t(last - first) * size_t(width));
        }
        // Joins the thread before encoder.finish(), which must not run while a block is still
        // being encoded.
        background.finish();
    }
    encoder.finish();
    out.appendByte(0x3B);
    out.flush();
    return out.result();
}
