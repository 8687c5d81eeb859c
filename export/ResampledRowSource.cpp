/*
 * Rows are made block by block into a ring of slots: workers claim blocks in reading order under
 * one mutex, fill the slot a block maps to (block modulo slot count), then mark that slot with the
 * block. row() moves the writer's block forward, which frees slots, and waits for its block's
 * mark.
 */
#include "export/ResampledRowSource.h"

#include <algorithm>

TResampledRowSource::TResampledRowSource(const THermiteResampler &resampler, bool bottomUp, int workers)
    : m_resampler(resampler)
    , m_bottomUp(bottomUp)
{
    // Blocks of about 256 KB: large enough to keep the lock out of the way, small enough to stay in cache.
    const size_t rowBytes = size_t(width()) * 3;
    // Width 4000 gives 12000 bytes a row and 21 rows a block; narrow rows stop at 64, rows over
    // 256 KB get 1.
    m_blockRows = int(std::clamp<size_t>((256 * 1024) / rowBytes, 1, 64));
    m_blockCount = (height() + m_blockRows - 1) / m_blockRows;

    if (workers < 0) {
        const int threads = THermiteResampler::threadCountFor(rowBytes * size_t(height()));
        workers = threads > 1 ? threads : 0;
    }
    // Two slots a worker and two more let workers run ahead while the writer reads.
    m_slots.resize(size_t(2 * workers + 2));
    const size_t slotBytes = rowBytes * size_t(m_blockRows);
    m_pixels = TLargeBuffer(slotBytes * m_slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i].pixels = m_pixels.data() + i * slotBytes;
    for (int w = 0; w < workers; ++w)
        m_scratch.emplace_back(rowBytes * sizeof(double));

    for (int w = 0; w < workers; ++w) {
        try {
            m_workers.emplace_back(&TResampledRowSource::work, this, w);
        } catch (...) {
            break; // fewer workers, or none: row() then makes the rows itself
        }
    }
    if (m_workers.empty())
        m_ownScratch = TLargeBuffer(rowBytes * sizeof(double));
}

TResampledRowSource::~TResampledRowSource()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void TResampledRowSource::work(int worker)
{
    const size_t rowBytes = size_t(width()) * 3;
    double *scratch = reinterpret_cast<double *>(m_scratch[size_t(worker)].data());
    for (;;) {
        int block;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] {
                // A block starts only once its slot's earlier block lies behind the writer's: with
                // 4 slots, block 5 waits until the writer reaches block 2.
                return m_stopping || m_nextBlock >= m_blockCount || m_nextBlock < m_consumerBlock + int(m_slots.size());
            });
            if (m_stopping || m_nextBlock >= m_blockCount)
                return;
            block = m_nextBlock++;
        }
        Slot &slot = m_slots[size_t(block) % m_slots.size()];
        const int first = block * m_blockRows;
        const int last = std::min(height(), first + m_blockRows);
        for (int position = first; position < last; ++position)
            m_resampler.resampleRow(
                rowOfPosition(position), slot.pixels + size_t(position - first) * rowBytes, scratch);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The mark is set under the lock, after every row of the block is written, so row()'s
            // wait sees it.
            slot.block = block;
        }
        m_changed.notify_all();
    }
}

const uchar *TResampledRowSource::row(int y)
{
    const int position = m_bottomUp ? height() - 1 - y : y;
    const int block = position / m_blockRows;
    const size_t offset = size_t(position - block * m_blockRows) * size_t(width()) * 3;
    Slot &slot = m_slots[size_t(block) % m_slots.size()];

    if (m_workers.empty()) {
        // Here rowOfPosition(position) equals y, so y is passed directly.
        m_resampler.resampleRow(y, slot.pixels + offset, reinterpret_cast<double *>(m_ownScratch.data()));
        return slot.pixels + offset;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (block != m_consumerBlock) {
        m_consumerBlock = block;
        m_changed.notify_all();
    }
    m_changed.wait(lock, [&] { return slot.block == block; });
    return slot.pixels + offset;
}
