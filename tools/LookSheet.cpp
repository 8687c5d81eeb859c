// Draws the contact sheet of every wreath look through the program's own renderer: each look at 800 x 443 with its
// name as a sample caption, scaled into a grid. With --finish NAME --paper COLOR --ink COLOR the sheet shows the looks
// in those colours instead of their own (gold on black, say). --first and --count pick the looks; --scale draws each
// look at that multiple of 800 x 443 from its paths (with --cell 0, each cell at that size), and --bare leaves the
// captions out, for looking closely at one look; --foot crossed or bow ends the drawn looks' branches so.
#include "composition/CompositionRenderer.h"
#include "composition/WreathLooks.h"

#include <QCommandLineParser>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Reads the options into one base Composition, picks which look indices to show, then draws each
// look into a grid cell on a grey sheet and saves it; it returns 2 when there is not exactly one
// output path and 1 when saving fails.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("the PNG to write"));
    const QCommandLineOption finishOption(
        QStringLiteral("finish"), QStringLiteral("flat, gold, ..."), QStringLiteral("name"));
    const QCommandLineOption paperOption(
        QStringLiteral("paper"), QStringLiteral("paper colour"), QStringLiteral("color"));
    const QCommandLineOption inkOption(QStringLiteral("ink"), QStringLiteral("wreath colour"), QStringLiteral("color"));
    const QCommandLineOption columnsOption(
        QStringLiteral("columns"), QStringLiteral("looks a row"), QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption widthOption(
        QStringLiteral("cell"), QStringLiteral("cell width"), QStringLiteral("px"), QStringLiteral("400"));
    const QCommandLineOption firstOption(
        QStringLiteral("first"), QStringLiteral("first look"), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption countOption(
        QStringLiteral("count"), QStringLiteral("looks to show"), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption scaleOption(
        QStringLiteral("scale"), QStringLiteral("drawing scale"), QStringLiteral("factor"), QStringLiteral("0"));
    const QCommandLineOption bareOption(QStringLiteral("bare"), QStringLiteral("no captions"));
    const QCommandLineOption cropOption(
        QStringLiteral("crop"), QStringLiteral("only this part of a drawn look"), QStringLiteral("x,y,w,h"));
    const QCommandLineOption looksOption(
        QStringLiteral("looks"), QStringLiteral("these looks only, by index"), QStringLiteral("a,b,..."));
    const QCommandLineOption footOption(
        QStringLiteral("foot"), QStringLiteral("apart, crossed or bow"), QStringLiteral("name"));
    parser.addOptions({finishOption, paperOption, inkOption, columnsOption, widthOption, firstOption, countOption,
        scaleOption, bareOption, cropOption, looksOption, footOption});
    // QCommandLineParser::process handles --help itself and ends the program on unknown options,
    // so the code below sees only known ones.
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fputs("usage: corvanta-looksheet [--finish F] [--paper C] [--ink C] OUTPUT.png\n", stderr);
        return 2;
    }

    Composition base;
    base.layout = Composition::Layout::Preview;
    // An unset colour stays an invalid QColor; the caption colour below tests for that to tell a
    // chosen paper from the look's own.
    base.paperColor = parser.isSet(paperOption) ? QColor(parser.value(paperOption)) : QColor();
    base.wreathColor = parser.isSet(inkOption) ? QColor(parser.value(inkOption)) : QColor();
    if (parser.isSet(finishOption))
        WreathFinishFromName(parser.value(finishOption), &base.finish);
    // indexOf gives 0, 1 or 2 for apart, crossed or bow, and -1 for any other name, which reaches
    // setFoot as it is.
    if (parser.isSet(footOption)) {
        base.setFoot(int(QStringList({QStringLiteral("apart"), QStringLiteral("crossed"), QStringLiteral("bow")})
                             .indexOf(parser.value(footOption))));
    }
    // Caption colour for a chosen paper: white on dark paper (lightness under 128 of 255), black
    // otherwise.
    const QColor textColor = base.paperColor.isValid() && base.paperColor.lightness() < 128 ? Qt::white : Qt::black;

    const int first = parser.value(firstOption).toInt();
    const int columns = parser.value(columnsOption).toInt();
    const double scale = parser.value(scaleOption).toDouble();
    // A positive --cell wins; with --cell 0 the cell is the drawn size, CompositionWidth times
    // scale rounded up, so a width of 800 at scale 1.5 gives 1200.
    int cellWidth = parser.value(widthOption).toInt() > 0 ? parser.value(widthOption).toInt()
                                                          : int(std::ceil(CompositionWidth * scale));
    // Height keeps the composition's proportions, with integer division rounding down.
    int cellHeight = cellWidth * CompositionHeight / CompositionWidth;
    QRect crop;
    // A crop without exactly four comma-separated parts is left empty, and a part that is not a
    // number reads as 0.
    if (parser.isSet(cropOption)) {
        const QStringList parts = parser.value(cropOption).split(QLatin1Char(','));
        if (parts.size() == 4)
            crop = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    }
    // A crop takes over the cell size, so the cut-out piece is placed at its own pixel size.
    if (!crop.isEmpty()) {
        cellWidth = crop.width();
        cellHeight = crop.height();
    }
    const int wanted = parser.value(countOption).toInt();
    QList<int> styles;
    // Takes consecutive looks from --first; a count of 0 or less means every look up to
    // WreathLookCount.
    for (int style = first; style < WreathLookCount && (wanted <= 0 || styles.size() < wanted); ++style)
        styles.append(style);
    // --looks replaces the --first/--count choice entirely; repeats are kept, out-of-range indices
    // dropped, and a non-numeric part reads as 0 and so adds look 0.
    if (parser.isSet(looksOption)) {
        styles.clear();
        for (const QString &part : parser.value(looksOption).split(QLatin1Char(','))) {
            if (part.toInt() >= 0 && part.toInt() < WreathLookCount)
                styles.append(part.toInt());
        }
    }
    const int count = int(styles.size());
    // Rounds up: 5 looks in 4 columns need 2 rows.
    const int rows = (count + columns - 1) / columns;
    const int gap = 8;
    // Each cell takes its width plus one gap, with one more gap at the edge: 4 columns of 400 give
    // 4 × 408 + 8 = 1640 pixels.
    QImage sheet(columns * (cellWidth + gap) + gap, rows * (cellHeight + gap) + gap, QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&sheet);
    // Smooth filtering applies whenever a cell image is scaled into a target of another size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < count; ++i) {
        Composition composition = base;
        composition.wreathStyle = styles[i];
        CompositionRenderOptions vector;
        vector.wreath = CompositionRenderOptions::Wreath::Vector;
        // With a scale the look is drawn from its vector paths at that multiple; otherwise
        // WreathImage supplies the picture.
        QImage cell = scale > 0 ? RenderComposition(composition, scale, vector) : WreathImage(composition);
        // The crop rectangle is in the rendered image's pixels, so its meaning changes with
        // --scale.
        if (!crop.isEmpty())
            cell = cell.copy(crop);
        if (!parser.isSet(bareOption)) {
            QPainter label(&cell);
            // Lays the caption out in composition units across the cell's width, so the 40-pixel
            // font grows and shrinks with the cell.
            label.scale(double(cell.width()) / CompositionWidth, double(cell.width()) / CompositionWidth);
            label.setRenderHint(QPainter::TextAntialiasing);
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPixelSize(40);
            label.setFont(font);
            // Without a chosen paper the caption follows the look's whiteOnBlack flag, so it stays
            // readable on that look's own ground.
            label.setPen(composition.paperColor.isValid()
                    ? textColor
                    : (WreathLooks[styles[i]].whiteOnBlack ? Qt::white : Qt::black));
            label.drawText(QRectF(0, 0, CompositionWidth, CompositionHeight), Qt::AlignCenter | Qt::TextWordWrap,
                QStringLiteral("%1\n%2").arg(styles[i]).arg(WreathLooks[styles[i]].displayName()));
        }
        // Cells fill row by row: index 5 with 4 columns lands in column 1 of row 1.
        const QRect target(
            gap + (i % columns) * (cellWidth + gap), gap + (i / columns) * (cellHeight + gap), cellWidth, cellHeight);
        painter.drawImage(target, cell);
    }
    painter.end();
    // QImage::save picks the format from the file's suffix; the exit code is 0 when saved and 1
    // otherwise.
    return sheet.save(parser.positionalArguments().constFirst()) ? 0 : 1;
}
