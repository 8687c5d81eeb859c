#pragma once

#include "export/PoolThread.h"
#include "export/RgbaRowSource.h"
#include "export/RowSource.h"

#include <QImage>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

// Paints the rows of a picture from top on into strip, which arrives cleared to transparent and holds
// strip.height() rows of the full width (the last strip may reach below the picture), in the format of the
// TStripRows' depth. Painting the whole picture
// translated by -top is the plain way to do it. It may throw (out of memory, ECorvantaError); the writer that asked
// for the row then fails with it.
using TStripPainter = std::function<void(QImage &strip, int top)>;

// A picture painted strip by strip on request, so that a picture of any size takes the memory of one or two strips.
// Strips are ARGB32_Premultiplied, the format QPainter is fastest on; once painted, each strip is turned in place
// into straight RGBA rows, or into RGB rows for a picture with an opaque background (a pixel left partly
// transparent then reads as laid over black).
//
// With paintAhead a worker thread paints and converts the next strip while the writer encodes the current one, so
// that painting and encoding share two cores; the painter then runs on that thread, one strip at a time, and must
// not touch what the calling thread uses meanwhile. The worker is a TPoolThread, on which Qt's raster fills run at
// once instead of handing their spans to Qt's pool in pieces. Rows must then be asked for top down
// (a row of an earlier strip throws std::logic_error). Without it everything runs on the calling thread and any order
// works, though a row outside the current strip repaints the strip that holds it.
class TStripRows
{
public:
    enum Layout { Rgba, Rgb };
    // The strips' format: Depth8 is ARGB32_Premultiplied; Depth16 is RGBA64_Premultiplied, whose partly transparent
    // pixels keep their colour as painted instead of rounded through a small alpha (an anti-aliased edge of gold
    // stays gold), at twice the bytes per pixel.
    enum Depth { Depth8, Depth16 };

    // stripHeight 0 picks about 16 MB of strip.
    TStripRows(int width, int height, Layout layout, TStripPainter painter, int stripHeight = 0,
        bool paintAhead = false, Depth depth = Depth8);
    ~TStripRows();
    TStripRows(const TStripRows &) = delete;
    TStripRows &operator=(const TStripRows &) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    Layout layout() const { return m_layout; }
    Depth depth() const { return m_depth; }
    int stripHeight() const { return m_stripHeight; }
    // Whether a worker thread paints ahead (asked for and started).
    bool paintsAhead() const { return m_worker.started(); }
    // How many strips have been painted so far.
    int paintedStrips() const;

    // Row y in the layout: four or three bytes per pixel. Valid until a row of another strip is asked for.
    const uchar *row(int y);

private:
    struct Slot
    {
        QImage image;
        int strip = -1; // the strip it holds, once painted and converted
    };

    void paintStrip(Slot &slot, int strip);
    void work();

    const int m_width;
    const int m_height;
    const Layout m_layout;
    const Depth m_depth;
    int m_stripHeight;
    int m_stripCount;
    TStripPainter m_painter;
    Slot m_slots[2];

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_consumerStrip = -1; // strip whose rows the writer reads; its slot is not painted over
    int m_nextStrip = 0; // next strip the worker paints
    int m_paintedStrips = 0;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    TPoolThread m_worker; // last: it ends first
};

// TStripRows of layout Rgba as the row source of an RGBA writer.
class TStripRgbaRowSource : public TRgbaRowSource
{
public:
    explicit TStripRgbaRowSource(TStripRows &strips)
        : m_strips(strips)
    {
        Q_ASSERT(strips.layout() == TStripRows::Rgba);
    }
    int width() const override { return m_strips.width(); }
    int height() const override { return m_strips.height(); }
    const uchar *row(int y) override { return m_strips.row(y); }

private:
    TStripRows &m_strips;
};

// TStripRows of layout Rgb as the row source of an RGB writer.
class TStripRgbRowSource : public TRowSource
{
public:
    explicit TStripRgbRowSource(TStripRows &strips)
        : m_strips(strips)
    {
        Q_ASSERT(strips.layout() == TStripRows::Rgb);
    }
    int width() const override { return m_strips.width(); }
    int height() const override { return m_strips.height(); }
    const uchar *row(int y) override { return m_strips.row(y); }

private:
    TStripRows &m_strips;
};
