#pragma once

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPaintDevice>
#include <QPainterPath>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;

// A paint device that keeps what is painted on it as filled areas in device coordinates, each with its colour, so
// that a drawing can be handed to a vector device (SVG, PDF) looking as it does on a picture:
// - strokes become their outlines, and the clip is cut out of every area, so the vector device needs no clipping;
// - painting in CompositionMode_Source or Clear removes what lies under the new area from everything painted
//   earlier, as it does on a picture with transparency: a laurel's leaves then keep the rims and veins cut through
//   them when there is no paper to draw them with.
// Plain colours and gradients are kept (fills() gives a gradient's first colour as well, for devices without them);
// pictures and other modes than those above paint as SourceOver. Curves of areas that a clip or a later clearing cuts
// become fine polygons.
class OutlineRecorder : public QPaintDevice
{
public:
    struct Fill
    {
        QPainterPath area;
        QColor color;
        QBrush gradient = Qt::NoBrush; // a gradient fill in device coordinates, or none for the solid colour
        QString part; // what the area belongs to, as setPart named it when it was painted
    };

    // size is what the device reports as its extent; painting is recorded outside it too.
    explicit OutlineRecorder(const QSize &size, int dpi = 96);
    ~OutlineRecorder() override;

    QPaintEngine *paintEngine() const override;

    // What is left visible, in painting order: each area with the colour it is filled with.
    QList<Fill> fills() const;
    // The part of the drawing what is painted from now on belongs to ("wreath-left", "line-1"), empty for none.
    void setPart(const QString &name);
    // Fills each area of fills() on the painter, anti-aliased, in the painter's current coordinates.
    void replay(QPainter &painter) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;

    QSize m_size;
    int m_dpi;
    std::unique_ptr<Engine> m_engine;
};
