// Setting type: letter spacing and capitals in every output, lines that draw nothing, and the font that stands in for
// a missing one. Expectations come from rendered pictures and from fontconfig's own matcher.
#include "FontMatch.h"
#include "InkBox.h"

#include "composition/CompositionRenderer.h"
#include "composition/FontNames.h"
#include "composition/TextFit.h"
#include "export/PrintExport.h"

#include <QFontDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One line of text in the middle band of a laurel without a wreath.
Composition oneLine(const QString &text, int size = 30)
{
    Composition composition;
    composition.wreathStyle = -1;
    composition.layout = Composition::Layout::Preview;
    for (int k = 0; k < 3; ++k) {
        CompositionLine line;
        line.fontName = QStringLiteral("DejaVu Sans");
        line.fontSize = size;
        line.bandHeight = 146;
        if (k == 1)
            line.text = text;
        composition.lines.append(line);
    }
    return composition;
}

QImage drawn(const Composition &composition, qreal scale = 1.0)
{
    CompositionRenderOptions options;
    options.background = CompositionRenderOptions::Background::Transparent;
    return RenderComposition(composition, scale, options);
}

} // namespace

class TypesettingTest : public QObject
{
    Q_OBJECT

private slots:
    void letterSpacing_data();
    void letterSpacing();
    void letterSpacingInSvg();
    void capitals();
    void drawsNothing();
    void fallbackFont();
};

void TypesettingTest::letterSpacing_data()
{
    QTest::addColumn<int>("spacing");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("most");
    QTest::newRow("tracked 200") << 200 << 1.15 << 2.0;
    QTest::newRow("tracked 1000") << 1000 << 2.0 << 10.0;
    QTest::newRow("tightened -100") << -100 << 0.7 << 0.97;
}

// Tracking widens (or narrows) the ink, which stays centred, and Fit measures the tracked line.
void TypesettingTest::letterSpacing()
{
    QFETCH(int, spacing);
    QFETCH(double, least);
    QFETCH(double, most);
    Composition plain = oneLine(QStringLiteral("OFFICIAL SELECTION"), 20);
    Composition tracked = plain;
    tracked.lines[1].letterSpacing = spacing;
    const QRect before = inkBox(drawn(plain)), after = inkBox(drawn(tracked));
    const double ratio = double(after.width()) / before.width();
    QVERIFY2(ratio >= least && ratio <= most, qPrintable(QString::number(ratio)));
    const int left = after.left(), right = CompositionWidth - 1 - after.right();
    QVERIFY2(qAbs(left - right) <= 2, qPrintable(QStringLiteral("%1 left, %2 right").arg(left).arg(right)));
    QCOMPARE(after.top(), before.top());
    // The overshoot measure sees the tracked ink: against the composition's edges when no wreath is shown.
    if (after.width() > CompositionWidth / 2) {
        Composition wide = tracked;
        wide.lines[1].fontSize = 40;
        const int overshoot = LineOvershoot(wide, 1);
        Composition fitted = wide;
        FitLines(fitted);
        QVERIFY(overshoot > 0 || fitted.lines.at(1).fontSize == 40);
        QCOMPARE(LineOvershoot(fitted, 1, FitSideMargin), 0);
    }
}

// The SVG's outlines are the PNG's: rasterised again, the tracked line's ink is where the PNG has it.
void TypesettingTest::letterSpacingInSvg()
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty())
        QSKIP("rsvg-convert is not installed");
    QTemporaryDir dir;
    Composition composition = oneLine(QStringLiteral("Official Selection"), 24);
    composition.lines[1].letterSpacing = 200;
    composition.lines[1].capitals = 2;
    TPrintExportOptions options;
    options.size.width = 800;
    options.size.height = 443;
    const QString png = dir.filePath(QStringLiteral("a.png")), svg = dir.filePath(QStringLiteral("a.svg"));
    options.format = FileFormat::Png;
    QVERIFY(ExportForPrint(composition, options, png).ok());
    options.format = FileFormat::Svg;
    QVERIFY(ExportForPrint(composition, options, svg).ok());
    const QString fromSvg = dir.filePath(QStringLiteral("b.png"));
    QCOMPARE(QProcess::execute(rsvg, {QStringLiteral("-o"), fromSvg, svg}), 0);
    const QRect a = inkBox(QImage(png)), b = inkBox(QImage(fromSvg));
    QVERIFY2(qAbs(a.left() - b.left()) <= 1 && qAbs(a.right() - b.right()) <= 1 && qAbs(a.top() - b.top()) <= 1
            && qAbs(a.bottom() - b.bottom()) <= 1,
        qPrintable(QStringLiteral("%1,%2 %3x%4 against %5,%6 %7x%8")
                       .arg(a.left())
                       .arg(a.top())
                       .arg(a.width())
                       .arg(a.height())
                       .arg(b.left())
                       .arg(b.top())
                       .arg(b.width())
                       .arg(b.height())));
}

// All capitals draw exactly as the text typed in capitals; small capitals are no taller than capitals, and lower
// than the lower-case letters' ascenders would reach.
void TypesettingTest::capitals()
{
    Composition typed = oneLine(QStringLiteral("OFFICIAL SELECTION"));
    Composition upper = oneLine(QStringLiteral("Official Selection"));
    upper.lines[1].capitals = 1;
    QCOMPARE(drawn(upper, 2.0), drawn(typed, 2.0));
    CompositionRenderOptions paths;
    paths.textAsPaths = true;
    QCOMPARE(RenderComposition(upper, 1.0, paths), RenderComposition(typed, 1.0, paths));

    Composition small = oneLine(QStringLiteral("Official Selection"));
    small.lines[1].capitals = 2;
    const QRect capitalsBox = inkBox(drawn(typed)), smallBox = inkBox(drawn(small));
    QVERIFY(smallBox.top() >= capitalsBox.top());
    QCOMPARE(smallBox.bottom(), capitalsBox.bottom());
    QVERIFY(smallBox.width() < capitalsBox.width());
    QVERIFY(drawn(small) != drawn(oneLine(QStringLiteral("Official Selection"))));
}

// A line with text that shows nothing is found; an empty line or one of blanks is not.
void TypesettingTest::drawsNothing()
{
    const struct
    {
        const char *text;
        int size;
        bool nothing;
    } cases[] = {
        {"WINNER", 30, false},
        {"WINNER", 0, true},
        {"WINNER", -12, true},
        {"WINNER", 1000, true},
        {"WINNER", 20000, true},
        {"", 0, false},
        {"   ", 30, false},
    };
    for (const auto &row : cases) {
        const Composition composition = oneLine(QLatin1String(row.text), row.size);
        QVERIFY2(LineDrawsNothing(composition, 1) == row.nothing,
            qPrintable(QStringLiteral("%1 at %2 pt").arg(QLatin1String(row.text)).arg(row.size)));
        QVERIFY(!LineDrawsNothing(composition, 0));
    }
}

// A missing family resolves to fontconfig's match among the offered names, and never to a symbol font, whatever
// sorts first.
void TypesettingTest::fallbackFont()
{
    const QStringList offered = ScreenFontNames();
    for (const char *missing : {"Arial", "Times New Roman", "No Such Family"}) {
        const QString expected = fontconfigMatch(QLatin1String(missing));
        if (IndexOfFontName(offered, expected) < 0)
            continue;
        QCOMPARE(FallbackFontName(QLatin1String(missing), offered), expected);
    }
    // With fontconfig's match not offered, a symbol font that sorts first is passed over.
    QStringList symbols;
    for (const QString &family : QFontDatabase::families()) {
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        if (!systems.contains(QFontDatabase::Latin) || systems.contains(QFontDatabase::Symbol))
            symbols.append(family);
    }
    if (symbols.isEmpty())
        QSKIP("no symbol font is installed");
    const QStringList few {QStringLiteral("Default"), symbols.constFirst().section(QStringLiteral(" ["), 0, 0),
        QStringLiteral("DejaVu Sans")};
    const QString chosen = FallbackFontName(QStringLiteral("No Such Family"), few);
    QCOMPARE(chosen, QStringLiteral("DejaVu Sans"));
    QCOMPARE(FontFallbackMessage(QStringLiteral("Arial"), chosen),
        QStringLiteral("The font named \"Arial\" could not be found.  Resorting to the \"DejaVu Sans\" font."));
}

QTEST_MAIN(TypesettingTest)
#include "test_typesetting.moc"
