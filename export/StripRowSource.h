#pragma once

#include "export/RgbaRowSource.h"
#include "export/RowSource.h"

#include <QImage>

#include <functional>
#include <vector>

// Paints the rows of a picture from top on into strip, which arrives cleared to transparent and holds
// strip.height() rows of the full width (the last strip may reach below the picture). Painting the whole picture
// translated by -top is the plain way to do it.
using TStripPainter = std::function<void(QImage &strip, int top)>;

// A picture painted strip by strip on request, so that a picture of any size takes the memory of one strip. The
// strip is ARGB32_Premultiplied, the format QPainter is fastest on; rows leave it as straight RGBA, or as RGB for a
// picture with an opaque background (a pixel left transparent then reads as black). Rows are meant to be asked for
// top down: a row outside the current strip repaints the strip that holds it.
class TStripRows
{
public:
    // stripHeight 0 picks about 16 MB of strip.
    TStripRows(int width, int height, TStripPainter painter, int stripHeight = 0);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int stripHeight() const { return m_stripHeight; }
    // How many strips have been painted so far.
    int paintedStrips() const { return m_paintedStrips; }

    // Row y as straight RGBA, or as RGB; valid until the next call.
    const uchar *rgbaRow(int y);
    const uchar *rgbRow(int y);

private:
    const uint *paintedRow(int y);

    int m_width;
    int m_height;
    int m_stripHeight;
    TStripPainter m_painter;
    QImage m_strip;
    int m_top = -1; // first row of the painted strip, -1 before the first
    int m_paintedStrips = 0;
    std::vector<uchar> m_row;
};

// TStripRows as the row source of an RGBA writer.
class TStripRgbaRowSource : public TRgbaRowSource
{
public:
    explicit TStripRgbaRowSource(TStripRows &strips)
        : m_strips(strips)
    {
    }
    int width() const override { return m_strips.width(); }
    int height() const override { return m_strips.height(); }
    const uchar *row(int y) override { return m_strips.rgbaRow(y); }

private:
    TStripRows &m_strips;
};

// TStripRows as the row source of an RGB writer.
class TStripRgbRowSource : public TRowSource
{
public:
    explicit TStripRgbRowSource(TStripRows &strips)
        : m_strips(strips)
    {
    }
    int width() const override { return m_strips.width(); }
    int height() const override { return m_strips.height(); }
    const uchar *row(int y) override { return m_strips.rgbRow(y); }

private:
    TStripRows &m_strips;
};
