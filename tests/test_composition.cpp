// The composition renderer: the window's canvas pixel for pixel at scale 1, captions at their scaled places at
// larger scales, transparency outside the wreath and the text, and the vector wreath against the pictures.
#include "FontMatch.h"
#include "InkBox.h"
#include "MainWindowFixture.h"
#include "PlainLine.h"

#include "app/ImagePanel.h"
#include "composition/CompositionRenderer.h"
#include "composition/EditorDocument.h"
#include "composition/FontNames.h"
#include "composition/ProjectLoader.h"
#include "composition/WreathLooks.h"

#include <cmath>
#include <cstring>

namespace {

using Options = CompositionRenderOptions;

QByteArray lineSection(
    int k, int height, const char *text, const char *font, int size, int color, int style, int underline)
{
    return QStringLiteral("[Line%1]\r\nHeight=%2\r\nText=%3\r\nFontName=%4\r\nFontSize=%5\r\nFontColor=%6\r\n"
                          "FontStyle=%7\r\nUnderline=%8\r\n")
        .arg(k)
        .arg(height)
        .arg(QString::fromUtf8(text), QLatin1String(font))
        .arg(size)
        .arg(color)
        .arg(style)
        .arg(underline)
        .toUtf8();
}

QByteArray project(int lines, int wreath, const QByteArray &sections)
{
    return "[General]\r\nNumberOfLines=" + QByteArray::number(lines)
        + "\r\nUseMasterFont=0\r\nMasterFontName=DejaVu Sans\r\nUseMasterColor=0\r\nMasterColor=0\r\n"
          "LaurelLeavesStyle="
        + QByteArray::number(wreath) + "\r\n" + sections;
}

// Three lines as a festival poster sets them: a small line above a large one in the same face, and a system colour.
QByteArray posterProject(int wreath)
{
    return project(3, wreath,
        lineSection(0, 120, "OFFICIAL SELECTION", "DejaVu Serif", 20, 0, 0, 0)
            + lineSection(1, 150, "Film Festival", "DejaVu Serif", 50, -16777208, 2, 1)
            + lineSection(2, 151, "2025", "DejaVu Sans", 22, 255, 1, 0));
}

// Ten lines in every style, bands squeezed and stretched past the canvas, captions wider than the band.
QByteArray crowdedProject(int wreath)
{
    QByteArray sections;
    const char *texts[] = {"Best Picture", "Straße & Čapek", "WWWWWWWWWWWWWWWWWWWWWWWWWWWW", "a", "   "};
    const char *fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    for (int k = 0; k < 10; ++k)
        sections += lineSection(k, 10 + 37 * (k % 4) - (k == 3 ? 60 : 0), texts[k % 5], fonts[k % 3], 12 + 13 * k,
            (k * 0x203040) & 0xFFFFFF, k % 4, k % 3 == 1);
    return project(10, wreath, sections);
}

// The poster set as a designer sets it: the block moved down by a top margin, the kicker in spaced small capitals, the
// name in spaced capitals.
QByteArray typesetProject(int wreath, int topMargin)
{
    QByteArray contents = posterProject(wreath);
    const QByteArray style = "LaurelLeavesStyle=" + QByteArray::number(wreath) + "\r\n";
    contents.replace(style, style + "TopMargin=" + QByteArray::number(topMargin) + "\r\n");
    contents.replace("Underline=0\r\n[Line1]", "Underline=0\r\nLetterSpacing=180\r\nCapitals=2\r\n[Line1]");
    contents.replace("Underline=1\r\n[Line2]", "Underline=1\r\nLetterSpacing=40\r\nCapitals=1\r\n[Line2]");
    return contents;
}

double meanError(const QImage &a, const QImage &b)
{
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            sum += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) + std::abs(qBlue(pa) - qBlue(pb));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class CompositionTest : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture f;

    // A window showing the project, in the preview layout or not.
    void openProject(const QByteArray &contents, bool preview)
    {
        f.open();
        const QString file = f.dir->filePath(QStringLiteral("p.cva"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(contents);
        out.close();
        f.form->OpenDocument(file);
        if (preview)
            f.action("PreviewAction")->trigger();
    }

private Q_SLOTS:
    void cleanup()
    {
        if (f.form)
            f.close();
    }

    void sameAsTheCanvas_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("preview");
        QTest::newRow("poster, style 1, preview") << posterProject(0) << true;
        QTest::newRow("poster, style 4, editing") << posterProject(3) << false;
        QTest::newRow("crowded, style 2, preview") << crowdedProject(1) << true;
        QTest::newRow("crowded, style 3, editing") << crowdedProject(2) << false;
        QTest::newRow("no wreath picture, preview") << crowdedProject(999) << true;
        // A drawn look in other colours and a metal finish, and a classic look in a wreath colour.
        QTest::newRow("drawn look, gold on navy, preview") << posterProject(9).replace("LaurelLeavesStyle=9\r\n",
            "LaurelLeavesStyle=9\r\nWreathColor=255\r\nPaperColor=8388608\r\nWreathFinish=1\r\n")
                                                           << true;
        QTest::newRow("drawn look, editing") << crowdedProject(WreathLookCount - 1) << false;
        QTest::newRow("classic look in red on cream, preview") << posterProject(2).replace(
            "LaurelLeavesStyle=2\r\n", "LaurelLeavesStyle=2\r\nWreathColor=255\r\nPaperColor=14745599\r\n")
                                                               << true;
        // Letter spacing, capitals and a top margin: its bar shows in the editing layout, a margin too low for the
        // bar shows none.
        QTest::newRow("set type, preview") << typesetProject(4, 90) << true;
        QTest::newRow("set type, editing") << typesetProject(4, 90) << false;
        QTest::newRow("set type, low margin, editing") << typesetProject(0, 2) << false;
    }

    // The canvas is the window's widgets: the wreath label, the text labels and the splitters.
    void sameAsTheCanvas()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, preview);
        openProject(contents, preview);
        auto *panel = f.child<TImagePanel>(QStringLiteral("ImagePanel"));
        QImage canvas(panel->size(), QImage::Format_RGB32);
        panel->render(&canvas);

        const QImage rendered = RenderComposition(f.form->ShownComposition());
        QCOMPARE(rendered.size(), QSize(CompositionWidth, CompositionHeight));
        QCOMPARE(rendered.format(), QImage::Format_RGB32);
        QCOMPARE(rendered, canvas.copy(1, 1, CompositionWidth, CompositionHeight));
        // The export capture comes from the same rendering, whatever the window's layout.
        QCOMPARE(f.form->CaptureComposition(), ExportCapture(f.form->ShownComposition()));
    }

    void captionsAtScaledPlaces_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("poster at 2") << posterProject(0) << 2.0;
        QTest::newRow("poster at 3") << posterProject(0) << 3.0;
        QTest::newRow("crowded at 2") << crowdedProject(0) << 2.0;
        QTest::newRow("crowded at 3") << crowdedProject(0) << 3.0;
    }

    // Each caption alone on a transparent picture without a wreath: its ink lies where its ink at scale 1 lies,
    // scaled, within one pixel of the composition (and the device pixel its edge falls in; at scale 1 the glyphs are
    // hinted to whole pixels, at larger scales they are not).
    void captionsAtScaledPlaces()
    {
        QFETCH(QByteArray, contents);
        QFETCH(qreal, scale);
        openProject(contents, true);
        const Composition shown = f.form->ShownComposition();
        Options options;
        options.background = Options::Background::Transparent;
        int checked = 0;
        for (int k = 0; k < shown.lineCount(); ++k) {
            Composition alone = shown;
            alone.wreathStyle = -1;
            for (int other = 0; other < alone.lineCount(); ++other) {
                if (other != k)
                    alone.lines[other].text.clear();
            }
            const QRect atOne = inkBox(RenderComposition(alone, 1.0, options));
            const QImage image = RenderComposition(alone, scale, options);
            QCOMPARE(image.size(), QSize(int(std::ceil(800 * scale)), int(std::ceil(443 * scale))));
            const QRect scaled = inkBox(image);
            const QString where = QStringLiteral("line %1: %2,%3 %4x%5 at scale 1, %6,%7 %8x%9 scaled")
                                      .arg(k + 1)
                                      .arg(atOne.x())
                                      .arg(atOne.y())
                                      .arg(atOne.width())
                                      .arg(atOne.height())
                                      .arg(scaled.x())
                                      .arg(scaled.y())
                                      .arg(scaled.width())
                                      .arg(scaled.height());
            QCOMPARE(scaled.isEmpty(), atOne.isEmpty());
            if (atOne.isEmpty())
                continue;
            const qreal tolerance = scale + 1;
            QVERIFY2(qAbs(scaled.left() - atOne.left() * scale) <= tolerance, qPrintable(where));
            QVERIFY2(qAbs(scaled.top() - atOne.top() * scale) <= tolerance, qPrintable(where));
            QVERIFY2(qAbs(scaled.right() + 1 - (atOne.right() + 1) * scale) <= tolerance, qPrintable(where));
            QVERIFY2(qAbs(scaled.bottom() + 1 - (atOne.bottom() + 1) * scale) <= tolerance, qPrintable(where));
            // As outlines (for vector files) the caption lies where its text does.
            Options paths = options;
            paths.textAsPaths = true;
            const QRect outlined = inkBox(RenderComposition(alone, scale, paths));
            QVERIFY2(qAbs(outlined.left() - scaled.left()) <= scale, qPrintable(where));
            QVERIFY2(qAbs(outlined.top() - scaled.top()) <= scale, qPrintable(where));
            QVERIFY2(qAbs(outlined.right() - scaled.right()) <= scale, qPrintable(where));
            QVERIFY2(qAbs(outlined.bottom() - scaled.bottom()) <= scale, qPrintable(where));
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

    void transparentOutsideWreathAndText_data()
    {
        QTest::addColumn<int>("wreathStyle");
        QTest::addColumn<int>("wreath");
        QTest::newRow("picture's ink, black on white") << 0 << int(Options::Wreath::Bitmap);
        QTest::newRow("picture's ink, white on black") << 3 << int(Options::Wreath::Bitmap);
        QTest::newRow("vector, style 1") << 0 << int(Options::Wreath::Vector);
        QTest::newRow("vector, style 4") << 3 << int(Options::Wreath::Vector);
    }

    // Compared with the same composition on white, every pixel that stays white there is fully transparent.
    void transparentOutsideWreathAndText()
    {
        QFETCH(int, wreathStyle);
        QFETCH(int, wreath);
        openProject(posterProject(wreathStyle), true);
        const Composition shown = f.form->ShownComposition();
        Options options;
        options.wreath = Options::Wreath(wreath);
        options.wreathColor = Qt::black;
        options.background = Options::Background::Color;
        options.backgroundColor = Qt::white;
        const QImage onWhite = RenderComposition(shown, 1.0, options);
        options.background = Options::Background::Transparent;
        const QImage transparent = RenderComposition(shown, 1.0, options).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(transparent.hasAlphaChannel());

        int clear = 0, covered = 0;
        for (int y = 0; y < transparent.height(); ++y) {
            for (int x = 0; x < transparent.width(); ++x) {
                const int alpha = qAlpha(transparent.pixel(x, y));
                if (onWhite.pixel(x, y) == qRgb(255, 255, 255)) {
                    // The message is made for a failure only: for every pixel it would cost more than the check.
                    QVERIFY2(alpha == 0,
                        alpha == 0 ? "" : qPrintable(QStringLiteral("alpha %1 at %2,%3").arg(alpha).arg(x).arg(y)));
                    ++clear;
                } else {
                    covered += alpha > 0;
                }
            }
        }
        // Most of the picture is clear, and the wreath and text are there.
        QVERIFY(clear > transparent.width() * transparent.height() / 2);
        QVERIFY(covered > 10000);
    }

    void picturesDecodedAsQtDecodesThem_data()
    {
        QTest::addColumn<int>("wreathStyle");
        for (int style = 0; style < WreathLookCount; ++style) {
            if (!WreathLooks[style].drawn())
                QTest::newRow(WreathLooks[style].name) << style;
        }
    }

    void picturesDecodedAsQtDecodesThem()
    {
        // Every byte, the opaque fourth one too: the classic export is made of these pixels.
        QFETCH(int, wreathStyle);
        const QImage picture = WreathPicture(wreathStyle);
        const QImage expected = QImage(QStringLiteral(":/wreath/") + QLatin1String(WreathLooks[wreathStyle].picture))
                                    .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        QCOMPARE(picture.size(), expected.size());
        for (int y = 0; y < picture.height(); ++y) {
            QVERIFY2(std::memcmp(picture.constScanLine(y), expected.constScanLine(y), size_t(picture.width()) * 4) == 0,
                qPrintable(QStringLiteral("row %1").arg(y)));
        }
    }

    void vectorWreathMatchesThePictures_data()
    {
        QTest::addColumn<int>("wreathStyle");
        for (int style = 0; style < WreathLookCount; ++style) {
            if (!WreathLooks[style].drawn())
                QTest::newRow(WreathLooks[style].name) << style;
        }
    }

    void vectorWreathMatchesThePictures()
    {
        QFETCH(int, wreathStyle);
        Composition composition;
        composition.wreathStyle = wreathStyle;
        Options options;
        options.wreath = Options::Wreath::Vector;
        const QImage drawn = RenderComposition(composition, 1.0, options);
        const QImage picture = WreathPicture(wreathStyle);
        QCOMPARE(picture.size(), drawn.size());
        QVERIFY2(meanError(drawn, picture) < 1.0, qPrintable(QString::number(meanError(drawn, picture))));
        // A different drawing of the same ink is far from it: the test can tell the two apart.
        const WreathLook &look = WreathLooks[wreathStyle];
        for (int other = 0; other < WreathLookCount; ++other) {
            if (!WreathLooks[other].drawn() && WreathLooks[other].drawing != look.drawing
                && WreathLooks[other].whiteOnBlack == look.whiteOnBlack)
                QVERIFY(meanError(drawn, WreathPicture(other)) > 5.0);
        }
        // The look's paper is the picture's, away from the branches.
        QCOMPARE(QColor(picture.pixel(4, 4)), look.paper());
    }

    // The window offers every look by its name, and shows the one chosen.
    void windowOffersEveryLook()
    {
        f.open();
        auto *list = f.form->findChild<TComboBox *>(QStringLiteral("LeaveStyleComboBox"));
        QVERIFY(list);
        QCOMPARE(list->count(), WreathLookCount);
        for (int style = 0; style < WreathLookCount; ++style) {
            QCOMPARE(list->itemText(style), QString::fromLatin1(WreathLooks[style].name));
            list->SetItemIndex(style);
            f.form->LeaveStyleComboBoxChange(list);
            QCOMPARE(f.form->ShownComposition().wreathStyle, style);
        }
    }

    // What opening a project replaced is reported; only the master font's fallback is shown to the user.
    void loaderReportsWhatItReplaced()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.cva"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[General]\r\nNumberOfLines=3\r\nMasterFontName=No Such Family\r\nLaurelLeavesStyle=999\r\n"
                  "[Line0]\r\nText=Best Picture\r\nFontName=Missing Face\r\nFontSize=31\r\n"
                  "[Line1]\r\nFontName=DejaVu Sans\r\n");
        out.close();

        const QStringList fonts {QStringLiteral("Default"), QStringLiteral("DejaVu Sans")};
        PlainLine lines[3];
        ProjectLoader project;
        QVERIFY(project.load(file, fonts, [&lines](int count) {
            QList<TLineRecord *> records;
            for (int k = 0; k < count; ++k)
                records.append(&lines[k]);
            return records;
        }));
        QCOMPARE(project.lineCount, 3);
        QCOMPARE(project.wreathStyle, -1);
        // A missing font resolves as fontconfig resolves it, never to a symbol font.
        const QString match = fontconfigMatch(QStringLiteral("No Such Family"));
        QVERIFY(!match.isEmpty());
        QCOMPARE(lines[0].FontName, fontconfigMatch(QStringLiteral("Missing Face")));
        QCOMPARE(lines[0].FontSize, 31);
        QCOMPARE(lines[1].FontName, QStringLiteral("DejaVu Sans"));
        QList<ProjectWarning::Kind> kinds;
        for (const ProjectWarning &warning : project.warnings)
            kinds.append(warning.kind);
        QCOMPARE(kinds,
            (QList<ProjectWarning::Kind> {ProjectWarning::Kind::MasterFontFallback, ProjectWarning::Kind::UnknownWreath,
                ProjectWarning::Kind::LineFontFallback, ProjectWarning::Kind::LineFontFallback}));
        QCOMPARE(project.shownWarnings(),
            QStringList {
                QStringLiteral("The font named \"No Such Family\" could not be found.  Resorting to the \"%1\" font.")
                    .arg(match)});
        const Composition composition = project.composition({&lines[0], &lines[1], &lines[2]});
        QCOMPARE(composition.wreathStyle, -1);
        QCOMPARE(composition.lines.first().text, QStringLiteral("Best Picture"));

        // A line count outside 3 to 10 makes no records; a missing file says why.
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("[General]\r\nNumberOfLines=11\r\n");
        out.close();
        bool made = false;
        ProjectLoader tooMany;
        QVERIFY(!tooMany.load(file, fonts, [&made](int) {
            made = true;
            return QList<TLineRecord *>();
        }));
        QCOMPARE(tooMany.lineCount, 11);
        QVERIFY(!made);
        ProjectLoader missing;
        QVERIFY(
            !missing.load(dir.filePath(QStringLiteral("none.cva")), fonts, [](int) { return QList<TLineRecord *>(); }));
        QVERIFY(!missing.failure.isEmpty());
    }

    // The document opens a project as the window does and writes back what it read: lines the file leaves out are
    // fresh lines, and the edits beyond the count keep their texts.
    void documentOpensAndWritesAProject()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.cva"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[General]\r\nNumberOfLines=4\r\nUseMasterFont=0\r\nMasterColor=255\r\nWreathFinish=2\r\n"
                  "[Line0]\r\nText=Best Picture\r\nHeight=90\r\n"
                  "FontStyle=3\r\nUnderline=1\r\n[Line1]\r\nText=Jury\r\nFontColor=128\r\n");
        out.close();

        const QStringList fonts {QStringLiteral("Default"), QStringLiteral("DejaVu Sans")};
        EditorDocument previous;
        previous.editTexts[4] = QStringLiteral("kept");
        EditorDocument document;
        ProjectLoader loader;
        QVERIFY(EditorDocument::load(loader, file, fonts, QStringLiteral("DejaVu Sans"), 77, &document, &previous));
        QCOMPARE(document.lineCount(), 4);
        QVERIFY(!document.masterFontOn);
        // Arial is not offered: its stand-in is fontconfig's match among the offered fonts.
        QCOMPARE(document.masterFontName, FallbackFontName(QStringLiteral("Arial"), fonts));
        QCOMPARE(document.masterColor, TColor(255));
        QCOMPARE(document.wreathFinish, 2);
        QCOMPARE(document.lines[0].text, QStringLiteral("Best Picture"));
        QCOMPARE(document.editTexts[0], QStringLiteral("Best Picture"));
        QCOMPARE(document.lines[0].bandHeight, 90);
        QCOMPARE(document.lines[0].style, TFontStyles(fsBold) | fsItalic | fsUnderline);
        QCOMPARE(document.lines[1].color, TColor(128));
        QCOMPARE(document.editTexts[1], QStringLiteral("Jury"));
        QCOMPARE(document.editTexts[4], QStringLiteral("kept"));
        // Lines 3 and 4 have no section: as a new four-line laurel builds them.
        const QList<CompositionLine> fresh = EditorDocument::freshLines(4, QStringLiteral("DejaVu Sans"), 77);
        for (int k : {2, 3}) {
            QCOMPARE(document.lines[k].fontName, fresh[k].fontName);
            QCOMPARE(document.lines[k].fontSize, fresh[k].fontSize);
            QCOMPARE(document.lines[k].color, TColor(77));
            QCOMPARE(document.lines[k].bandHeight, fresh[k].bandHeight);
        }

        // Written and read again, the document is the same, and so are its bytes.
        const QByteArray written = document.projectData();
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written);
        out.close();
        EditorDocument again;
        ProjectLoader reloader;
        QVERIFY(EditorDocument::load(reloader, file, fonts, QStringLiteral("Default"), 0, &again, &previous));
        QVERIFY(again == document);
        QCOMPARE(again.projectData(), written);
    }
};

QTEST_MAIN(CompositionTest)
#include "test_composition.moc"
