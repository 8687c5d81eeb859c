#pragma once

#include "composition/Composition.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

// The 3-pixel bar between two line bands. A left-button drag shows a checkered bar following the pointer; on
// release Moved reports the vertical movement, clamped to the range the owner gives. The owner resizes the bands.
class TLineSplitter : public QWidget
{
    Q_OBJECT

public:
    // The composition's bar between bands, which the preview hides.
    static constexpr int BarHeight = Composition::BarHeight;

    explicit TLineSplitter(QWidget *parent = nullptr);
    ~TLineSplitter() override;

    // Asked when a drag starts: {minDelta, maxDelta} of the movement allowed. Without it the bar does not move.
    void SetMoveRange(std::function<std::pair<int, int>()> range) { m_moveRange = std::move(range); }

    bool IsDragging() const { return m_dragging; }

    // Whether the bar is painted; an unpainted one is still dragged (an edge with no room to show a bar).
    bool BarShown() const { return m_barShown; }
    void SetBarShown(bool shown);

Q_SIGNALS:
    void Moved(int delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int ClampedDelta(int pointerY) const;
    void EndDrag();

    std::function<std::pair<int, int>()> m_moveRange;
    bool m_barShown = true;
    bool m_dragging = false;
    int m_pressY = 0;
    int m_minDelta = 0;
    int m_maxDelta = 0;
    QPointer<QWidget> m_ghost;
};
