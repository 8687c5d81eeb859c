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
int measuredOvershoot(const Composition &composition, int k, int margin = 0)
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
        worst = qMax(worst, qMax(0, freeLeft + margin - left) + qMax(0, right - freeRight + margin));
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
    void awardTexts_data();
    void awardTexts();
    void compactBlockStays();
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

// Every line shrinks by one factor, so the too-wide line keeps its place among the others, and each line keeps 2.5 %
// of the picture's width from the leaves.
void TextFitTest::fit()
{
    QFETCH(int, style);
    QFETCH(int, count);
    QFETCH(int, line);
    Composition composition = freshLaurel(style, count);
    setLongText(composition, line);
    Composition fitted = composition;
    QList<int> all;
    for (int k = 0; k < count; ++k)
        all.append(k);
    QCOMPARE(FitLines(fitted), all);
    const int size = fitted.lines.at(line).fontSize;
    QVERIFY(size < composition.lines.at(line).fontSize);
    for (int k = 0; k < count; ++k) {
        QCOMPARE(fitted.lines.at(k).fontSize, size);
        QCOMPARE(LineOvershoot(fitted, k), 0);
        // Inside the free width less the margin by the pictures' measure.
        const int left = measuredOvershoot(fitted, k, CompositionWidth / 40);
        QVERIFY2(left == 0, qPrintable(QStringLiteral("line %1 by %2").arg(k + 1).arg(left)));
    }
    // One size more does not fit.
    Composition larger = fitted;
    for (CompositionLine &each : larger.lines)
        each.fontSize = size + 1;
    QVERIFY(!FitLines(larger).isEmpty());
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
    BalanceLines(composition);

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
    // The gaps are the leading of the larger neighbour's capitals: from a quarter to two thirds of their height.
    for (int k = 1; k < count; ++k) {
        const int gap = ink.at(k).top() - ink.at(k - 1).bottom() - 1;
        qreal cap = 0;
        for (int j : {k - 1, k}) {
            QFont font;
            QVERIFY(CaptionFont(composition.lines.at(j), 1 << 20, composition.dpi, &font));
            cap = qMax(cap, QFontMetricsF(font).capHeight());
        }
        QVERIFY2(gap >= cap / 4 - 1 && gap <= cap * 2 / 3 + 1,
            qPrintable(QStringLiteral("gap %1 above line %2, capitals %3").arg(gap).arg(k + 1).arg(cap)));
    }
    // The block's middle at the row that halves the free pixels between the tips and the foot, inside the area.
    const FreeArea area = WreathFreeArea(style);
    const QList<std::pair<int, int>> &runs = freeRuns(style);
    double total = 0;
    for (int y = area.top; y <= area.bottom; ++y)
        total += qMax(0, runs.at(y).second - runs.at(y).first + 1);
    double half = 0, optical = 0;
    for (int y = area.top; y <= area.bottom && half < total / 2; ++y) {
        half += qMax(0, runs.at(y).second - runs.at(y).first + 1);
        optical = y + 1;
    }
    const int top = ink.constFirst().top(), bottom = ink.constLast().bottom();
    const qreal blockMiddle = (top + bottom + 1) / 2.0;
    const QString where = QStringLiteral("block %1 to %2, optical middle %3, area %4 to %5")
                              .arg(top)
                              .arg(bottom)
                              .arg(optical)
                              .arg(area.top)
                              .arg(area.bottom);
    if (bottom - top + 1 <= area.bottom - area.top + 1) {
        QVERIFY2(top >= area.top && bottom <= area.bottom, qPrintable(where));
        QVERIFY2(qAbs(blockMiddle - optical) <= 1.5 || top == area.top || bottom == area.bottom, qPrintable(where));
    } else {
        QVERIFY2(qAbs(blockMiddle - (area.top + area.bottom + 1) / 2.0) <= 1.5, qPrintable(where));
    }
}

void TextFitTest::fitBalanced_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("count");
    QTest::newRow("classic, 3 lines") << 0 << 3;
    QTest::newRow("ribbon, 3 lines") << 10 << 3;
    QTest::newRow("fern, 3 lines") << 25 << 3;
}

// Fitted where the balanced block places them: a line that fitted before is set with the others and keeps the margin,
// and the block is balanced for the sizes it ends with.
void TextFitTest::fitBalanced()
{
    QFETCH(int, style);
    QFETCH(int, count);
    Composition composition = freshLaurel(style, count);
    const int last = count - 1;
    // The longest start of LongLine that keeps the margin where the balanced block places it: fitting then only
    // balances.
    qsizetype fits = 0;
    for (qsizetype n = 1; n <= LongLine.size(); ++n) {
        Composition balanced = composition;
        balanced.lines[last].text = LongLine.left(n).trimmed() + QLatin1Char('M');
        BalanceLines(balanced);
        if (LineOvershoot(balanced, last, FitSideMargin) > 0)
            break;
        fits = n;
    }
    composition.lines[last].text = LongLine.left(fits).trimmed() + QLatin1Char('M');
    Composition balanced = composition;
    BalanceLines(balanced);
    Composition fitted = composition;
    QVERIFY(FitAndBalanceLines(fitted).isEmpty());
    QCOMPARE(fitted.topMargin, balanced.topMargin);
    for (int k = 0; k < count; ++k)
        QCOMPARE(fitted.lines.at(k).bandHeight, balanced.lines.at(k).bandHeight);
    // A few letters more and every line shrinks.
    composition.lines[last].text = LongLine.left(fits + 4).trimmed() + QLatin1Char('M');
    Composition both = composition;
    QVERIFY(!FitAndBalanceLines(both).isEmpty());
    for (int k = 0; k < count; ++k) {
        QCOMPARE(both.lines.at(k).fontSize, both.lines.at(last).fontSize);
        QCOMPARE(measuredOvershoot(both, k, CompositionWidth / 40), 0);
    }
    QVERIFY(both.lines.at(last).fontSize < composition.lines.at(last).fontSize);
    // Balanced as it stands: balancing again moves nothing.
    const BalancedLayout again = BalanceBands(both);
    QCOMPARE(again.topMargin, both.topMargin);
    for (int k = 0; k < count; ++k) {
        if (k != count - 2)
            QCOMPARE(again.heights.at(k), both.lines.at(k).bandHeight);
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

void TextFitTest::awardTexts_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("set");
    QTest::addColumn<QStringList>("texts");
    // Real award texts of 3 to 7 lines; an empty line lets the longest category break.
    const QStringList texts[] = {
        {"OFFICIAL SELECTION", "BERLIN SHORT FILM FESTIVAL", "2026"},
        {"WINNER", "BEST ANIMATED SHORT FILM", "ANNECY INTERNATIONAL ANIMATION FILM FESTIVAL", "JUNE 2026"},
        {"HONOURABLE MENTION", "INTERNATIONAL SHORT FILM COMPETITION", "CLERMONT-FERRAND", "2026"},
        {"SEMI-FINALIST", "LOS ANGELES INDEPENDENT FILM AWARDS", "SPRING 2026"},
        {"JURY PRIZE", "BEST DIRECTOR", "ROTTERDAM INTERNATIONAL FILM FESTIVAL", "IFFR", "2026"},
        {"WINNER", "GRAND JURY PRIZE", "BEST INTERNATIONAL NARRATIVE FEATURE", "CHICAGO", "INTERNATIONAL FILM FESTIVAL",
            "2026"},
        {"OFFICIAL SELECTION", "IN COMPETITION", "SHORT FILMS", "VENICE", "83RD INTERNATIONAL", "FILM FESTIVAL",
            "2026"},
        {"Official Selection", "Festival de Cannes", "2026"},
        {"FINALIST", "BEST SHORT DOCUMENTARY ABOUT CLIMATE CHANGE AND THE FUTURE OF OUR PLANET", "", "2026"},
    };
    // A classic picture and a drawn look.
    for (int style : {0, 4}) {
        for (const bool set : {false, true}) {
            for (const QStringList &lines : texts) {
                QTest::addRow("look %d, %s, %s", style, set ? "set" : "as new", qPrintable(lines.constFirst()))
                    << style << set << lines;
            }
        }
    }
}

// --fit --balance as the batch runs them, measured in the picture drawn at 1600 pixels: each line at least 2.5 % of
// the width from the leaves, sizes in the order they were set, gaps no larger than the taller neighbour, the block
// between the wreath's tips and foot. "set": a small kicker, a large bold name, the rest smaller, a small year.
void TextFitTest::awardTexts()
{
    QFETCH(int, style);
    QFETCH(bool, set);
    QFETCH(QStringList, texts);
    const int count = int(texts.size());
    Composition composition = freshLaurel(style, count);
    for (int k = 0; k < count; ++k) {
        composition.lines[k].text = texts.at(k);
        if (set) {
            composition.lines[k].fontSize = k == 0 || k == count - 1 ? 16 : (k == 1 ? 30 : 20);
            if (k == 1)
                composition.lines[k].style = fsBold;
        }
    }
    FitOptions options;
    options.breakLines = true;
    Composition fitted = composition;
    FitAndBalanceLines(fitted, options);
    // A line set larger is never smaller than one set smaller (a broken line keeps its size in both halves).
    QList<std::pair<int, int>> sizes; // set, fitted
    for (int k = 0; k < count; ++k) {
        if (!fitted.lines.at(k).text.isEmpty()) {
            const int original = texts.indexOf(fitted.lines.at(k).text) >= 0
                ? composition.lines.at(texts.indexOf(fitted.lines.at(k).text)).fontSize
                : composition.lines.at(1).fontSize;
            sizes.append({original, fitted.lines.at(k).fontSize});
        }
    }
    for (const auto &[setA, fitA] : sizes) {
        for (const auto &[setB, fitB] : sizes)
            QVERIFY2(setA <= setB || fitA >= fitB,
                qPrintable(QStringLiteral("%1 set %2 against %3 set %4").arg(fitA).arg(setA).arg(fitB).arg(setB)));
    }

    constexpr qreal scale = 2.0;
    CompositionRenderOptions options2;
    options2.background = CompositionRenderOptions::Background::Transparent;
    options2.wreath = CompositionRenderOptions::Wreath::Vector;
    Composition wreathOnly = fitted;
    wreathOnly.lines.clear();
    const QImage wreath = RenderComposition(wreathOnly, scale, options2).convertToFormat(QImage::Format_ARGB32);
    Composition textOnly = fitted;
    textOnly.wreathStyle = -1;
    const QImage text = RenderComposition(textOnly, scale, options2).convertToFormat(QImage::Format_ARGB32);
    const int width = wreath.width(), centre = width / 2;
    const auto covered = [](const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)) >= 128; };

    // The rows between the wreath's tips and its foot: ink on both sides of the centre.
    int areaTop = -1, areaBottom = -1;
    for (int y = 0; y < wreath.height(); ++y) {
        bool left = false, right = false;
        for (int x = 0; x < width; ++x)
            (x < centre ? left : right) |= covered(wreath, x, y);
        if (left && right) {
            if (areaTop < 0)
                areaTop = y;
            areaBottom = y;
        }
    }
    // The text's lines: runs of rows with ink.
    QList<QRect> lines;
    bool inLine = false;
    for (int y = 0; y < text.height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            if (covered(text, x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.append(QRect(first, y, last - first + 1, 1));
        else
            lines.last() = lines.last().united(QRect(first, y, last - first + 1, 1));
        inLine = true;
        // 2.5 % of the width from the leaves on both sides.
        const int margin = width / 40;
        for (int x = qMax(0, first - margin); x < first; ++x)
            QVERIFY2(!covered(wreath, x, y), qPrintable(QStringLiteral("left of row %1 at %2").arg(y).arg(x)));
        for (int x = last + 1; x <= qMin(width - 1, last + margin); ++x)
            QVERIFY2(!covered(wreath, x, y), qPrintable(QStringLiteral("right of row %1 at %2").arg(y).arg(x)));
    }
    int shown = 0;
    for (const CompositionLine &line : fitted.lines)
        shown += line.text.isEmpty() ? 0 : 1;
    QCOMPARE(lines.size(), shown);
    for (int i = 1; i < lines.size(); ++i) {
        const int gap = lines.at(i).top() - lines.at(i - 1).bottom() - 1;
        const int taller = qMax(lines.at(i).height(), lines.at(i - 1).height());
        QVERIFY2(
            gap <= taller, qPrintable(QStringLiteral("gap %1 above line %2, %3 tall").arg(gap).arg(i + 1).arg(taller)));
    }
    QVERIFY2(lines.constFirst().top() >= areaTop && lines.constLast().bottom() <= areaBottom,
        qPrintable(QStringLiteral("block %1..%2 in %3..%4")
                       .arg(lines.constFirst().top())
                       .arg(lines.constLast().bottom())
                       .arg(areaTop)
                       .arg(areaBottom)));
}

// A block that is already compact and centred is left where it is; the balanced block is such a block.
void TextFitTest::compactBlockStays()
{
    Composition composition = freshLaurel(4, 3);
    composition.lines[0].text = QStringLiteral("OFFICIAL SELECTION");
    composition.lines[1].text = QStringLiteral("BERLINALE");
    composition.lines[2].text = QStringLiteral("2026");
    composition.lines[0].fontSize = 20;
    composition.lines[1].fontSize = 30;
    composition.lines[2].fontSize = 20;
    BalanceLines(composition);
    QVERIFY(composition.topMargin > 0);
    const BalancedLayout again = BalanceBands(composition);
    QCOMPARE(again.topMargin, composition.topMargin);
    for (int k = 0; k < 3; ++k) {
        if (k != 1)
            QCOMPARE(again.heights.at(k), composition.lines.at(k).bandHeight);
    }
    // Moved by 2 pixels it still counts as centred; spread apart it does not.
    Composition moved = composition;
    moved.topMargin += 2;
    QCOMPARE(BalanceBands(moved).topMargin, moved.topMargin);
    Composition spread = composition;
    spread.lines[0].bandHeight += 40;
    QCOMPARE(BalanceBands(spread).topMargin, composition.topMargin);
    QCOMPARE(BalanceBands(spread).heights.at(0), composition.lines.at(0).bandHeight);
}

QTEST_MAIN(TextFitTest)
#include "test_text_fit.moc"
