/*
 * Picks the program's window font, and shrinks a font until a text fits on one line of a
 * rectangle. The family is chosen on the first call from a fixed list of fallbacks and kept from
 * then on.
 */
#include "controls/WindowFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

QFont WindowFont(int characterHeight, bool bold)
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString &candidate :
            {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")}) {
            if (families.contains(candidate))
                return candidate;
        }
        return QStringLiteral("Sans Serif");
    }();
    QFont font(family);
    // The layout's heights are cell heights; the em of the substitute is about four fifths of them.
    font.setPixelSize(qMax(1, (characterHeight * 4 + 2) / 5));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont OneLineFont(QFont font, const QString &text, const QRect &room, Qt::Alignment alignment)
{
    const auto fits = [&](const QFont &candidate) {
        const QFontMetrics metrics(candidate);
        const QRect used = metrics.boundingRect(room, int(alignment) | Qt::TextWordWrap, text);
        // A text that wraps to a second line is taller than one line's height, so it does not fit.
        return used.width() <= room.width() && used.height() <= qMin(metrics.height(), room.height());
    };
    // Shrinks one pixel at a time and stops at 6 pixels even if the text still does not fit; a
    // point-sized font reports a pixel size of -1 and is returned unchanged.
    while (font.pixelSize() > 6 && !fits(font))
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}
