// The templates installed with the program: each opens without a warning, its sample text fits and stands balanced,
// and corvanta-render lists them and renders them in place of a project, also with a table.
#include "InkBox.h"

#include "composition/TextFit.h"
#include "model/CorvantaLib.h"
#include "model/ProjectTemplates.h"
#include "render/LaurelRenderer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one run of the batch tool; exitCode stays -1 and both texts stay empty when the run
// times out or does not end normally.
struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the batch tool with the offscreen platform, so no display is needed. The leak-checker
// suppressions are added only when the environment has no LSAN_OPTIONS of its own, so a setting
// given from outside wins.
RunResult render(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" LSAN_SUPPRESSIONS));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVANTA_RENDER_EXE), arguments);
    RunResult result;
    // The wait is 180000 ms, three minutes. A timeout or a crash returns the default result, whose
    // exitCode of -1 then fails every caller's comparison with 0 or 2.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

class TemplatesTest : public QObject
{
    Q_OBJECT

private slots:
    void eachTemplateIsSet_data();
    void eachTemplateIsSet();
    void batchTool();
};

// Gives one row per installed template, named after it. Eight or more are required, so an empty or
// short list cannot pass with few or no rows; the eight names checked in batchTool match this
// count.
void TemplatesTest::eachTemplateIsSet_data()
{
    QTest::addColumn<QString>("path");
    const QList<ProjectTemplate> templates = ProjectTemplates();
    QVERIFY(templates.size() >= 8);
    for (const ProjectTemplate &found : templates)
        QTest::newRow(qPrintable(found.name)) << found.path;
}

// Opened as the batch tool opens it: no font stands in, every line fits with its margin, none shows nothing, and Fit
// and Balance leave it as it is.
void TemplatesTest::eachTemplateIsSet()
{
    QFETCH(QString, path);
    QStringList messages;
    // The first and third handlers collect every text they are given while the template opens. The
    // handler is reset right after open, so only messages from opening are counted.
    SetMessageHandler({[&messages](const QString &text) { messages.append(text); }, {},
        [&messages](const QString &text) { messages.append(text); }});
    LaurelRenderer renderer;
    renderer.open(path);
    SetMessageHandler({});
    QCOMPARE(messages, QStringList());
    Composition composition = renderer.composition({});
    composition.layout = Composition::Layout::Preview;
    for (int k = 0; k < composition.lineCount(); ++k) {
        QCOMPARE(LineOvershoot(composition, k, FitSideMargin), 0);
        QVERIFY(!LineDrawsNothing(composition, k));
        // A line may keep zero letter spacing only if it has at most four characters, as "2026"
        // has.
        QVERIFY(composition.lines.at(k).letterSpacing != 0 || composition.lines.at(k).text.size() <= 4);
    }
    Composition fitted = composition;
    // An empty list means that fitting changed no line.
    QCOMPARE(FitLines(fitted), QList<int>());
    const BalancedLayout balanced = BalanceBands(composition);
    QStringList heights;
    for (int height : balanced.heights)
        heights.append(QString::number(height));
    // Built from the balanced values, so a failure shows where balancing would have put the block.
    const QString wanted
        = QStringLiteral("top %1, heights %2").arg(balanced.topMargin).arg(heights.join(QLatin1Char(',')));
    QVERIFY2(balanced.topMargin == composition.topMargin, qPrintable(wanted));
    for (int k = 0; k < composition.lineCount(); ++k) {
        // The band at count - 2 is left out of the comparison; with 3 lines, only bands 0 and 2
        // are checked.
        if (k != composition.lineCount() - 2)
            QVERIFY2(balanced.heights.at(k) == composition.lines.at(k).bandHeight, qPrintable(wanted));
    }
}

// --list-templates names every template first on its line; --template renders one in place of a project, with no
// warning, and with a table's texts.
void TemplatesTest::batchTool()
{
    const RunResult list = render({QStringLiteral("--list-templates")});
    QCOMPARE(list.exitCode, 0);
    QStringList names;
    // A name is the first space-separated word of each non-empty output line.
    for (const QString &line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names.append(line.section(QLatin1Char(' '), 0, 0));
    for (const char *name : {"official-selection", "winner", "nominee", "honourable-mention", "jury-prize",
             "audience-award", "best-film", "semi-finalist"})
        QVERIFY2(names.contains(QLatin1String(name)), qPrintable(list.out));
    // A title is spelt as its sample spells it, hyphen and all.
    QVERIFY2(list.out.contains(QLatin1String("\nsemi-finalist  Semi-Finalist: ")), qPrintable(list.out));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("winner.png"));
    // The name is given as "Winner" while the list spells it "winner"; the expected exit code 0
    // shows that the tool accepts this spelling.
    const RunResult single = render({QStringLiteral("--template"), QStringLiteral("Winner"), QStringLiteral("-o"), out,
        QStringLiteral("--strict")});
    QCOMPARE(single.exitCode, 0);
    QVERIFY2(single.err.startsWith(QStringLiteral("1 written, 0 failed, 0 warnings")), qPrintable(single.err));
    // The written picture must hold some ink, not just exist.
    QVERIFY(!inkBox(QImage(out)).isEmpty());

    const QString table = dir.filePath(QStringLiteral("rows.csv"));
    QFile file(table);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The two table rows differ only in the festival; the {row} placeholder in the output name
    // gives each row its own file, and the second row's file is 2.png.
    file.write("Official Selection,Berlinale Shorts,2026\nOfficial Selection,Sundance,2026\n");
    file.close();
    const RunResult rows = render({QStringLiteral("--template"), QStringLiteral("official-selection"),
        QStringLiteral("--rows"), table, QStringLiteral("-o"), dir.filePath(QStringLiteral("{row}.png")),
        QStringLiteral("--fit"), QStringLiteral("--balance"), QStringLiteral("--strict")});
    QCOMPARE(rows.exitCode, 0);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("2.png"))));

    const RunResult unknown
        = render({QStringLiteral("--template"), QStringLiteral("no-such"), QStringLiteral("-o"), out});
    // An unknown template ends with exit code 2 and names the template on standard error.
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY2(unknown.err.contains(QStringLiteral("unknown template no-such")), qPrintable(unknown.err));
}

// Runs every slot, eachTemplateIsSet once for each row of its data function.
QTEST_MAIN(TemplatesTest)
#include "test_templates.moc"
