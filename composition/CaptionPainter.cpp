#include "composition/CaptionPainter.h"

#include "model/ColorTable.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// Ink is measured at this size and scaled, so a giant font never reaches the font engine just to learn that it
// shows nothing.
constexpr int ReferencePixelSize = 256;

constexpr int CaptionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;

// The space that letter spacing leaves after the last letter.
qreal trailingSpacing(const QFont &font)
{
    return font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
}

// The caption as outlines, placed where drawText would place it: QPainter lays single-line text out with
// QTextLayout, so the same layout gives the same place.
QPainterPath captionPath(const QRectF &band, const QFont &font, const QString &text)
{
    QString shown = text;
    // One line: the line breaks a table cell may hold show as blanks, as drawText shows them.
    for (QChar &c : shown) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    QTextLayout layout(shown, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(false);
    layout.endLayout();
    // Letter spacing follows every letter, the last one too: half of it is given back so that the ink is centred.
    const qreal left
        = band.left() + std::floor((band.width() - line.naturalTextWidth()) / 2) + trailingSpacing(font) / 2;
    QPainterPath path;
    path.addText(QPointF(left, band.top() + line.ascent()), font, shown);
    return path;
}

// Qt's FreeType engine leaves the sub-pixel offset of the last glyph it rasterised on the font file's face, and the
// outlines it fills text of 64 pixels and more with are shifted by that fraction of a pixel: the edges of a large
// caption would depend on whatever text was drawn before it. A glyph that a fresh engine of each face loads for its
// metrics clears the offset, so a caption comes out the same in the window, the capture and the batch renderer.
void clearFaceOffsets(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        QRawFont face = run.rawFont();
        if (!face.isValid() || run.glyphIndexes().isEmpty())
            continue;
        face.setPixelSize(face.pixelSize() + 1);
        face.boundingRect(run.glyphIndexes().constFirst());
    }
}

} // namespace

int PixelSizeForPoints(int points, int dpi)
{
    const qint64 scaled = qint64(points) * dpi;
    qint64 q = scaled / 72;
    const qint64 twiceRest = 2 * (scaled % 72);
    if (twiceRest > 72 || (twiceRest == 72 && (q & 1)))
        ++q;
    return int(qMin<qint64>(q, std::numeric_limits<int>::max()));
}

bool CaptionFont(const CompositionLine &line, int bandHeight, int dpi, QFont *font)
{
    const int pixelSize = PixelSizeForPoints(line.fontSize, dpi);
    // A band never exceeds the 445-pixel canvas. Past MaxCaptionPixelSize it would hold under the top 3% of the
    // character cell, for practically every font only the blank space above its tallest glyphs; drawing nothing
    // there spares the font engine outlines of that size.
    if (pixelSize <= 0 || pixelSize > MaxCaptionPixelSize || line.text.isEmpty())
        return false;

    QFont result(line.fontName);
    result.setBold(line.style.testFlag(fsBold));
    result.setItalic(line.style.testFlag(fsItalic));
    result.setUnderline(line.style.testFlag(fsUnderline));
    if (line.capitals == 1)
        result.setCapitalization(QFont::AllUppercase);
    else if (line.capitals == 2)
        result.setCapitalization(QFont::SmallCaps);
    const auto setSpacing = [&line](QFont &font, int pixels) {
        if (line.letterSpacing != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, qreal(line.letterSpacing) * pixels / 1000);
    };
    setSpacing(result, ReferencePixelSize);

    // Text is laid out from the top edge, so a caption whose ink starts below the band shows nothing (an underline
    // lies lower still).
    result.setPixelSize(ReferencePixelSize);
    const QFontMetricsF metrics(result);
    const qreal inkTop = metrics.ascent() + metrics.tightBoundingRect(line.text).top();
    if (inkTop * pixelSize / ReferencePixelSize > bandHeight + 1)
        return false;

    result.setPixelSize(pixelSize);
    setSpacing(result, pixelSize);
    // Set here rather than taken from the device (the window's font has it), so that every surface draws alike.
    result.setStyleStrategy(QFont::PreferAntialias);
    *font = result;
    return true;
}

void PaintCaption(QPainter &painter, const QRect &band, const CompositionLine &line, int dpi, const QPalette &palette,
    bool asPath, const CaptionFinish &metal)
{
    QFont font;
    if (band.isEmpty() || !CaptionFont(line, band.height(), dpi, &font))
        return;
    clearFaceOffsets(font, line.text);
    painter.save();
    painter.setClipRect(band, Qt::IntersectClip);
    const QColor color = ColorToQColor(line.color, palette);
    QBrush ink(color);
    if (metal.finish != WreathFinish::Flat) {
        // The metal's bands span the capitals, from their top down to the baseline, wherever the band lies.
        const QFontMetricsF metrics(font);
        const qreal baseline = band.top() + metrics.ascent();
        ink = TextInkBrush(metal.finish, color, metal.paper, baseline - metrics.capHeight(), baseline);
    }
    if (asPath) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(captionPath(band, font, line.text), ink);
    } else {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        if (ink.gradient())
            painter.setPen(QPen(ink, 0));
        else
            painter.setPen(color);
        painter.translate(trailingSpacing(font) / 2, 0);
        painter.drawText(band, CaptionFlags, line.text);
    }
    painter.restore();
}

QPainterPath CaptionOutline(const QRectF &band, const QFont &font, const QString &text)
{
    clearFaceOffsets(font, text);
    return captionPath(band, font, text);
}
