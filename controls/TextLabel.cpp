#include "controls/TextLabel.h"

#include "model/ColorTable.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <limits>

namespace {

// Ink is measured at this size and scaled, so a giant font never reaches the font engine just to learn that it
// shows nothing.
constexpr int ReferencePixelSize = 256;

} // namespace

TTextLabel::TTextLabel(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void TTextLabel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TTextLabel::SetFontName(const QString &name)
{
    if (name == m_fontName)
        return;
    m_fontName = name;
    update();
}

void TTextLabel::SetFontSize(int size)
{
    if (size == m_fontSize)
        return;
    m_fontSize = size;
    update();
}

void TTextLabel::SetFontColor(TColor color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    update();
}

void TTextLabel::SetFontStyle(TFontStyles style)
{
    if (style == m_fontStyle)
        return;
    m_fontStyle = style;
    update();
}

int TTextLabel::PixelSizeFor(int points, int dpi)
{
    const qint64 scaled = qint64(points) * dpi;
    qint64 q = scaled / 72;
    const qint64 twiceRest = 2 * (scaled % 72);
    if (twiceRest > 72 || (twiceRest == 72 && (q & 1)))
        ++q;
    return int(qMin<qint64>(q, std::numeric_limits<int>::max()));
}

bool TTextLabel::DrawingFont(QFont &font) const
{
    const int pixelSize = PixelSizeFor(m_fontSize, logicalDpiY());
    // A band never exceeds the 445-pixel panel. Past MaxPixelSize it would hold under the top 3% of the character
    // cell, for practically every font only the blank space above its tallest glyphs; drawing nothing there spares
    // the font engine outlines of that size.
    if (pixelSize <= 0 || pixelSize > MaxPixelSize || m_caption.isEmpty())
        return false;

    font = QFont(m_fontName);
    font.setBold(m_fontStyle.testFlag(fsBold));
    font.setItalic(m_fontStyle.testFlag(fsItalic));
    font.setUnderline(m_fontStyle.testFlag(fsUnderline));

    // Text is laid out from the top edge, so a caption whose ink starts below the band shows nothing (an underline
    // lies lower still).
    font.setPixelSize(ReferencePixelSize);
    const QFontMetricsF metrics(font);
    const qreal inkTop = metrics.ascent() + metrics.tightBoundingRect(m_caption).top();
    if (inkTop * pixelSize / ReferencePixelSize > height() + 1)
        return false;

    font.setPixelSize(pixelSize);
    return true;
}

void TTextLabel::paintEvent(QPaintEvent *)
{
    QFont font;
    if (!DrawingFont(font))
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setFont(font);
    painter.setPen(ColorToQColor(m_fontColor, palette()));
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_caption);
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
    event->accept();
}

void TTextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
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
