/*
 * Keeps the label's caption, font and finish in one composition line and repaints after each
 * change, drawing through the shared caption painter at the widget's logical vertical dpi. Each
 * setter returns early on an equal value, so setting the same value again does not repaint. A left
 * press and release inside the label make a click; wheel events are passed on.
 */
#include "controls/TextLabel.h"

#include "composition/CaptionPainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TTextLabel::TTextLabel(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void TTextLabel::SetCaption(const QString &caption)
{
    if (caption == m_line.text)
        return;
    m_line.text = caption;
    update();
}

void TTextLabel::SetFontName(const QString &name)
{
    if (name == m_line.fontName)
        return;
    m_line.fontName = name;
    update();
}

void TTextLabel::SetFontSize(int size)
{
    if (size == m_line.fontSize)
        return;
    m_line.fontSize = size;
    update();
}

void TTextLabel::SetFontColor(TColor color)
{
    if (color == m_line.color)
        return;
    m_line.color = color;
    update();
}

void TTextLabel::SetFontStyle(TFontStyles style)
{
    if (style == m_line.style)
        return;
    m_line.style = style;
    update();
}

void TTextLabel::SetTextFinish(WreathFinish finish, const QColor &paper)
{
    // Flat text does not depend on the paper.
    const QColor under = finish == WreathFinish::Flat ? QColor() : paper;
    if (finish == m_textFinish.finish && under == m_textFinish.paper)
        return;
    m_textFinish = {finish, under};
    update();
}

int TTextLabel::PixelSizeFor(int points, int dpi)
{
    return PixelSizeForPoints(points, dpi);
}

CompositionLine TTextLabel::Line() const
{
    CompositionLine line = m_line;
    line.bandHeight = height();
    return line;
}

void TTextLabel::ShowLine(const CompositionLine &line)
{
    CompositionLine shown = line;
    // Keeping the stored band height before comparing means a line that differs only in band
    // height neither repaints nor changes what is stored.
    shown.bandHeight = m_line.bandHeight;
    if (shown == m_line)
        return;
    m_line = shown;
    update();
}

void TTextLabel::paintEvent(QPaintEvent *)
{
    // The one caption painter of the program: the export capture and the batch renderer draw with it too.
    QPainter painter(this);
    PaintCaption(painter, rect(), Line(), logicalDpiY(), palette(), false, m_textFinish);
}

void TTextLabel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    Q_EMIT MouseEnter();
}

void TTextLabel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Q_EMIT MouseLeave();
}

void TTextLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    // Accepting every press keeps it from reaching the parent.
    event->accept();
}

void TTextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click needs a left press on the label and a left release inside it; dragging out before
    // releasing gives none.
    const bool clicked = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (clicked)
        Q_EMIT Click();
}

void TTextLabel::wheelEvent(QWheelEvent *event)
{
    // The window resizes the line under the pointer; let the event travel up to it.
    event->ignore();
}
