// Draws the contact sheet of every wreath look through the program's own renderer: each look at 800 x 443 with its
// name as a sample caption, scaled into a grid. With --finish NAME --paper COLOR --ink COLOR the sheet shows the looks
// in those colours instead of their own (gold on black, say).
#include "composition/CompositionRenderer.h"
#include "composition/WreathLooks.h"

#include <QCommandLineParser>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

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
    parser.addOptions({finishOption, paperOption, inkOption, columnsOption, widthOption, firstOption});
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fputs("usage: corvanta-looksheet [--finish F] [--paper C] [--ink C] OUTPUT.png\n", stderr);
        return 2;
    }

    Composition base;
    base.layout = Composition::Layout::Preview;
    base.paperColor = parser.isSet(paperOption) ? QColor(parser.value(paperOption)) : QColor();
    base.wreathColor = parser.isSet(inkOption) ? QColor(parser.value(inkOption)) : QColor();
    if (parser.isSet(finishOption))
        WreathFinishFromName(parser.value(finishOption), &base.finish);
    const QColor textColor = base.paperColor.isValid() && base.paperColor.lightness() < 128 ? Qt::white : Qt::black;

    const int first = parser.value(firstOption).toInt();
    const int columns = parser.value(columnsOption).toInt();
    const int cellWidth = parser.value(widthOption).toInt();
    const int cellHeight = cellWidth * CompositionHeight / CompositionWidth;
    const int count = WreathLookCount - first;
    const int rows = (count + columns - 1) / columns;
    const int gap = 8;
    QImage sheet(columns * (cellWidth + gap) + gap, rows * (cellHeight + gap) + gap, QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < count; ++i) {
        Composition composition = base;
        composition.wreathStyle = first + i;
        QImage cell = WreathImage(composition);
        {
            QPainter label(&cell);
            label.setRenderHint(QPainter::TextAntialiasing);
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPixelSize(40);
            label.setFont(font);
            label.setPen(composition.paperColor.isValid()
                    ? textColor
                    : (WreathLooks[first + i].whiteOnBlack ? Qt::white : Qt::black));
            label.drawText(QRectF(0, 0, CompositionWidth, CompositionHeight), Qt::AlignCenter | Qt::TextWordWrap,
                QStringLiteral("%1\n%2").arg(first + i).arg(WreathLooks[first + i].displayName()));
        }
        const QRect target(
            gap + (i % columns) * (cellWidth + gap), gap + (i / columns) * (cellHeight + gap), cellWidth, cellHeight);
        painter.drawImage(target, cell);
    }
    painter.end();
    return sheet.save(parser.positionalArguments().constFirst()) ? 0 : 1;
}
