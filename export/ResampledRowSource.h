#pragma once

#include "export/LargeBuffer.h"
#include "export/Resampler.h"
#include "export/RowSource.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Rows of a resampled picture, made ahead of the writer by worker threads in small blocks, so that resampling
// and encoding overlap and only a few blocks are ever held. The writer must ask for the rows in the order given
// at construction: top down, or bottom up (BMP).
class TResampledRowSource : public TRowSource
{
public:
    // workers: how many threads make rows ahead; -1 picks by the picture's size, 0 makes each row when asked for.
    TResampledRowSource(const THermiteResampler &resampler, bool bottomUp, int workers = -1);
    ~TResampledRowSource() override;
    TResampledRowSource(const TResampledRowSource &) = delete;
    TResampledRowSource &operator=(const TResampledRowSource &) = delete;

    int width() const override { return m_resampler.width(); }
    int height() const override { return m_resampler.height(); }
    const uchar *row(int y) override;

private:
    struct Slot
    {
        uchar *pixels = nullptr; // inside m_pixels
        int block = -1; // the block whose rows the slot holds once ready
    };

    void work(int worker);
    int rowOfPosition(int position) const { return m_bottomUp ? height() - 1 - position : position; }

    const THermiteResampler &m_resampler;
    const bool m_bottomUp;
    int m_blockRows = 1;
    int m_blockCount = 0;
    std::vector<Slot> m_slots;
    TLargeBuffer m_pixels;
    // Only rows of more than three taps (shrinking) use it: left uninitialised, it costs nothing otherwise.
    std::vector<TLargeBuffer> m_scratch;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nextBlock = 0; // next block a worker takes
    int m_consumerBlock = 0; // block the writer reads; its slot and the following ones stay busy
    bool m_stopping = false;

    std::vector<std::thread> m_workers;
    TLargeBuffer m_ownScratch; // used when no worker could be started
};
