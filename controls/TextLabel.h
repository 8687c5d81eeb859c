#pragma once

#include "composition/CaptionPainter.h"
#include "model/CorvantaType.h"

#include <QWidget>

// One text line on the composition: transparent, its caption in one row centred horizontally from the top edge and
// clipped at the label's rectangle. Takes no focus and lets wheel events pass to the window beneath.
class TTextLabel : public QWidget
{
    Q_OBJECT

public:
    // Above this character height a band shows nothing we draw; see CaptionFont().
    static constexpr int MaxPixelSize = MaxCaptionPixelSize;

    explicit TTextLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_line.text; }
    void SetCaption(const QString &caption);
    QString FontName() const { return m_line.fontName; }
    void SetFontName(const QString &name);
    // In points; drawn at round(size * logical dpi / 72) pixels.
    int FontSize() const { return m_line.fontSize; }
    void SetFontSize(int size);
    TColor FontColor() const { return m_line.color; }
    void SetFontColor(TColor color);
    TFontStyles FontStyle() const { return m_line.style; }
    void SetFontStyle(TFontStyles style);
    // The composition's text finish and the paper under the label; a metal replaces the font colour.
    CaptionFinish TextFinish() const { return m_textFinish; }
    void SetTextFinish(WreathFinish finish, const QColor &paper);

    // Character height in pixels for a size in points, rounded to the nearest pixel (halves to even).
    static int PixelSizeFor(int points, int dpi);

    // What the label shows, as a line of a composition; its band height is the label's height.
    CompositionLine Line() const;
    // Shows a line of a composition, all of it but its band height (the label's height is set apart).
    void ShowLine(const CompositionLine &line);

Q_SIGNALS:
    void MouseEnter();
    void MouseLeave();
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The band height is unused: the label's height is the line's.
    CompositionLine m_line;
    CaptionFinish m_textFinish;
    bool m_pressed = false;
};
