#pragma once

#include <QImage>

// Hands the rows of an RGB picture (three bytes per pixel, red first) to a writer, one at a time.
class TRowSource
{
public:
    virtual ~TRowSource() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // The returned row stays valid until the next call.
    virtual const uchar *row(int y) = 0;
};

// Rows of a picture held whole in memory, in any order.
class TImageRowSource : public TRowSource
{
public:
    // Any format is accepted; it is converted to RGB888 once.
    explicit TImageRowSource(const QImage &image)
        : m_image(image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888))
    {
    }

    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    const uchar *row(int y) override { return m_image.constScanLine(y); }

private:
    QImage m_image;
};
