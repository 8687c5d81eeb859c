/*
 * Implements a bar that is dragged up and down. A press records the pointer and the allowed range
 * and puts a ghost bar over the parent, each move shifts the ghost by the clamped offset, and
 * release ends the drag and reports a non-zero offset. Escape, hiding and destruction end a drag
 * through EndDrag, which releases the keyboard grab and deletes the ghost without reporting.
 */
#include "controls/LineSplitter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The bar that follows the pointer: inverts a checkerboard of what lies beneath, so it shows over any picture.
class DragGhost : public QWidget
{
public:
    explicit DragGhost(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // With source XOR destination, the white dots of the pattern invert the pixels beneath and
        // the gaps leave them as they are.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(rect(), QBrush(Qt::white, Qt::Dense4Pattern));
    }
};

} // namespace

TLineSplitter::TLineSplitter(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(BarHeight);
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::NoFocus);
}

TLineSplitter::~TLineSplitter()
{
    EndDrag();
}

void TLineSplitter::SetBarShown(bool shown)
{
    if (shown == m_barShown)
        return;
    m_barShown = shown;
    update();
}

void TLineSplitter::paintEvent(QPaintEvent *)
{
    if (!m_barShown)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
}

void TLineSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_dragging)
        return;
    const auto range = m_moveRange ? m_moveRange() : std::pair<int, int>(0, 0);
    // The range is widened to include 0, so the starting position can always be reached: {5, 20}
    // becomes {0, 20}, and a missing range gives {0, 0}, where the bar cannot move.
    m_minDelta = qMin(0, range.first);
    m_maxDelta = qMax(0, range.second);
    m_pressY = event->position().toPoint().y();
    m_dragging = true;

    // The ghost is a child of the parent so it can travel outside the bar's own few pixels; it
    // starts at the bar's geometry in parent coordinates, or at rect() when there is no parent.
    QWidget *host = parentWidget() ? parentWidget() : this;
    m_ghost = new DragGhost(host);
    m_ghost->setGeometry(host == this ? rect() : geometry());
    m_ghost->raise();
    m_ghost->show();
    // The keyboard grab lets Escape reach keyPressEvent although the bar takes no focus.
    grabKeyboard();
}

void TLineSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !m_ghost)
        return;
    const int delta = ClampedDelta(event->position().toPoint().y());
    const QPoint origin = m_ghost->parentWidget() == this ? QPoint() : pos();
    m_ghost->move(origin + QPoint(0, delta));
}

void TLineSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    const int delta = ClampedDelta(event->position().toPoint().y());
    EndDrag();
    if (delta != 0)
        Q_EMIT Moved(delta);
}

void TLineSplitter::keyPressEvent(QKeyEvent *event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        EndDrag();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TLineSplitter::hideEvent(QHideEvent *event)
{
    EndDrag();
    QWidget::hideEvent(event);
}

int TLineSplitter::ClampedDelta(int pointerY) const
{
    // Pressed at y 1 and now at y 40 with range {-10, 25}: the offset 39 is clamped to 25.
    return qBound(m_minDelta, pointerY - m_pressY, m_maxDelta);
}

void TLineSplitter::EndDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    releaseKeyboard();
    delete m_ghost.data();
}
