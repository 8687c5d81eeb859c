#pragma once

#include <QImage>

// Hands the rows of a picture with transparency to a writer, one at a time: four bytes per pixel, red, green, blue
// and alpha, the colour not premultiplied by the alpha.
class TRgbaRowSource
{
public:
    virtual ~TRgbaRowSource() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // The returned row stays valid until the next call.
    virtual const uchar *row(int y) = 0;
};

// Rows of a picture held whole in memory, in any order.
class TImageRgbaRowSource : public TRgbaRowSource
{
public:
    // Any format is accepted; it is converted to RGBA8888 (straight alpha) once.
    explicit TImageRgbaRowSource(const QImage &image)
        : m_image(image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888))
    {
    }

    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    const uchar *row(int y) override { return m_image.constScanLine(y); }

private:
    QImage m_image;
};
