// Text that fits its laurel: the overshoot of lines too wide for the wreath, shrinking them to fit, and balanced bands.
// The expectations are measured from rendered pictures and the fonts' metrics, not from the measuring code.
#include "InkBox.h"

#include "composition/BandLayout.h"
#include "composition/CaptionPainter.h"
#include "composition/CompositionRenderer.h"
#include "composition/TextFit.h"
#include "composition/WreathLooks.h"

#include <QFontMetricsF>
#include <QHash>
#include <QtTest>

namespace {

// Award names as long as a line gets: both ends are letters whose stems fill the cap height.
const QString LongLine = QStringLiteral("MOST INNOVATIVE INTERNATIONAL DOCUMENTARY FEATURE FILM");

// A laurel as a fresh window builds it for the count, every line "BEST PICTURE" in DejaVu Sans.
Composition freshLaurel(int style, int count)
{
    Composition composition;
    composition.wreathStyle = style;
    composition.layout = Composition::Layout::Preview;
    const int band = BandHeightForLineCount(count);
    const int fill = Composition::Canvas.height() - (count - 1) * (band + Composition::BarHeight);
    for (int k = 0; k < count; ++k) {
        CompositionLine line;
        line.text = QStringLiteral("BEST PICTURE");
        line.fontName = QStringLiteral("DejaVu Sans");
        line.fontSize = FontSizeForLineCount(count);
        line.bandHeight = k == count - 1 ? (fill + band) / 2 : band;
        composition.lines.append(line);
    }
    return composition;
}

// Only line k's text, on nothing: its ink as drawn (cut at the composition's edges).
QImage lineAlone(const Composition &composition, int k)
{
    Composition alone = composition;
    alone.wreathStyle = -1;
    for (int j = 0; j < alone.lineCount(); ++j) {
        if (j != k)
            alone.lines[j].text.clear();
    }
    CompositionRenderOptions options;
    options.background = CompositionRenderOptions::Background::Transparent;
    return RenderComposition(alone, 1.0, options);
}

// The free run of each row of the wreath's picture, as the renderer draws it: from the centre out to the first pixel
// of ink on each side (left > right where the centre itself is ink). Measured once per look.
const QList<std::pair<int, int>> &freeRuns(int style)
{
    static QHash<int, QList<std::pair<int, int>>> measured;
    auto found = measured.find(style);
    if (found != measured.end())
        return *found;
    Composition composition;
    composition.wreathStyle = style;
    CompositionRenderOptions options;
    options.background = CompositionRenderOptions::Background::Transparent;
    const QImage wreath = RenderComposition(composition, 1.0, options).convertToFormat(QImage::Format_ARGB32);
    QList<std::pair<int, int>> runs;
    const int centre = CompositionWidth / 2;
    for (int y = 0; y < CompositionHeight; ++y) {
        const auto ink = [&](int x) { return qAlpha(wreath.pixel(x, y)) >= 128; };
        int left = centre, right = centre;
        if (ink(centre)) {
            runs.append({centre, centre - 1});
            continue;
        }
        while (left > 0 && !ink(left - 1))
            --left;
        while (right < CompositionWidth - 1 && !ink(right + 1))
            ++right;
        runs.append({left, right});
    }
    return *measured.insert(style, runs);
}

// The ink width of a line's text at its size.
qreal inkWidth(const Composition &composition, int k)
{
    QFont font;
    const CompositionLine &line = composition.lines.at(k);
    if (!CaptionFont(line, 1 << 20, composition.dpi, &font))
        return 0;
    return QFontMetricsF(font).tightBoundingRect(line.text).width();
}

// By how much line k's ink is too wide for the laurel, from the pictures: in each row the line's ink covers, the ink
// beyond the wreath's free run on the left and on the right, which the caption, centred, must lose to fit there; the
// most over those rows. The laurel narrows towards its tips and its foot, so the row that binds is not always the
// widest row of the ink. The line's ink must lie inside the picture (checked), or the picture would not show it all.
int measuredOvershoot(const Composition &composition, int k)
{
    const QImage ink = lineAlone(composition, k).convertToFormat(QImage::Format_ARGB32);
    const QRect box = inkBox(ink);
    if (box.left() <= 0 || box.right() >= CompositionWidth - 1)
        return -1;
    const QList<std::pair<int, int>> &runs = freeRuns(composition.wreathStyle);
    int worst = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(ink.constScanLine(y));
        int left = -1, right = -1;
        for (int x = box.left(); x <= box.right(); ++x) {
            if (qAlpha(row[x]) >= 128) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0)
            continue;
        const auto [freeLeft, freeRight] = runs.at(y);
        worst = qMax(worst, qMax(0, freeLeft - left) + qMax(0, right - freeRight));
    }
    return worst;
}

// Gives line k the shortest start of LongLine (an "M" added, so that both ends are stems) that is too wide for its
// laurel by at least 30 px by the fonts' metrics against the narrowest free row of the line's ink; it stays narrower
// than the picture.
void setLongText(Composition &composition, int k)
{
    composition.lines[k].text = QStringLiteral("M");
    const QRect rows = inkBox(lineAlone(composition, k));
    const QList<std::pair<int, int>> &runs = freeRuns(composition.wreathStyle);
    int narrowest = CompositionWidth;
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        narrowest = qMin(narrowest, runs.at(y).second - runs.at(y).first + 1);
    for (qsizetype n = 1; n <= LongLine.size(); ++n) {
        composition.lines[k].text = LongLine.left(n).trimmed() + QLatin1Char('M');
        if (inkWidth(composition, k) > narrowest + 30)
            return;
    }
}

} // namespace

class TextFitTest : public QObject
{
    Q_OBJECT

private slots:
    void overshoot_data();
    void overshoot();
    void fit_data() { overshoot_data(); }
    void fit();
    void balance_data();
    void balance();
    void fitBalanced_data();
    void fitBalanced();
    void shortLinesFit();
};

void TextFitTest::overshoot_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("line");
    // The classic looks at the top, middle and foot of the laurel; every drawn look with its middle line and one more
    // count and line, so that the table goes through every count and the laurel's tips and foot.
    const std::pair<int, int> classic[] = {{3, 0}, {3, 1}, {6, 4}, {10, 9}};
    const std::pair<int, int> more[] = {{3, 0}, {4, 3}, {5, 2}, {6, 4}, {7, 6}, {8, 1}, {9, 5}, {10, 9}};
    for (int style = 0; style < WreathLookCount; ++style) {
        QList<std::pair<int, int>> rows(std::begin(classic), std::end(classic));
        if (WreathLooks[style].drawn())
            rows = {{3, 1}, more[style % std::size(more)]};
        for (const auto &[count, line] : rows)
            QTest::addRow("look %d, %d lines, line %d", style, count, line + 1) << style << count << line;
    }
}

void TextFitTest::overshoot()
{
    QFETCH(int, style);
    QFETCH(int, count);
    QFETCH(int, line);
    Composition composition = freshLaurel(style, count);
    setLongText(composition, line);
    const QList<int> overshoots = LineOvershoots(composition);
    const int expected = measuredOvershoot(composition, line);
    QVERIFY2(expected > 10, qPrintable(QStringLiteral("%1: %2").arg(composition.lines.at(line).text).arg(expected)));
    QVERIFY2(qAbs(overshoots.at(line) - expected) <= 2,
        qPrintable(QStringLiteral("%1 against %2").arg(overshoots.at(line)).arg(expected)));
    for (int k = 0; k < count; ++k) {
        if (k != line)
            QCOMPARE(overshoots.at(k), 0);
    }
    QCOMPARE(OvershootText(line, overshoots.at(line)),
        QStringLiteral("line %1 is wider than the laurel by %2 px").arg(line + 1).arg(overshoots.at(line)));
}

void TextFitTest::fit()
{
    QFETCH(int, style);
    QFETCH(int, count);
    QFETCH(int, line);
    Composition composition = freshLaurel(style, count);
    setLongText(composition, line);
    const QImage before = RenderComposition(composition);
    Composition fitted = composition;
    QCOMPARE(FitLines(fitted), QList<int> {line});
    const int size = fitted.lines.at(line).fontSize;
    QVERIFY(size < composition.lines.at(line).fontSize);
    QCOMPARE(LineOvershoot(fitted, line), 0);
    // Inside the free width by the pictures' measure, and the next size up is not.
    const int left = measuredOvershoot(fitted, line);
    QVERIFY2(left >= 0 && left <= 2, qPrintable(QString::number(left)));
    Composition larger = fitted;
    larger.lines[line].fontSize = size + 1;
    QVERIFY(LineOvershoot(larger, line) > 0);
    // The other lines are the same pixels in their bands.
    const QImage after = RenderComposition(fitted);
    const Composition::Places places = composition.places();
    for (int k = 0; k < count; ++k) {
        if (k == line)
            continue;
        const QRect band = places.bands.at(k) & QRect(0, 0, CompositionWidth, CompositionHeight);
        QCOMPARE(after.copy(band), before.copy(band));
    }
    // Fitting again changes nothing.
    Composition again = fitted;
    QVERIFY(FitLines(again).isEmpty());
}

void TextFitTest::balance_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("count");
    for (int style = 0; style < WreathLookCount; ++style) {
        for (int count : {3, 5, 10})
            QTest::addRow("look %d, %d lines", style, count) << style << count;
    }
}

void TextFitTest::balance()
{
    QFETCH(int, style);
    QFETCH(int, count);
    Composition composition = freshLaurel(style, count);
    // Mixed sizes and texts, as a poster has them.
    for (int k = 0; k < count; ++k) {
        composition.lines[k].fontSize = FontSizeForLineCount(count) - 6 * (k % 3);
        composition.lines[k].text = k % 2 ? QStringLiteral("Festival de Cannes") : QStringLiteral("WINNER 2026");
    }
    const QList<int> heights = BalancedBandHeights(composition);
    QCOMPARE(heights.size(), count);
    for (int k = 0; k < count; ++k)
        composition.lines[k].bandHeight = heights.at(k);

    QList<QRect> ink;
    for (int k = 0; k < count; ++k) {
        ink.append(inkBox(lineAlone(composition, k)));
        // Every line shows whole: as tall as its glyphs.
        QFont font;
        QVERIFY(CaptionFont(composition.lines.at(k), 1 << 20, composition.dpi, &font));
        const qreal height = QFontMetricsF(font).tightBoundingRect(composition.lines.at(k).text).height();
        QVERIFY2(qAbs(ink.constLast().height() - height) <= 2,
            qPrintable(QStringLiteral("line %1: %2 against %3").arg(k + 1).arg(ink.constLast().height()).arg(height)));
    }
    int smallest = INT_MAX, largest = INT_MIN;
    for (int k = 1; k < count; ++k) {
        const int gap = ink.at(k).top() - ink.at(k - 1).bottom() - 1;
        smallest = qMin(smallest, gap);
        largest = qMax(largest, gap);
    }
    QVERIFY2(largest - smallest <= 1, qPrintable(QStringLiteral("gaps %1 to %2").arg(smallest).arg(largest)));
    const FreeArea area = WreathFreeArea(style);
    const qreal blockMiddle = (ink.constFirst().top() + ink.constLast().bottom() + 1) / 2.0;
    const qreal areaMiddle = (area.top + area.bottom + 1) / 2.0;
    QVERIFY2(qAbs(blockMiddle - areaMiddle) <= 1,
        qPrintable(QStringLiteral("block at %1 (%3 to %4), area at %2 (%5 to %6)")
                       .arg(blockMiddle)
                       .arg(areaMiddle)
                       .arg(ink.constFirst().top())
                       .arg(ink.constLast().bottom())
                       .arg(area.top)
                       .arg(area.bottom)));
}

void TextFitTest::fitBalanced_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("count");
    QTest::newRow("classic, 3 lines") << 0 << 3;
    QTest::newRow("ribbon, 3 lines") << 10 << 3;
    QTest::newRow("fern, 3 lines") << 25 << 3;
}

// Balancing moves the last line down beside the laurel's foot, where it is narrower: a line that fitted where it was
// is shrunk where it ends up, and the block is balanced for the shrunk line.
void TextFitTest::fitBalanced()
{
    QFETCH(int, style);
    QFETCH(int, count);
    Composition composition = freshLaurel(style, count);
    const int last = count - 1;
    // The longest start of LongLine that fits the last line's place before balancing.
    QString fits;
    for (qsizetype n = 1; n <= LongLine.size(); ++n) {
        composition.lines[last].text = LongLine.left(n).trimmed() + QLatin1Char('M');
        if (LineOvershoot(composition, last) > 0)
            break;
        fits = composition.lines[last].text;
    }
    composition.lines[last].text = fits;
    QCOMPARE(LineOvershoots(composition), QList<int>(count, 0));
    Composition balancedOnly = composition;
    const QList<int> heights = BalancedBandHeights(balancedOnly);
    for (int k = 0; k < count; ++k)
        balancedOnly.lines[k].bandHeight = heights.at(k);
    QVERIFY2(LineOvershoot(balancedOnly, last) > 0, "balancing alone leaves the last line fitting");

    Composition both = composition;
    QCOMPARE(FitAndBalanceLines(both), QList<int> {last});
    QCOMPARE(LineOvershoots(both), QList<int>(count, 0));
    QVERIFY(both.lines.at(last).fontSize < composition.lines.at(last).fontSize);
    for (int k = 0; k < last; ++k)
        QCOMPARE(both.lines.at(k).fontSize, composition.lines.at(k).fontSize);
    // Balanced as it stands: balancing again moves nothing.
    const QList<int> again = BalancedBandHeights(both);
    for (int k = 0; k < count; ++k) {
        if (k != count - 2)
            QCOMPARE(again.at(k), both.lines.at(k).bandHeight);
    }
}

// The fresh laurel's lines fit every look, and a laurel without a wreath measures against the composition's edges.
void TextFitTest::shortLinesFit()
{
    for (int style = -1; style < WreathLookCount; ++style) {
        for (int count = 3; count <= 10; ++count) {
            const QList<int> overshoots = LineOvershoots(freshLaurel(style, count));
            QCOMPARE(overshoots, QList<int>(count, 0));
        }
    }
    Composition bare = freshLaurel(-1, 3);
    bare.lines[1].text = QStringLiteral("INTERNATIONAL FILM FESTIVAL AWARD");
    const qreal width = inkWidth(bare, 1);
    QVERIFY(width > CompositionWidth);
    QVERIFY2(qAbs(LineOvershoot(bare, 1) - (width - CompositionWidth)) <= 2,
        qPrintable(QStringLiteral("%1 against %2").arg(LineOvershoot(bare, 1)).arg(width - CompositionWidth)));
}

QTEST_MAIN(TextFitTest)
#include "test_text_fit.moc"
