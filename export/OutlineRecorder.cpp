/*
 * A paint device that records what QPainter draws as filled areas in device coordinates instead of
 * pixels. Its Engine turns each path or polygon into a fill area and a stroke area, applying the
 * transform, clip, opacity and composition mode. It appends them to ops under the current part
 * name. fills() removes from each area whatever later clearing ops cover, and replay() paints the
 * result with any painter.
 */
#include "export/OutlineRecorder.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

class OutlineRecorder::Engine : public QPaintEngine
{
public:
    struct Op
    {
        QPainterPath area;
        QColor color;
        bool clears = false; // removes the area from everything before it
        // The area's bounding box, kept so that fills() can skip subtractions that cannot touch
        // the area.
        QRectF bounds;
        // Gradient in device coordinates, or NoBrush; when set, replay paints it instead of color.
        QBrush gradient = Qt::NoBrush;
        QString part;
    };

    // Every feature, so that QPainter hands over paths, transformations and composition modes as they are.
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    // No per-call state is kept: record() reads the painter's current state at each draw.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }

    void drawPath(const QPainterPath &path) override { record(path, true); }

    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override
    {
        if (pointCount <= 0)
            return;
        QPainterPath path(points[0]);
        for (int i = 1; i < pointCount; ++i)
            path.lineTo(points[i]);
        // Polyline mode leaves the path open, and record() then takes only its stroke.
        if (mode != PolylineMode) {
            path.closeSubpath();
            path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        }
        record(path, mode != PolylineMode);
    }

    void drawPolygon(const QPoint *points, int pointCount, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        polygon.reserve(pointCount);
        for (int i = 0; i < pointCount; ++i)
            polygon.append(points[i]);
        drawPolygon(polygon.constData(), pointCount, mode);
    }

    std::vector<Op> ops;
    QString part; // of what is painted now

private:
    // The fill, then the stroke, as QPainter paints a path.
    void record(const QPainterPath &path, bool fill)
    {
        const QPainter *p = painter();
        const QTransform transform = p->combinedTransform();
        const QBrush &brush = p->brush();
        if (fill && brush.style() != Qt::NoBrush)
            add(transform.map(path), colorOf(brush), deviceGradient(brush, transform));
        const QPen &pen = p->pen();
        if (pen.style() != Qt::NoPen) {
            QPainterPathStroker stroker(pen);
            // A cosmetic pen's width is in device pixels, so the mapped path is stroked, with
            // width 0 becoming 1. Other pens are stroked in user space and then mapped, so their
            // width scales with the transform.
            if (pen.isCosmetic() || pen.widthF() <= 0) {
                stroker.setWidth(qMax<qreal>(1, pen.widthF()));
                add(stroker.createStroke(transform.map(path)), colorOf(pen.brush()));
            } else {
                add(transform.map(stroker.createStroke(path)), colorOf(pen.brush()));
            }
        }
    }

    // A gradient brush as it lies on the device; no brush for any other.
    static QBrush deviceGradient(const QBrush &brush, const QTransform &transform)
    {
        if (!brush.gradient())
            return Qt::NoBrush;
        // A linear gradient's ends are mapped into the device: vector writers do not all carry a brush's transform.
        if (brush.style() == Qt::LinearGradientPattern) {
            const auto *linear = static_cast<const QLinearGradient *>(brush.gradient());
            // The brush transform applies first, then the painter's, so the gradient's ends land
            // where the painter would draw them.
            const QTransform toDevice = brush.transform() * transform;
            QLinearGradient mapped(toDevice.map(linear->start()), toDevice.map(linear->finalStop()));
            mapped.setStops(linear->stops());
            mapped.setSpread(linear->spread());
            return QBrush(mapped);
        }
        QBrush mapped = brush;
        mapped.setTransform(brush.transform() * transform);
        return mapped;
    }

    static QColor colorOf(const QBrush &brush)
    {
        // A gradient gives the colour of its first stop; a pen with a gradient is recorded in that
        // colour.
        if (const QGradient *gradient = brush.gradient(); gradient && !gradient->stops().isEmpty())
            return gradient->stops().constFirst().second;
        return brush.color();
    }

    void add(QPainterPath area, QColor color, const QBrush &gradient = Qt::NoBrush)
    {
        const QPainter *p = painter();
        if (p->hasClipping()) {
            const QPainterPath clip = p->combinedTransform().map(p->clipPath());
            // Intersecting is skipped when the clip holds the whole box, since it would give the
            // same area.
            if (!clip.contains(area.boundingRect()))
                area = area.intersected(clip);
        }
        if (area.isEmpty())
            return;
        // Painter opacity is folded into alpha: alpha 200 at opacity 0.5 is recorded as 100.
        color.setAlphaF(color.alphaF() * p->opacity());
        const QPainter::CompositionMode mode = p->compositionMode();
        const QRectF bounds = area.boundingRect();
        // An opaque colour in Source mode covers what lies under it anyway; cutting it out of the earlier areas as
        // well would only leave seams where they meet.
        const bool replaces = mode == QPainter::CompositionMode_Source && color.alpha() < 255;
        // Clear mode records only the clearing. Translucent Source paint first clears its area and
        // then lays its colour there, so nothing beneath shows through.
        if (replaces || mode == QPainter::CompositionMode_Clear) {
            ops.push_back({area, QColor(), true, bounds, QBrush(), QString()});
            if (mode == QPainter::CompositionMode_Clear)
                return;
        }
        // Fully transparent plain colours leave no op; a gradient is kept whatever its first
        // stop's alpha.
        if (color.alpha() > 0 || gradient.style() != Qt::NoBrush)
            ops.push_back({area, color, false, bounds, gradient, part});
    }
};

OutlineRecorder::OutlineRecorder(const QSize &size, int dpi)
    : m_size(size)
    , m_dpi(dpi)
    , m_engine(std::make_unique<Engine>())
{
}

OutlineRecorder::~OutlineRecorder() = default;

QPaintEngine *OutlineRecorder::paintEngine() const
{
    return m_engine.get();
}

int OutlineRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // 800 pixels at 96 dpi give 800 × 25.4 / 96 ≈ 211.7, rounded to 212 mm.
        return qRound(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / m_dpi);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

QList<OutlineRecorder::Fill> OutlineRecorder::fills() const
{
    // An area stays where no later clearing covers it; later paint simply lies on top.
    QList<Fill> result;
    std::vector<const Engine::Op *> laterClears;
    // Walking from last to first collects each clear before reaching the areas it affects.
    for (auto op = m_engine->ops.crbegin(); op != m_engine->ops.crend(); ++op) {
        if (op->clears) {
            laterClears.push_back(&*op);
            continue;
        }
        QPainterPath area = op->area;
        for (const Engine::Op *clear : laterClears) {
            // The box test skips the path subtraction where a clear cannot overlap the area.
            if (clear->bounds.intersects(area.boundingRect()))
                area = area.subtracted(clear->area);
            if (area.isEmpty())
                break;
        }
        if (!area.isEmpty())
            result.append({area, op->color, op->gradient, op->part});
    }
    // Restores painting order, so later fills lie on top when replayed.
    std::reverse(result.begin(), result.end());
    return result;
}

void OutlineRecorder::setPart(const QString &name)
{
    // Ops recorded from now on carry this name; clearing ops carry none.
    m_engine->part = name;
}

void OutlineRecorder::replay(QPainter &painter) const
{
    // save and restore leave the caller's painter as it was. No pen is set, because stroke
    // outlines are already recorded as areas.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (const Fill &fill : fills())
        painter.fillPath(fill.area, fill.gradient.style() != Qt::NoBrush ? fill.gradient : QBrush(fill.color));
    painter.restore();
}
