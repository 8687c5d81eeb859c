/*
 * Tests the corvanta-render command-line tool by running it as a child process with no display
 * (render), inside this process through RenderCommandLine and RenderRunner (renderHere), or with
 * its stderr on a pseudo-terminal (renderOnTerminal). Each of these returns a RunResult, and
 * render also splits a trailing summary line off stderr. Many tests compare the tool's files byte
 * for byte with what the main window's export dialog or print export writes for the same project,
 * or with renders of projects that hold the same settings. Batch tests write CSV tables into
 * temporary folders and check file names, messages in row order and exit codes: 0 for success, 1
 * for failure, 2 for bad usage. Tests that use the shared window rely on the cleanup slot, which
 * clears queued file answers and closes that window.
 */
#include "FileAnswers.h"
#include "MainWindowFixture.h"

#include "InkBox.h"
#include "PngDecode.h"

#include "composition/CompositionRenderer.h"
#include "composition/TextFit.h"
#include "composition/WreathLooks.h"
#include "controls/FileDialogs.h"
#include "dialogs/SaveImageUnit.h"
#include "export/PngWriter.h"
#include "export/PrintExport.h"
#include "model/CorvantaLib.h"
#include "render/LaurelRenderer.h"
#include "render/RenderCommandLine.h"
#include "render/RenderRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Outcome of one run. exitCode keeps -1 when render gave up on the process, so a test that expects
// 0, 1 or 2 then fails instead of reading empty texts as success.
struct RunResult
{
    int exitCode = -1;
    // Standard output decoded from the local 8-bit encoding. Only the --help and --list-looks
    // tests read it.
    QString out;
    QString err; // without the closing summary line
    QString summary; // "3 written, 0 failed, 0 warnings in 0.4 s", or empty when there is none
};

// Every run that renders ends with a summary line; it is kept apart from the messages before it.
void splitSummary(RunResult *result)
{
    // Matches the summary only as the very last line of stderr, either at its start or after a
    // newline, with one decimal of seconds and "warning" or "warnings". Example: "warning: x\n1
    // written, 0 failed, 1 warning in 0.4 s\n" gives summary "1 written, 0 failed, 1 warning in
    // 0.4 s" and leaves err as "warning: x\n".
    static const QRegularExpression form(
        QStringLiteral("(?:^|\n)(\\d+ written, \\d+ failed, \\d+ warnings? in \\d+\\.\\d s)\\r?\\n$"));
    const QRegularExpressionMatch match = form.match(result->err);
    // Usage errors, refused inputs and --quiet runs print no summary. Their err stays whole and
    // summary stays empty, which several tests check.
    if (!match.hasMatch())
        return;
    result->summary = match.captured(1);
    // Group 1 starts after the newline that ends the previous message. Truncating there keeps that
    // newline, so err still ends in '\n' just as each message line does.
    result->err.truncate(match.capturedStart(1));
}

QString dataFile(const char *name)
{
    // Joins the folder named by the RENDER_TEST_DATA macro and the given name with a slash.
    return QStringLiteral(RENDER_TEST_DATA "/") + QLatin1String(name);
}

// Runs the renderer as a script would, with no display and a platform that would need one: the renderer must choose
// the offscreen platform itself.
RunResult render(const QStringList &arguments, const QString &workDir = QString(),
    const QString &program = QStringLiteral(CORVANTA_RENDER_EXE))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both X and Wayland display variables are removed while xcb is still requested. A run that
    // gets anywhere has therefore left the requested platform behind.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // An LSAN_OPTIONS already set by the caller wins. Otherwise the child's leak checker is
    // pointed at the suppressions file named by the LSAN_SUPPRESSIONS macro.
    if (!environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" LSAN_SUPPRESSIONS));
    process.setProcessEnvironment(environment);
    // With an empty workDir the child inherits this process's working directory, so relative names
    // in arguments resolve there.
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    RunResult result;
    // A failed start, a run over 180 s or a crash returns the default RunResult: exit code -1,
    // empty output, no summary.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    // Both channels are read only after the process has ended.
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    splitSummary(&result);
    return result;
}

// Runs the renderer's command line in this process, as the program does but without starting one: the messages it
// would print, the exit status (2 for bad usage), no summary. Relative names are taken from workDir.
RunResult renderHere(const QStringList &arguments, const QString &workDir)
{
    RunResult result;
    const QString previousDir = QDir::currentPath();
    // The working directory belongs to the whole process. Relative project, table and output names
    // resolve against workDir only during this call, and the guard restores the old directory on
    // every return, the usage-error return included.
    QDir::setCurrent(workDir);
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previousDir); });
    RenderCommandLine commandLine;
    // A parse failure gives exit code 2 and the parser's message with a newline, and nothing is
    // run.
    if (!commandLine.parse(arguments)) {
        result.exitCode = 2;
        result.err = commandLine.errorString + QLatin1Char('\n');
        return result;
    }
    // Warnings reach err with the same "warning: " prefix the program prints. The second of the
    // three handlers is left empty.
    const auto warn = [&result](const QString &message) { result.err += QStringLiteral("warning: %1\n").arg(message); };
    const MessageHandler previous = SetMessageHandler({warn, {}, warn});
    // Restoring the previous handler on exit stops later code in this process from appending to a
    // RunResult that is already gone.
    const auto restoreHandler = qScopeGuard([&] { SetMessageHandler(previous); });
    RenderRunner runner(commandLine);
    runner.reportFailure = [&result](const QString &message) { result.err += message + QLatin1Char('\n'); };
    // No summary line is produced here, so tests that use renderHere compare err with the whole
    // expected text.
    result.exitCode = runner.run();
    return result;
}

// Runs the renderer with stderr on a pseudo-terminal, as in a terminal window, and returns what it showed there;
// the exit code is -2 where no pseudo-terminal can be had.
QByteArray renderOnTerminal(const QStringList &arguments, const QString &workDir, int *exitCode)
{
    *exitCode = -2; // no pseudo-terminal
    // Opening, granting and unlocking the master are needed before the slave's name can be used.
    // Any failure returns with *exitCode still -2, and the caller skips the test.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return {};
    *exitCode = -1;
    // From this point on, every return closes the master descriptor.
    const auto closeMaster = qScopeGuard([&] { ::close(master); });
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" LSAN_SUPPRESSIONS));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    // The child opens the slave by its name as stderr, so its error output is a terminal. Its
    // standard output stays a pipe to this process and is not read.
    process.setStandardErrorFile(QString::fromLocal8Bit(ptsname(master)));
    process.start(QStringLiteral(CORVANTA_RENDER_EXE), arguments);
    // The terminal is read while the renderer runs, so that it never waits on a full one.
    QByteArray shown;
    // drain reads until read returns 0 or -1. With the descriptor non-blocking, -1 also means
    // nothing is waiting yet, so the loop ends instead of blocking.
    const auto drain = [&] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                return;
            shown.append(buffer, qsizetype(got));
        }
    };
    // Non-blocking mode is set before the first drain, so no read below can stall the polling
    // loop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Polling every 50 ms keeps emptying the terminal while the child writes. The drain after the
    // loop collects whatever was written last.
    while (!process.waitForFinished(50))
        drain();
    drain();
    // A crash leaves *exitCode at -1, which tells it apart from the -2 of a missing
    // pseudo-terminal.
    if (process.exitStatus() == QProcess::NormalExit)
        *exitCode = process.exitCode();
    return shown;
}

// A missing or unreadable file gives an empty array. Two missing files would then compare equal,
// which is why tests also check for non-empty contents.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure QVERIFY and QCOMPARE return from this helper only, so the calling test goes on after
// a failed write.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

// Acts on the export dialog once the Export command has opened it.
void onExportDialog(const std::function<void(TSaveImageForm *)> &act)
{
    AnswerNextModal<TSaveImageForm>(act);
}

// A PDF's bytes with its creation date blanked, so that two writes of one page compare equal.
QByteArray withoutDate(QByteArray pdf)
{
    // Removes the whole "/CreationDate (D:…)" entry, including digits, Z, +, ' and -. The Latin-1
    // round trip maps each byte to one character and back, so binary streams in the PDF come
    // through the replace unchanged.
    static const QRegularExpression date(QStringLiteral("/CreationDate \\(D:[0-9Z+'-]*\\)"));
    return QString::fromLatin1(pdf).replace(date, QString()).toLatin1();
}

// Lists files only, hidden ones too, as '/'-separated paths relative to folder. The list is
// sorted, so comparisons do not depend on directory order, and an empty or missing folder gives an
// empty list.
QStringList filesUnder(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

} // namespace

// QtTest runs these slots in declared order and feeds each _data slot's rows to its namesake.
// m_fixture is the main window used by the tests that compare with the window's own exports.
class TestRenderCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void matchesExportDialog_data();
    void matchesExportDialog();
    void printFormatsMatchTheExport_data();
    void printFormatsMatchTheExport();
    void printBatchWritesOneFilePerRow();
    void clipsPerRow();
    void batchWritesOneFilePerRow();
    void headerRowIsSkipped();
    void jobsChangeNothingButTheTime();
    void tableLineEnds_data();
    void tableLineEnds();
    void unboundedTablesEndWithAnError_data();
    void unboundedTablesEndWithAnError();
    void separatorsAndExtraColumns();
    void tableCheckedBeforeRendering();
    void unknownWreathStyleWarns();
    void textColorAndClearedCells();
    void unsafeCellsStayInFolder();
    void refusedInputs_data();
    void refusedInputs();
    void badUsage_data();
    void badUsage();
    void helpListsEveryOption();
    void lookOptionsActLikeTheProject_data();
    void lookOptionsActLikeTheProject();
    void listLooks();
    void missingFolderIsReportedOnce();
    void progressOnATerminal();
    void missingMasterFontWarnsAndRenders();
    void settingsFileUntouched();
    void clipWithoutTheVideoModule();
    void fileSizeLimitIsAnError();
    void linesWiderThanTheLaurel();
    void fitShrinksEveryLine();
    void nothingShownIsAWarning();
    void drawnSizesKeepTheProportion();
    void fullDiskKeepsTheOldPicture_data();
    void fullDiskKeepsTheOldPicture();

private:
    MainWindowFixture m_fixture;
};

// Runs after every test function and data row. Queued file answers are cleared so that one left
// unused by a failed test cannot answer a later file chooser, and the window is closed only if the
// test opened one.
void TestRenderCli::cleanup()
{
    FileAnswers::ClearAnswers();
    if (m_fixture.form)
        m_fixture.close();
}

void TestRenderCli::matchesExportDialog_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("imageType");
    QTest::addColumn<bool>("aspectLock");
    QTest::addColumn<QString>("width"); // typed into the field; empty: left alone
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("bmpIndex");
    QTest::addColumn<bool>("transparent");

    // Each row pairs renderer options with the dialog state expected to write the same file. Rows
    // that are not about quality or BMP depth keep quality 100 and format index 3.
    QTest::newRow("JPEG, width 1200 locked, quality 85")
        << QStringList {"--width", "1200", "--quality", "85"} << "jpg" << 0 << true << "1200"
        << "" << 85 << 3 << false;
    // The upper-case, four-letter extension "JPEG" must still choose JPEG in both the dialog path
    // and the renderer.
    QTest::newRow("JPEG at the capture's size") << QStringList {} << "JPEG" << 0 << true << ""
                                                << "" << 100 << 3 << false;
    // The BMP rows pair --bmp-depth 8 with index 2 and --bmp-depth 1 with index 0 of the dialog's
    // bitmap format list.
    QTest::newRow("BMP 8 bits, height 300 locked")
        << QStringList {"--height", "300", "--bmp-depth", "8"} << "bmp" << 1 << true << ""
        << "300" << 100 << 2 << false;
    QTest::newRow("BMP 1 bit") << QStringList {"--bmp-depth", "1"} << "bmp" << 1 << true << ""
                               << "" << 100 << 0 << false;
    // The lock sets the width field, which holds at most 9999: the widest picture there is, without a message.
    QTest::newRow("JPEG, height 5538 locked, width capped")
        << QStringList {"--height", "5538", "--quality", "10"} << "jpg" << 0 << true << ""
        << "5538" << 10 << 3 << false;
    // With the lock off, both fields are typed, so the picture takes 640 x 300 whatever the
    // capture's proportion.
    QTest::newRow("GIF transparent, 640 x 300 unlocked")
        << QStringList {"--size", "640x300", "--transparent"} << "gif" << 2 << false << "640"
        << "300" << 100 << 3 << true;
}

// The dialog is used as a user would: through the Export command of a window that opened the project, typing into
// its fields and answering its file chooser.
void TestRenderCli::matchesExportDialog()
{
    QFETCH(QStringList, options);
    QFETCH(QString, suffix);
    QFETCH(int, imageType);
    QFETCH(bool, aspectLock);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, quality);
    QFETCH(int, bmpIndex);
    QFETCH(bool, transparent);

    QTemporaryDir dir;
    const QString project = dataFile("award.cva");
    const QString fromDialog = dir.filePath(QStringLiteral("dialog.") + suffix);
    const QString fromRenderer = dir.filePath(QStringLiteral("renderer.") + suffix);

    // The window opens the same project file the renderer reads, so both start from one
    // composition.
    m_fixture.open();
    m_fixture.form->OpenDocument(project);
    bool answered = false;
    QSize chosen;
    // Order matters: the aspect lock is set before typing, so typing one size field can change the
    // other. chosen is read only after both fields, so it holds the size the dialog settled on.
    onExportDialog([&](TSaveImageForm *dialog) {
        dialog->ImageTypeComboBox->SetItemIndex(imageType);
        dialog->UpdateOptionPanels();
        dialog->AspectRatioCheckBox->SetChecked(aspectLock);
        // An empty text leaves that field at the capture's size. A typed field first takes focus,
        // as it would under a user's click.
        for (auto [field, text] :
            {std::pair {dialog->WidthSpinEdit, width}, std::pair {dialog->HeightSpinEdit, height}}) {
            if (text.isEmpty())
                continue;
            field->setFocus();
            MainWindowFixture::typeInto(field, text);
        }
        dialog->JpegQualitySpinEdit->SetValue(quality);
        dialog->BitmapFormatComboBox->SetItemIndex(bmpIndex);
        dialog->TransparentCheckBox->SetChecked(transparent);
        chosen = QSize(dialog->WidthSpinEdit->Value(), dialog->HeightSpinEdit->Value());
        // The file chooser opened by the Save click is answered with this queued path.
        FileAnswers::SetNextAnswer(fromDialog);
        dialog->SaveButton->click();
        answered = true;
    });
    // The callback runs while the modal dialog is open. answered shows it really ran before this
    // call returned.
    m_fixture.form->ExportActionExecute();
    QVERIFY(answered);
    QVERIFY(QFile::exists(fromDialog));

    const RunResult run = render(QStringList {project, QStringLiteral("-o"), fromRenderer} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // The check uses chosen rather than the typed values, so capped and locked sizes are compared
    // as the dialog produced them.
    QCOMPARE(QImageReader(fromRenderer).size(), chosen);
    // Equal bytes mean the same pixels and the same encoder settings, not only the same size.
    QCOMPARE(contents(fromRenderer), contents(fromDialog));
}

void TestRenderCli::printFormatsMatchTheExport_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("background");
    QTest::addColumn<QColor>("wreathColor");
    QTest::addColumn<int>("quality");

    const int mm = int(TSizeUnit::Millimetres), px = int(TSizeUnit::Pixels);
    // The --dpi value is given as a separate argument here and as "--dpi=150" in the PDF row, so
    // both forms are covered.
    QTest::newRow("PNG, 150 x 83 mm at 300 dpi, gold wreath, transparent")
        << QStringList {"--size", "150x83mm", "--dpi", "300", "--wreath-color", "#D4AF37"} << "png"
        << int(FileFormat::Png) << QSizeF(150, 83) << mm << 300 << int(TPrintBackground::Transparent)
        << QColor(0xD4, 0xAF, 0x37) << 100;
    QTest::newRow("SVG, 5 x 2.77 in, white")
        << QStringList {"--size", "5x2.77in", "--background", "WHITE"} << "svg" << int(FileFormat::Svg)
        << QSizeF(5, 2.77) << int(TSizeUnit::Inches) << 300 << int(TPrintBackground::White) << QColor() << 100;
    QTest::newRow("PDF, 120 x 66.5 mm at 150 dpi, navy wreath")
        << QStringList {"--size", "120x66.5mm", "--dpi=150", "--wreath-color", "navy"} << "pdf" << int(FileFormat::Pdf)
        << QSizeF(120, 66.5) << mm << 150 << int(TPrintBackground::Transparent) << QColor(0, 0, 0x80) << 100;
    // With the lock, --width 1600 gives height 886 from the project's 800 x 443 proportion: 1600 ×
    // 443 / 800 = 885.9, which rounds to 886.
    QTest::newRow("sharp JPEG, width 1600 locked, black, quality 90")
        << QStringList {"--sharp", "--width", "1600", "--background", "black", "--quality", "90"} << "jpg"
        << int(FileFormat::Jpeg) << QSizeF(1600, 886) << px << 300 << int(TPrintBackground::Black) << QColor() << 90;
    // No --background is given, so this row checks the default for sharp JPEG against
    // TPrintBackground::Picture.
    QTest::newRow("sharp JPEG on the picture's paper by default")
        << QStringList {"--sharp", "--size", "640x480"} << "jpeg" << int(FileFormat::Jpeg) << QSizeF(640, 480) << px
        << 300 << int(TPrintBackground::Picture) << QColor() << 100;
}

// The batch tool writes what the print export writes for the window's composition with the same choices.
void TestRenderCli::printFormatsMatchTheExport()
{
    QFETCH(QStringList, options);
    QFETCH(QString, suffix);
    QFETCH(int, format);
    QFETCH(QSizeF, size);
    QFETCH(int, unit);
    QFETCH(int, dpi);
    QFETCH(int, background);
    QFETCH(QColor, wreathColor);
    QFETCH(int, quality);

    QTemporaryDir dir;
    const QString project = dataFile("award.cva");
    const QString fromExport = dir.filePath(QStringLiteral("export.") + suffix);
    const QString fromRenderer = dir.filePath(QStringLiteral("renderer.") + suffix);
    m_fixture.open();
    m_fixture.form->OpenDocument(project);
    // Builds the same choices the command-line options express, field by field, for the window's
    // print export.
    TPrintExportOptions chosen;
    chosen.format = FileFormat(format);
    chosen.size = TPrintSize {size.width(), size.height(), TSizeUnit(unit), dpi};
    chosen.background = TPrintBackground(background);
    chosen.wreathColor = wreathColor;
    chosen.jpegQuality = quality;
    // The window exports its ShownComposition. The renderer must reach the same bytes from the
    // project file alone.
    const Result<> written = ExportForPrint(m_fixture.form->ShownComposition(), chosen, fromExport);
    QVERIFY2(written.ok(), qPrintable(written.message()));

    const RunResult run = render(QStringList {project, QStringLiteral("-o"), fromRenderer} + options);
    QCOMPARE(run.exitCode, 0);
    // At these physical sizes the classic wreath's veins, cut out of its ink, are about 0.05 mm: that warning alone.
    static const QRegularExpression thinVeins(
        QStringLiteral("^warning: The thinnest line or gap is about 0\\.0\\d mm, a gap in the wreath, [^\n]*\n"));
    // Without the multiline option, ^ matches only at the start of err, so at most one leading
    // thin-line warning is removed. Any other message leaves err non-empty and fails.
    QCOMPARE(QString(run.err).remove(thinVeins), QString());
    QByteArray expected = contents(fromExport);
    QByteArray actual = contents(fromRenderer);
    // The %PDF- check comes before the dates are stripped, so an empty or non-PDF file cannot pass
    // through the stripping unnoticed.
    if (chosen.format == FileFormat::Pdf) {
        QVERIFY(actual.startsWith("%PDF-"));
        expected = withoutDate(expected);
        actual = withoutDate(actual);
    }
    // Without this check, two empty results (contents gives empty on failure) would compare equal.
    QVERIFY(!actual.isEmpty());
    QCOMPARE(actual, expected);
}

// With --rows every row is drawn afresh with its own texts, on several threads; a failing row leaves no file.
void TestRenderCli::printBatchWritesOneFilePerRow()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString table = dir.filePath(QStringLiteral("rows.csv"));
    // Row 2's first cell is too wide. With --strict it fails and writes nothing, while rows 1 and
    // 3 become out/1-Gold.png and out/3-Bronze.png.
    writeFile(
        table, "Gold,Film Days\nSilver and a text far too wide for any laurel to hold,Film Days\nBronze,Film Days\n");
    const QStringList options {"--size", "315x175", "--dpi", "200", "--background", "transparent", "--wreath-color",
        "White", "--jobs", "2", "--strict"};
    // The output pattern is relative, so it resolves against dir, the child's working directory.
    const RunResult run
        = render(QStringList {dataFile("award.cva"), "--rows", table, "-o", "out/{row}-{1}.png"} + options, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("row 2: line 1 is wider than the laurel")), qPrintable(run.err));
    // After trimming, err has no newline left: exactly one message, the row 2 failure.
    QCOMPARE(run.err.trimmed().count(QLatin1Char('\n')), 0);
    QCOMPARE(filesUnder(dir.filePath(QStringLiteral("out"))), (QStringList {"1-Gold.png", "3-Bronze.png"}));

    const QByteArray gold = contents(dir.filePath(QStringLiteral("out/1-Gold.png")));
    // Decodes the PNG by hand to check its header: 315 x 175 pixels, four channels, and a
    // horizontal density equal to PixelsPerMetre(200) for --dpi 200.
    const DecodedPng png = DecodePng(gold);
    QCOMPARE(png.error, std::string());
    QCOMPARE(QSize(png.width, png.height), QSize(315, 175));
    QCOMPARE(png.channels, 4);
    QCOMPARE(png.physX, PixelsPerMetre(200));
    // A row alone gives the same file: the threads change nothing.
    const QString single = dir.filePath(QStringLiteral("single.csv"));
    writeFile(single, "Gold,Film Days\n");
    QVERIFY(QFile::exists(single));
    // The same options, --jobs 2 included, applied to a one-row table must give byte-equal output
    // for Gold.
    QCOMPARE(
        render(QStringList {dataFile("award.cva"), "--rows", single, "-o", "{row}.png"} + options, dir.path()).exitCode,
        0);
    QCOMPARE(contents(dir.filePath(QStringLiteral("1.png"))), gold);
    // Bronze must differ from Gold, which shows that each row's own text reaches its picture.
    QVERIFY(contents(dir.filePath(QStringLiteral("out/3-Bronze.png"))) != gold);
}

void TestRenderCli::clipsPerRow()
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("rows.csv"));
    writeFile(table, "Gold\nSilver\n");
    // 0.4 s at 5 fps is 2 frames per row, so {frame:2} yields 01 and 02 for each row.
    const QStringList clip {"--animate", "grow", "--duration", "0.4", "--fps", "5", "--size", "64x36"};
    // --mkdir creates out, which does not exist in the new temporary folder.
    RunResult run = render(
        QStringList {dataFile("award.cva"), "--rows", table, "-o", "out/{row}-{1}-{frame:2}.png", "--mkdir"} + clip,
        dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(filesUnder(dir.filePath(QStringLiteral("out"))),
        (QStringList {"1-Gold-01.png", "1-Gold-02.png", "2-Silver-01.png", "2-Silver-02.png"}));
    // The last frame is the row's still.
    writeFile(dir.filePath(QStringLiteral("one.csv")), "Gold\n");
    // Gold rendered as a still at the same 64 x 36 size is the reference for the clip's last
    // frame.
    run = render(
        QStringList {dataFile("award.cva"), "--rows", "one.csv", "-o", "{1}.png", "--size", "64x36"}, dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(contents(dir.filePath(QStringLiteral("out/1-Gold-02.png"))), contents(dir.filePath("Gold.png")));
    // A clip written straight to an .mp4 file with --finish gold must exit 0 and leave a non-empty
    // file.
    run = render(QStringList {dataFile("award.cva"), "-o", "clip.mp4", "--finish", "gold"} + clip, dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("clip.mp4"))).size() > 0);
}

void TestRenderCli::batchWritesOneFilePerRow()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString single = dir.filePath(QStringLiteral("single.bmp"));
    // The project rendered without a table is the reference for a row whose cells are all empty.
    QCOMPARE(render({dataFile("award.cva"), QStringLiteral("-o"), single}).exitCode, 0);

    // Row 1 changes lines 1 and 2; row 2 changes nothing, so it must show the project's own texts again.
    const QString table = dir.filePath(QStringLiteral("rows.csv"));
    // The table has a quoted cell with a comma and doubled quotes, a quoted cell with CR LF
    // inside, a row of empty cells, and a quoted cell with LF inside that is followed by an empty
    // cell.
    writeFile(table, "\xEF\xBB\xBF\"Smith, \"\"Jo\"\"\",\"Gold\r\nmedal\"\r\n,,\r\n\"two\nlines\",,2025\r\n");
    const RunResult run = render({dataFile("award.cva"), QStringLiteral("--rows"), table, QStringLiteral("-o"),
                                     QStringLiteral("out/{row}-{1}-{2}.bmp")},
        dir.path());
    QCOMPARE(run.exitCode, 0);
    // Not a terminal: no progress line. The cells that keep the project's text are named, column by column.
    QCOMPARE(run.err,
        QStringLiteral("warning: column 1 is empty in row 2: line 1 keeps the project's text \"Best Picture\" "
                       "(--empty-cells clear leaves it empty)\n"
                       "warning: column 2 is empty in rows 2 and 3: line 2 keeps the project's text \"Corvanta Film "
                       "Days\" (--empty-cells clear leaves it empty)\n"
                       "warning: column 3 is empty in rows 1 and 2: line 3 keeps the project's text \"2024\" "
                       "(--empty-cells clear leaves it empty)\n"));
    // Three warnings, one per column named above, and all three rows written.
    QVERIFY2(run.summary.startsWith(QStringLiteral("3 written, 0 failed, 3 warnings in ")), qPrintable(run.summary));
    // In file names, quotes, line breaks and empty cells each become '_'. The CR LF inside
    // "Gold\r\nmedal" gives two underscores: Gold__medal.
    QCOMPARE(filesUnder(dir.filePath(QStringLiteral("out"))),
        (QStringList {"1-Smith, _Jo_-Gold__medal.bmp", "2-_-_.bmp", "3-two_lines-_.bmp"}));

    const QByteArray first = contents(dir.filePath(QStringLiteral("out/1-Smith, _Jo_-Gold__medal.bmp")));
    const QByteArray restored = contents(dir.filePath(QStringLiteral("out/2-_-_.bmp")));
    const QByteArray third = contents(dir.filePath(QStringLiteral("out/3-two_lines-_.bmp")));
    // Row 2 keeps every project text, so its picture must equal the project rendered without a
    // table.
    QCOMPARE(restored, contents(single));
    QVERIFY(first != restored);
    QVERIFY(third != restored && third != first);
}

void TestRenderCli::headerRowIsSkipped()
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("rows.csv"));
    writeFile(table, "Title,Festival\nGold,\nSilver,\n");
    // With --header, row numbers count data lines only: Gold, on the file's second line, is row 1.
    const RunResult run = render({dataFile("award.cva"), QStringLiteral("--header"), QStringLiteral("--rows"), table,
        QStringLiteral("-o"), dir.filePath(QStringLiteral("{row}-{1}.gif"))});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(filesUnder(dir.path()), (QStringList {"1-Gold.gif", "2-Silver.gif", "rows.csv"}));
}

// Rows rendered side by side give the files and the messages, in row order, of rows rendered one by one: failing
// rows, rows that would overwrite an earlier row's picture and rows after a failure among them.
void TestRenderCli::jobsChangeNothingButTheTime()
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("rows.csv"));
    QByteArray rows;
    // Rows divisible by 5 (5 and 10) fail. Rows 4, 8 and 12 write same.jpg: row 4 writes it, and
    // rows 8 and 12 are refused. That gives 4 failures and 14 − 4 = 10 files written.
    for (int i = 1; i <= 14; ++i) {
        if (i % 5 == 0)
            rows += "a text far too wide for any laurel to hold,x,y\n"; // fails
        else if (i % 4 == 0)
            rows += "same,x,y\n"; // written once, then refused
        else
            rows += "Winner " + QByteArray::number(i) + ",Gold " + QByteArray::number(i * 7) + ",2026\n";
    }
    writeFile(table, rows);

    // Each run writes into its own folder, 0 or 1. Their messages then differ only by that prefix,
    // which is swapped before comparing.
    RunResult runs[2];
    const char *jobs[2] = {"1", "4"};
    for (int k = 0; k < 2; ++k) {
        QVERIFY(QDir(dir.path()).mkdir(QString::number(k)));
        runs[k] = render(
            {dataFile("award.cva"), QStringLiteral("--rows"), table, QStringLiteral("--jobs"), QLatin1String(jobs[k]),
                QStringLiteral("-o"), QStringLiteral("%1/{1}.jpg").arg(k), QStringLiteral("--strict")},
            dir.path());
    }
    QCOMPARE(runs[0].exitCode, 1);
    QCOMPARE(runs[1].exitCode, 1);
    // With --jobs 1 the summary must read 10 written and 4 failed, the counts worked out from the
    // table.
    QVERIFY2(runs[0].summary.startsWith(QStringLiteral("10 written, 4 failed, 0 warnings in ")),
        qPrintable(runs[0].summary));
    QCOMPARE(
        runs[1].summary.section(QStringLiteral(" in "), 0, 0), runs[0].summary.section(QStringLiteral(" in "), 0, 0));
    QCOMPARE(runs[1].err.replace(QStringLiteral("1/"), QStringLiteral("0/")), runs[0].err);
    // One line per failed row: four newlines in all.
    QCOMPARE(runs[0].err.count(QLatin1Char('\n')), 4);
    QVERIFY2(runs[0].err.startsWith(QStringLiteral("row 5: line 1 is wider than the laurel")), qPrintable(runs[0].err));
    QVERIFY2(runs[0].err.contains(QStringLiteral("row 8: not written: 0/same.jpg already holds row 4")),
        qPrintable(runs[0].err));
    const QStringList written = filesUnder(dir.filePath(QStringLiteral("0")));
    QCOMPARE(written.size(), 10);
    QCOMPARE(filesUnder(dir.filePath(QStringLiteral("1"))), written);
    for (const QString &name : written)
        QVERIFY2(
            contents(dir.filePath(QStringLiteral("0/") + name)) == contents(dir.filePath(QStringLiteral("1/") + name)),
            qPrintable(name));
}

void TestRenderCli::tableLineEnds_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::newRow("LF") << QByteArray("Award,Year\nGold,2025\n\"Silver\nmedal\",2026\n");
    QTest::newRow("CR LF") << QByteArray("Award,Year\r\nGold,2025\r\n\"Silver\nmedal\",2026\r\n");
    // With CR alone ending each row, the LF inside the quoted cell stays part of the cell and
    // shows up as Silver_medal.
    QTest::newRow("CR alone") << QByteArray("Award,Year\rGold,2025\r\"Silver\nmedal\",2026\r");
}

// However its lines end, a table gives the same rows: a header and two pictures.
void TestRenderCli::tableLineEnds()
{
    QFETCH(QByteArray, table);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("rows.csv")), table);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const RunResult run
        = render({dataFile("award.cva"), QStringLiteral("--rows"), QStringLiteral("rows.csv"),
                     QStringLiteral("--header"), QStringLiteral("-o"), QStringLiteral("out/{row}-{1}.gif")},
            dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(filesUnder(dir.filePath(QStringLiteral("out"))), (QStringList {"1-Gold.gif", "2-Silver_medal.gif"}));
}

void TestRenderCli::unboundedTablesEndWithAnError_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("endless device") << QStringLiteral("/dev/zero")
                                    << QStringLiteral("error: /dev/zero: line 1: a row longer than");
    QTest::newRow("second row too long") << QStringLiteral("long.csv")
                                         << QStringLiteral("error: long.csv: line 2: a row longer than");
}

// A table is read a row at a time, and a row has a size limit: an endless input ends with a clear error, not with
// memory running out. A malformed file is refused before anything is written.
void TestRenderCli::unboundedTablesEndWithAnError()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    // Runs on systems without /dev/zero skip that row.
    if (table.startsWith(QLatin1Char('/')) && !QFile::exists(table))
        QSKIP("no such device here");
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("long.csv")), "short\n" + QByteArray(3 << 20, 'x') + "\n");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const RunResult run = render(
        {dataFile("award.cva"), QStringLiteral("--rows"), table, QStringLiteral("-o"), QStringLiteral("out/{row}.jpg")},
        dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    // Exactly one error line, and out stays empty: even the short first row is not rendered,
    // because the whole table is read first.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY(filesUnder(dir.filePath(QStringLiteral("out"))).isEmpty());
}

// A semicolon table, as European spreadsheets write it, gives the laurels its comma twin gives; a column past the
// project's lines serves the names ({4}) and fails nothing.
void TestRenderCli::separatorsAndExtraColumns()
{
    QTemporaryDir dir;
    // The semicolon table quotes its cell with ';' inside, while the comma table leaves that cell
    // unquoted. No --separator is given, so the separator is taken from the table itself.
    writeFile(dir.filePath(QStringLiteral("semicolon.csv")),
        "WINNER;Best Director;2026;director\r\nGOLD;\"Best Picture; Drama\";2026;picture\r\n");
    writeFile(dir.filePath(QStringLiteral("comma.csv")),
        "WINNER,Best Director,2026,director\nGOLD,Best Picture; Drama,2026,picture\n");
    // Both tables run in this process and must finish with no message at all.
    for (const char *table : {"semicolon", "comma"}) {
        const RunResult run
            = renderHere({dataFile("award.cva"), "--rows", QLatin1String(table) + QStringLiteral(".csv"), "-o",
                             QLatin1String(table) + QStringLiteral("-{row:2}-{4}.bmp")},
                dir.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
    }
    // {row:2} and the fourth column name the files, so each semicolon picture has a comma twin to
    // compare with.
    for (const char *name : {"-01-director.bmp", "-02-picture.bmp"}) {
        const QByteArray semicolon = contents(dir.filePath(QStringLiteral("semicolon") + QLatin1String(name)));
        QVERIFY(!semicolon.isEmpty());
        QCOMPARE(semicolon, contents(dir.filePath(QStringLiteral("comma") + QLatin1String(name))));
    }
}

// The whole table is read before the first picture: every bad row is named with its number, and nothing is written;
// a table in another encoding is read with --encoding (its refusal is checked with the reader).
void TestRenderCli::tableCheckedBeforeRendering()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("bad.csv")),
        "Award,Festival\nGold,Film Days\n\"x\"y,Film Days\nSilver,Film Days\nBronze,Film Days,2026\n");
    RunResult run = render({dataFile("award.cva"), "--rows", "bad.csv", "--header", "-o", "{row}.png"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
        QStringLiteral("error: bad.csv: line 3: unexpected text after a closing quote (row 2)\n"
                       "error: row 4: text in column 3, but the header names 2 columns (a separator inside a cell? "
                       "quote that cell)\n"
                       "error: 2 bad rows in bad.csv; nothing was rendered\n"));
    QCOMPARE(run.summary, QString());
    // Only the table remains: the two good rows before and between the bad ones were not rendered
    // either.
    QCOMPARE(filesUnder(dir.path()), QStringList {"bad.csv"});

    // The expected names below show --safe-names at work: row 2's accented letter comes out as a
    // plain 'e', and row 3's quote marks and apostrophe are dropped.
    writeFile(dir.filePath(QStringLiteral("cp1252.csv")),
        "Gold,Film Days,2026\nM\xE9rite du Jury,Film Days,2026\n\x93"
        "Best\x94 Director's Cut,Film Days,2026\n");
    run = renderHere(
        {dataFile("award.cva"), "--rows", "cp1252.csv", "-o", "{row}-{1}.gif", "--encoding", "cp1252", "--safe-names"},
        dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(filesUnder(dir.path()),
        (QStringList {"1-Gold.gif", "2-Merite_du_Jury.gif", "3-Best_Directors_Cut.gif", "bad.csv", "cp1252.csv"}));
}

void TestRenderCli::unsafeCellsStayInFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("work/out")));
    const QString work = dir.filePath(QStringLiteral("work"));
    const QString table = dir.filePath(QStringLiteral("rows.csv"));
    // Seven cells with path tricks. For example, "../x" becomes _x.gif, "/etc/passwd" becomes
    // _etc_passwd.gif, ".hidden" becomes hidden.gif, and the control characters and tab become
    // underscores.
    writeFile(table, "../x\na/b\n.hidden\n\"\x01tab\there\x7f\"\n..\\y\n\"..\"\n/etc/passwd\n");
    const RunResult run = render(
        {dataFile("award.cva"), QStringLiteral("--rows"), table, QStringLiteral("-o"), QStringLiteral("out/{1}.gif")},
        work);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(filesUnder(work),
        (QStringList {"out/_.gif", "out/_etc_passwd.gif", "out/_tab_here_.gif", "out/_x.gif", "out/_y.gif",
            "out/a_b.gif", "out/hidden.gif"}));
    // Counting over the parent folder shows nothing landed outside work/out.
    QCOMPARE(filesUnder(dir.path()).size(), 8); // the seven pictures and the table
}

void TestRenderCli::refusedInputs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // In each row "OUT" stands for the test's temporary folder, and "OUT.fifo" for a FIFO made
    // beside that folder.
    const QString out = QStringLiteral("OUT/x.jpg");
    QTest::newRow("missing project") << QStringList {dataFile("nothing.cva"), "-o", out} << "error: cannot open";
    QTest::newRow("eleven lines") << QStringList {dataFile("eleven-lines.cva"), "-o", out} << "has 11 lines";
    // The table is missing while the project exists, so this error comes from reading the table.
    QTest::newRow("missing table") << QStringList {dataFile("award.cva"), "--rows", dataFile("nothing.csv"), "-o",
        "OUT/{row}.jpg"} << "error: cannot read";
    QTest::newRow("PDF into a folder that does not exist")
        << QStringList {dataFile("award.cva"), "-o", "OUT/missing/x.pdf", "--size", "120x66.4mm"}
        << "error: the folder OUT/missing does not exist (create it, or add --mkdir)";
    QTest::newRow("folder that does not exist") << QStringList {dataFile("award.cva"), "-o", "OUT/missing/x.jpg"}
                                                << "error: the folder OUT/missing does not exist";
    QTest::newRow("folder is a file") << QStringList {dataFile("award.cva"), "-o", "OUT.fifo/x.jpg", "--mkdir"}
                                      << "OUT.fifo is not a folder";
    // Not regular files: nothing is rendered from them, and nothing waits on them.
    QTest::newRow("project is a pipe") << QStringList {"/dev/stdin", "-o", out}
                                       << "error: cannot open /dev/stdin: it is not a regular file";
    QTest::newRow("project is a device") << QStringList {"/dev/zero", "-o", out}
                                         << "error: cannot open /dev/zero: it is not a regular file";
    QTest::newRow("project is a folder") << QStringList {"OUT", "-o", out} << "it is a folder";
    QTest::newRow("project is a FIFO") << QStringList {"OUT.fifo", "-o", out} << "it is not a regular file";
}

void TestRenderCli::refusedInputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // replaceInStrings swaps every occurrence, so "OUT.fifo" becomes the folder path plus ".fifo".
    arguments.replaceInStrings(QStringLiteral("OUT"), dir.path());
    const QString fifo = dir.path() + QStringLiteral(".fifo");
    // The FIFO is made only for the rows that name it. The guard removes it either way, and
    // removing a FIFO that was never made just fails.
    if (arguments.contains(fifo) || arguments.contains(fifo + QStringLiteral("/x.jpg")))
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto removeFifo = qScopeGuard([&] { QFile::remove(fifo); });
    const RunResult run = render(arguments);
    QCOMPARE(run.exitCode, 1);
    message.replace(QStringLiteral("OUT"), dir.path());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.summary, QString()); // nothing was rendered
    // Each refusal is one line with no summary, and no file is left in the folder.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY(filesUnder(dir.path()).isEmpty());
}

void TestRenderCli::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList {};
    QTest::newRow("unknown option") << QStringList {"p.cva", "-o", "x.jpg", "--fast"};
    QTest::newRow("missing argument") << QStringList {"p.cva", "-o", "x.jpg", "--width"};
    QTest::newRow("bad size") << QStringList {"p.cva", "-o", "x.jpg", "--size", "800x0"};
    QTest::newRow("bad quality") << QStringList {"p.cva", "-o", "x.jpg", "--quality", "0"};
    QTest::newRow("bad depth") << QStringList {"p.cva", "-o", "x.bmp", "--bmp-depth", "2"};
    QTest::newRow("unknown extension") << QStringList {"p.cva", "-o", "x.tif"};
    QTest::newRow("placeholder without rows") << QStringList {"p.cva", "-o", "{1}.jpg"};
    QTest::newRow("no jobs") << QStringList {"p.cva", "--rows", "t.csv", "-o", "{1}.jpg", "--jobs", "0"};
    QTest::newRow("size of 0 mm") << QStringList {"p.cva", "-o", "x.png", "--size", "0x66.4mm"};
    // 120 x 66.4 in at 300 dpi would be 36,000 x 19,920 pixels, which must be refused as bad
    // usage.
    QTest::newRow("size above the limit at the dpi")
        << QStringList {"p.cva", "-o", "x.pdf", "--size", "120x66.4in", "--dpi", "300"};
    QTest::newRow("dpi out of range") << QStringList {"p.cva", "-o", "x.svg", "--dpi", "1201"};
    QTest::newRow("unknown wreath colour") << QStringList {"p.cva", "-o", "x.png", "--wreath-color", "Goldish"};
    QTest::newRow("transparent JPEG") << QStringList {"p.cva", "-o", "x.jpg", "--sharp", "--background", "transparent"};
    QTest::newRow("jobs not a number") << QStringList {"p.cva", "--rows", "t.csv", "-o", "{1}.jpg", "--jobs", "all"};
    // An empty value is never taken as the default.
    QTest::newRow("empty background") << QStringList {"p.cva", "-o", "x.png", "--background", ""};
    // "--wreath-color=" gives an empty value through the equals form, and "--rows=" below does the
    // same.
    QTest::newRow("empty wreath colour") << QStringList {"p.cva", "-o", "x.png", "--wreath-color="};
    QTest::newRow("empty output") << QStringList {"p.cva", "-o", ""};
    QTest::newRow("empty rows") << QStringList {"p.cva", "--rows=", "-o", "{row}.jpg"};
    QTest::newRow("empty dpi") << QStringList {"p.cva", "-o", "x.png", "--dpi", ""};
    QTest::newRow("empty project name") << QStringList {"", "-o", "x.png"};
    QTest::newRow("look out of range") << QStringList {"p.cva", "-o", "x.jpg", "--look", "9999"};
    QTest::newRow("unknown look name") << QStringList {"p.cva", "-o", "x.png", "--look", "Cactus"};
    QTest::newRow("unknown finish") << QStringList {"p.cva", "-o", "x.gif", "--finish", "pewter"};
    QTest::newRow("unknown text finish") << QStringList {"p.cva", "-o", "x.svg", "--text-finish", "tin"};
    QTest::newRow("bad paper colour") << QStringList {"p.cva", "-o", "x.bmp", "--paper-color", "#12345"};
}

void TestRenderCli::badUsage()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const RunResult run = render(arguments, dir.path());
    // Every usage error exits with 2, starts with the program name, and leaves nothing in the
    // working folder.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(QStringLiteral("corvanta-render: ")), qPrintable(run.err));
    QVERIFY(filesUnder(dir.path()).isEmpty());
}

void TestRenderCli::helpListsEveryOption()
{
    const RunResult run = render({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    // Each string must appear in standard output. The option itself is the failure message, so a
    // missing one is named.
    for (const char *option : {"-o", "--size", "--width", "--height", "--quality", "--bmp-depth", "--transparent",
             "--rows", "--header", "--jobs", "--help", "{row}", "Example", ".png", ".svg", ".pdf", "--sharp", "--dpi",
             "WxHmm", "WxHin", "--background", "--wreath-color", "{row:N}", "--mkdir", "--quiet", "--look",
             "--paper-color", "--finish", "--text-finish", "--list-looks", "--separator", "--encoding", "--empty-cells",
             "--safe-names", "--text-color", "--foot", "--backdrop"})
        QVERIFY2(run.out.contains(QLatin1String(option)), option);
}

void TestRenderCli::lookOptionsActLikeTheProject_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("formatOptions");
    QTest::newRow("JPEG") << "jpg" << QStringList {"--width", "1000"};
    QTest::newRow("BMP") << "bmp" << QStringList {"--bmp-depth", "8"};
    QTest::newRow("GIF") << "gif" << QStringList {};
    QTest::newRow("PNG") << "png" << QStringList {"--size", "400x222", "--background", "picture"};
    QTest::newRow("SVG") << "svg" << QStringList {"--size", "400x222"};
    QTest::newRow("PDF") << "pdf" << QStringList {"--size", "400x222", "--background", "white"};
    QTest::newRow("sharp JPEG") << "jpg" << QStringList {"--sharp", "--size", "400x222"};
}

// --look, --wreath-color, --paper-color, --finish, --text-finish and --foot draw what a project holding those values
// draws, in every format, and something else than the project without them; --text-finish flat takes the project's
// metal away.
void TestRenderCli::lookOptionsActLikeTheProject()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, formatOptions);
    QTemporaryDir dir;
    const QByteArray plain = contents(dataFile("award.cva"));
    // This guards the replace below: if the fixture lost that line, dressed would equal plain and
    // the comparisons would prove nothing.
    QVERIFY(plain.contains("LaurelLeavesStyle=0\r\n"));
    QByteArray dressed = plain;
    // These fields and lookOptions must stay in step. Plain rendered with the options has to equal
    // dressed rendered bare.
    dressed.replace("LaurelLeavesStyle=0\r\n",
        "LaurelLeavesStyle=17\r\nWreathColor=255\r\nPaperColor=0\r\nWreathFinish=3\r\nTextFinish=1\r\n"
        "WreathFoot=2\r\n");
    const QString plainProject = dir.filePath(QStringLiteral("plain.cva"));
    const QString dressedProject = dir.filePath(QStringLiteral("dressed.cva"));
    writeFile(plainProject, plain);
    writeFile(dressedProject, dressed);

    const QString fromOptions = dir.filePath(QStringLiteral("options.") + suffix);
    const QString fromProject = dir.filePath(QStringLiteral("project.") + suffix);
    const QString unchanged = dir.filePath(QStringLiteral("plain.") + suffix);
    const QString flatText = dir.filePath(QStringLiteral("flat-text.") + suffix);
    // Values are given in mixed case ("BRONZE", "Red", "Flat"), so equal results also show the
    // values are matched whatever their case.
    const QStringList lookOptions {"--look", "Oak with acorns", "--wreath-color", "Red", "--paper-color", "#000000",
        "--finish", "BRONZE", "--text-finish", "gold", "--foot", "bow"};
    // Four runs: plain with the options, dressed alone, plain alone, and dressed with the text
    // finish set to Flat.
    for (const auto &[arguments, output] : {std::pair(QStringList {plainProject} + lookOptions, fromOptions),
             std::pair(QStringList {dressedProject}, fromProject), std::pair(QStringList {plainProject}, unchanged),
             std::pair(QStringList {dressedProject, "--text-finish", "Flat"}, flatText)}) {
        const RunResult run
            = renderHere(arguments + QStringList {QStringLiteral("-o"), output} + formatOptions, dir.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
    }
    QByteArray a = contents(fromOptions);
    QByteArray b = contents(fromProject);
    QByteArray c = contents(unchanged);
    QByteArray d = contents(flatText);
    if (suffix == QLatin1String("pdf")) {
        a = withoutDate(a);
        b = withoutDate(b);
        c = withoutDate(c);
        d = withoutDate(d);
    }
    QVERIFY(!a.isEmpty());
    QCOMPARE(a, b);
    QVERIFY(a != c);
    QVERIFY(!d.isEmpty());
    QVERIFY(d != b);
    // In SVG the metal finish must show as a gradient in the file's text.
    if (suffix == QLatin1String("svg"))
        QVERIFY(a.contains("Gradient"));
}

void TestRenderCli::listLooks()
{
    const RunResult run = render({QStringLiteral("--list-looks")});
    QCOMPARE(run.exitCode, 0);
    // SkipEmptyParts drops the empty piece after the last newline, so the line count equals the
    // number of looks.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), WreathLookCount);
    for (int i = 0; i < WreathLookCount; ++i)
        QCOMPARE(lines.at(i), QStringLiteral("%1 %2").arg(i).arg(WreathLooks[i].displayName()));
}

// A batch into a folder that is not there says so once and renders nothing; --mkdir makes the folder, and
// {row:N} names the files so that they sort in row order.
void TestRenderCli::missingFolderIsReportedOnce()
{
    QTemporaryDir dir;
    QByteArray rows;
    for (int i = 1; i <= 12; ++i)
        rows += "Winner " + QByteArray::number(i) + ",Film Days,2026\n";
    writeFile(dir.filePath(QStringLiteral("rows.csv")), rows);
    QStringList arguments {dataFile("award.cva"), QStringLiteral("--rows"), QStringLiteral("rows.csv"),
        QStringLiteral("--size"), QStringLiteral("80x44"), QStringLiteral("-o"), QStringLiteral("out/a/{row:2}.gif")};

    RunResult run = render(arguments, dir.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("error: the folder out/a does not exist (create it, or add --mkdir)\n"));
    QCOMPARE(run.summary, QString());
    QCOMPARE(filesUnder(dir.path()), QStringList {QStringLiteral("rows.csv")});

    // operator<< appends to arguments itself, so the third run carries both --mkdir and --quiet.
    run = render(arguments << QStringLiteral("--mkdir"), dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QVERIFY2(run.summary.startsWith(QStringLiteral("12 written, 0 failed, 0 warnings in ")), qPrintable(run.summary));
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("out/a/%1.gif").arg(i, 2, 10, QLatin1Char('0'));
    expected << QStringLiteral("rows.csv");
    QCOMPARE(filesUnder(dir.path()), expected);

    run = render(arguments << QStringLiteral("--quiet"), dir.path()); // --mkdir on a folder that exists is fine
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // --quiet drops the summary too, not only the progress.
    QCOMPARE(run.summary, QString());
}

// On a terminal a batch shows each finished row in place, with the rate and the time left, and clears that line
// before any message and before the summary; --quiet shows nothing at all.
void TestRenderCli::progressOnATerminal()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    writeFile(dir.filePath(QStringLiteral("rows.csv")),
        "Award,Festival,Year\nBest Picture,Film Days,2026\nBest Director,Film Days,2026\n"
        "A text far too wide for any laurel to hold,Film Days,2026\nBest Score,Film Days,2026\n");
    // Data row 3 is too wide. With --strict it fails and is skipped, so four data rows produce
    // three files.
    const QStringList arguments {dataFile("award.cva"), QStringLiteral("--rows"), QStringLiteral("rows.csv"),
        QStringLiteral("--header"), QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("-o"),
        QStringLiteral("out/{row:3}-{1}.png"), QStringLiteral("--size"), QStringLiteral("160x89"),
        QStringLiteral("--strict")};
    int exitCode = -1;
    const QByteArray shown = renderOnTerminal(arguments, dir.path(), &exitCode);
    if (exitCode == -2)
        QSKIP("no pseudo-terminal here");
    QCOMPARE(exitCode, 1);
    // The count is of pictures written; a failed row is counted apart and names no file.
    for (const char *part : {"\r\x1b[K[1/4] out/001-Best Picture.png  ", "\r\x1b[K[2/4] out/002-Best Director.png  ",
             "\r\x1b[Krow 3: line 1 is wider", "[2/4] out/002-Best Director.png  1 failed  ",
             "[3/4] out/004-Best Score.png  1 failed  ", "/s, 0:0", " left",
             "\r\x1b[K3 written, 1 failed, 0 warnings in "})
        QVERIFY2(shown.contains(part), qPrintable(QString::fromLatin1(part) + QStringLiteral(" in ") + shown));
    // The failed row never appears as a written file, and the count never reaches 4.
    QVERIFY2(!shown.contains("[3/4] out/003") && !shown.contains("[4/4]"), shown.constData());
    // The terminal's output processing may turn the final newline into CR LF, so both endings are
    // accepted.
    QVERIFY2(shown.endsWith(" s\r\n") || shown.endsWith(" s\n"), shown.constData());
    QCOMPARE(filesUnder(dir.filePath(QStringLiteral("out"))),
        (QStringList {"001-Best Picture.png", "002-Best Director.png", "004-Best Score.png"}));

    const QByteArray quiet
        = renderOnTerminal(QStringList(arguments) << QStringLiteral("--quiet"), dir.path(), &exitCode);
    QCOMPARE(exitCode, 1);
    // With --quiet only the error line reaches the terminal.
    QVERIFY2(quiet.startsWith("row 3: line 1 is wider"), quiet.constData());
    QCOMPARE(quiet.count('\n'), 1);
}

void TestRenderCli::missingMasterFontWarnsAndRenders()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.jpg"));
    const RunResult run = render({dataFile("missing-font.cva"), QStringLiteral("-o"), out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(
        run.err.startsWith(QStringLiteral("warning: The font named \"No Such Typeface Anywhere\" could not be found.")),
        qPrintable(run.err));
    QVERIFY2(run.summary.startsWith(QStringLiteral("1 written, 0 failed, 1 warning in ")), qPrintable(run.summary));
    // With no size option the picture comes out 800 x 443 even with the font replaced.
    QCOMPARE(QImageReader(out).size(), QSize(800, 443));
}

namespace {

// A laurel of three lines in the given look, the middle one with the given text.
QByteArray laurelProject(
    int style, const QByteArray &middle, const QByteArray &top = "OFFICIAL SELECTION", const QByteArray &color = "0")
{
    // Builds the project text with CR LF line ends. Every line gets Height 143 and the font and
    // colour given, at sizes 30, 50 and 40.
    QByteArray text = "[General]\r\nNumberOfLines=3\r\nUseMasterFont=0\r\nMasterFontName=DejaVu Sans\r\n"
                      "UseMasterColor=0\r\nMasterColor=0\r\nLaurelLeavesStyle="
        + QByteArray::number(style) + "\r\n";
    const QByteArray texts[] = {top, middle, "2026"};
    const int sizes[] = {30, 50, 40};
    for (int k = 0; k < 3; ++k) {
        text += "[Line" + QByteArray::number(k) + "]\r\nHeight=143\r\nText=" + texts[k]
            + "\r\nFontName=DejaVu Sans\r\nFontSize=" + QByteArray::number(sizes[k]) + "\r\nFontColor=" + color
            + "\r\nFontStyle=0\r\nUnderline=0\r\n";
    }
    return text;
}

// The overshoot of each line of a project as the renderer opens it, drawn in the preview.
QList<int> overshootsOf(const QString &project, const QStringList &texts = {})
{
    LaurelRenderer renderer;
    renderer.open(project);
    Composition composition = renderer.composition(texts);
    composition.layout = Composition::Layout::Preview;
    return LineOvershoots(composition);
}

} // namespace

// A line too wide for its laurel is a warning with its overshoot (the row's number in a table), the picture is still
// written and the run succeeds; --strict makes it a failure that writes nothing.
void TestRenderCli::linesWiderThanTheLaurel()
{
    QTemporaryDir dir;
    // Every look in this process; one look through the program itself, for its summary and exit status.
    for (int style = 0; style < WreathLookCount; ++style) {
        const QString project = dir.filePath(QStringLiteral("long%1.cva").arg(style));
        writeFile(project, laurelProject(style, "BEST INTERNATIONAL FEATURE"));
        // The expected overshoot comes from the preview's own measurement, so the renderer must
        // measure lines exactly as the window does.
        const int overshoot = overshootsOf(project).at(1);
        QVERIFY(overshoot > 0);
        const QString warning = QStringLiteral("line 2 is wider than the laurel by %1 px").arg(overshoot);
        for (const char *name : {"a.png", "a.jpg"}) {
            const QString out = dir.filePath(QLatin1String(name));
            const bool started = style == 0;
            const auto run = [&](const QStringList &arguments) {
                // Style 0 goes through the program, to check its summary and exit status. The
                // other styles run in this process through renderHere, which prints no summary.
                return started ? render(arguments) : renderHere(arguments, dir.path());
            };
            const RunResult plain = run({project, QStringLiteral("-o"), out});
            QCOMPARE(plain.exitCode, 0);
            QCOMPARE(plain.err, QStringLiteral("warning: ") + warning + QLatin1Char('\n'));
            if (started)
                QVERIFY2(plain.summary.startsWith(QStringLiteral("1 written, 0 failed, 1 warning in ")),
                    qPrintable(plain.summary));
            // The picture is removed before the strict run, so its absence afterwards shows the
            // strict run wrote nothing.
            QVERIFY(QFile::remove(out));
            const RunResult strict = run({project, QStringLiteral("-o"), out, QStringLiteral("--strict")});
            QCOMPARE(strict.exitCode, 1);
            QCOMPARE(strict.err, QStringLiteral("error: ") + warning + QLatin1Char('\n'));
            QVERIFY(!QFile::exists(out));
        }
    }
    // In a table: each row's own lines, with the row's number; a row that fits says nothing.
    const QString project = dir.filePath(QStringLiteral("short.cva"));
    writeFile(project, laurelProject(2, "BEST FILM"));
    const QString table = dir.filePath(QStringLiteral("rows.csv"));
    // Every cell filled (the project's own texts where the row keeps them): no cell is empty.
    writeFile(table,
        "Gold,Film Days,2026\nTHE GRAND JURY PRIZE OF THE FESTIVAL,BEST FILM,2026\n"
        "OFFICIAL SELECTION,DOCUMENTARY FEATURE FILM,2026\n");
    // Overshoots computed with the row's own texts give the pixel values each row's warning must
    // name.
    const QList<int> second = overshootsOf(project, {QStringLiteral("THE GRAND JURY PRIZE OF THE FESTIVAL")});
    const QList<int> third = overshootsOf(project, {QString(), QStringLiteral("DOCUMENTARY FEATURE FILM")});
    QVERIFY(second.at(0) > 0 && third.at(1) > 0);
    // --jobs 2 still prints the row warnings in row order, and row 1, which fits, says nothing.
    const RunResult run = render({project, "--rows", table, "-o", "{row}.png", "--jobs", "2"}, dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err,
        QStringLiteral("row 2: warning: line 1 is wider than the laurel by %1 px\n"
                       "row 3: warning: line 2 is wider than the laurel by %2 px\n")
            .arg(second.at(0))
            .arg(third.at(1)));
    QVERIFY2(run.summary.startsWith(QStringLiteral("3 written, 0 failed, 2 warnings in ")), qPrintable(run.summary));
    const RunResult strict = render({project, "--rows", table, "-o", "s{row}.png", "--strict"}, dir.path());
    QCOMPARE(strict.exitCode, 1);
    QVERIFY2(
        strict.err.startsWith(QStringLiteral("row 2: line 1 is wider than the laurel by")), qPrintable(strict.err));
    // Under --strict, row 1 is written and row 2, the first too wide, is not.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("s1.png"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("s2.png"))));
    // Fitted, every row fits and nothing is said.
    const RunResult fitted = render({project, "--rows", table, "-o", "f{row}.png", "--fit", "--strict"}, dir.path());
    QCOMPARE(fitted.exitCode, 0);
    QCOMPARE(fitted.err, QString());
}

// A project's wreath style that names no look is warned of (the picture is written without a wreath); --strict
// makes it a failure, and --look says nothing of it.
void TestRenderCli::unknownWreathStyleWarns()
{
    QTemporaryDir dir;
    // Style 32 is the value this test expects to be unknown.
    writeFile(dir.filePath(QStringLiteral("p.cva")), laurelProject(32, "BEST FILM"));
    RunResult run = renderHere({"p.cva", "-o", "x.png", "--size", "200x111"}, dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err,
        QStringLiteral("warning: The wreath style 32 is not known; no wreath is shown. (--look N draws "
                       "one)\n"));
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("x.png"))));
    run = renderHere({"p.cva", "-o", "x.png", "--size", "200x111", "--strict"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("error: The wreath style 32 is not known")), qPrintable(run.err));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.png"))));
    writeFile(dir.filePath(QStringLiteral("rows.csv")), "Gold,Film Days,2026\n");
    // --look 0 replaces the unknown style, so even --strict passes without a message.
    run = renderHere(
        {"p.cva", "--rows", "rows.csv", "-o", "{row}.png", "--size", "200x111", "--look", "0", "--strict"}, dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
}

// --text-color draws every line in one colour, and --empty-cells clear leaves a line of an empty cell empty: as a
// project holding that colour and that empty line draws it.
void TestRenderCli::textColorAndClearedCells()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("black.cva")), laurelProject(1, "BEST FILM"));
    // The reference project has an empty top line and its own colour value in every line. The
    // batch from black.cva, with its empty first cell cleared and --text-color White, must match
    // it byte for byte.
    writeFile(dir.filePath(QStringLiteral("white.cva")), laurelProject(1, "BEST FILM", "", "16777215"));
    writeFile(dir.filePath(QStringLiteral("rows.csv")), ",BEST FILM,2026\n");
    const RunResult batch = renderHere({"black.cva", "--rows", "rows.csv", "-o", "batch{row}.png", "--size", "400x222",
                                           "--text-color", "White", "--empty-cells", "clear"},
        dir.path());
    QCOMPARE(batch.exitCode, 0);
    QCOMPARE(batch.err, QString());
    QCOMPARE(renderHere({"white.cva", "-o", "white.png", "--size", "400x222"}, dir.path()).exitCode, 0);
    const QByteArray white = contents(dir.filePath(QStringLiteral("white.png")));
    QVERIFY(!white.isEmpty());
    QCOMPARE(contents(dir.filePath(QStringLiteral("batch1.png"))), white);
}

// --fit shrinks every line by one factor when one is too wide: each band changes, and the picture is the project's
// with the fitted sizes, in the enlarged capture and the drawn picture.
void TestRenderCli::fitShrinksEveryLine()
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("long.cva"));
    writeFile(project, laurelProject(0, "BEST INTERNATIONAL FEATURE"));
    LaurelRenderer renderer;
    renderer.open(project);
    Composition composition = renderer.composition({});
    composition.layout = Composition::Layout::Preview;
    // The preview's line bands mark where each line is drawn. The comparison below looks only
    // inside them.
    const QList<QRect> bands = composition.places().bands;
    Composition fitted = composition;
    // FitLines shrinks the copy in place. The original composition keeps its sizes for the bands
    // and the size check.
    FitLines(fitted);
    QVERIFY(fitted.lines.at(1).fontSize < composition.lines.at(1).fontSize);
    for (const char *name : {"x.png", "x.bmp"}) {
        const QString plain = dir.filePath(QStringLiteral("plain-") + QLatin1String(name));
        const QString fit = dir.filePath(QStringLiteral("fit-") + QLatin1String(name));
        QCOMPARE(render({project, QStringLiteral("-o"), plain}).exitCode, 0);
        const RunResult run = render({project, QStringLiteral("-o"), fit, QStringLiteral("--fit")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        const QImage before(plain), after(fit);
        QCOMPARE(after.size(), QSize(800, 443));
        for (int k = 0; k < 3; ++k) {
            if (composition.lines.at(k).text.isEmpty())
                continue;
            // Each band is clipped to the picture before copying, so each line's area is compared
            // within the image.
            const QRect band = bands.at(k) & after.rect();
            QVERIFY(after.copy(band) != before.copy(band));
        }
    }
    // The renderer's --fit BMP must equal ExportCapture of the fitted composition, read back as
    // 32-bit RGB.
    QCOMPARE(
        QImage(dir.filePath(QStringLiteral("fit-x.bmp"))).convertToFormat(QImage::Format_RGB32), ExportCapture(fitted));
}

// A line whose text shows nothing (too large, or a size of 0 or less) is a warning, and a failure with --strict.
void TestRenderCli::nothingShownIsAWarning()
{
    QTemporaryDir dir;
    for (const char *size : {"1000", "0", "-4"}) {
        const QString project = dir.filePath(QStringLiteral("nothing.cva"));
        // Only the middle line has FontSize=50, so the replace changes that line alone.
        writeFile(project, laurelProject(4, "BEST FILM").replace("FontSize=50", "FontSize=" + QByteArray(size)));
        const QString out = dir.filePath(QStringLiteral("n.png"));
        const RunResult run = render({project, QStringLiteral("-o"), out});
        QCOMPARE(run.exitCode, 0);
        // The size is quoted as the project gives it, for example "at -4 pt".
        QCOMPARE(run.err, QStringLiteral("warning: line 2 shows nothing at %1 pt\n").arg(QLatin1String(size)));
        const RunResult strict = render({project, QStringLiteral("-o"), out, QStringLiteral("--strict")});
        QCOMPARE(strict.exitCode, 1);
    }
}

// A drawn picture of another proportion shows the laurel at its own, centred; --stretch stretches it as before.
void TestRenderCli::drawnSizesKeepTheProportion()
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("empty.cva"));
    // Empty texts leave only the wreath, so the ink box measures the laurel alone.
    writeFile(project, laurelProject(0, "", ""));
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    QCOMPARE(render({project, "-o", wide, "--size", "800x443", "--quiet"}).exitCode, 0);
    const QRect own = inkBox(QImage(wide));
    const qreal proportion = qreal(own.width()) / own.height();
    for (const char *size : {"1600x1600", "2000x443", "300x900"}) {
        const QString out = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(size)));
        QCOMPARE(render({project, "-o", out, "--size", size, "--quiet"}).exitCode, 0);
        const QImage picture(out);
        const QRect box = inkBox(picture);
        // The aspect ratio must stay within 0.5% of the 800 x 443 picture's ink proportion.
        QVERIFY2(qAbs(qreal(box.width()) / box.height() / proportion - 1) < 0.005,
            qPrintable(QStringLiteral("%1: %2 x %3").arg(QLatin1String(size)).arg(box.width()).arg(box.height())));
        // Centred: the laurel's own margins on both sides of the ink, each side alike.
        const QPointF offset = QRectF(box).center() - QRectF(picture.rect()).center();
        // The ink's centre may sit at most 1% of each dimension from the picture's centre.
        QVERIFY2(qAbs(offset.x()) <= picture.width() * 0.01 && qAbs(offset.y()) <= picture.height() * 0.01,
            qPrintable(QStringLiteral("%1: off by %2, %3").arg(QLatin1String(size)).arg(offset.x()).arg(offset.y())));
    }
    const QString stretched = dir.filePath(QStringLiteral("stretched.png"));
    QCOMPARE(render({project, "-o", stretched, "--size", "1600x1600", "--stretch", "--quiet"}).exitCode, 0);
    const QRect box = inkBox(QImage(stretched));
    // Stretched into 1600 x 1600, the ratio must fall below the proportion divided by 1.5, so it
    // clearly is not kept.
    QVERIFY(qreal(box.width()) / box.height() < proportion / 1.5);
    // The old outputs take no such option.
    QCOMPARE(render({project, "-o", dir.filePath(QStringLiteral("x.bmp")), "--stretch"}).exitCode, 2);
    QCOMPARE(render({project, "-o", dir.filePath(QStringLiteral("x.gif")), "--balance"}).exitCode, 2);
}

// The settings file belongs to the program beside which the renderer sits; rendering neither reads it (it would
// reopen its last project) nor records the rendered project in it.
void TestRenderCli::settingsFileUntouched()
{
    QTemporaryDir dir;
    // The renderer is copied into the temporary folder, so its settings file sits beside it.
    const QString program = dir.filePath(QStringLiteral("corvanta-render"));
    QVERIFY(QFile::copy(QStringLiteral(CORVANTA_RENDER_EXE), program));
    // These settings ask to reopen the missing-font project. Its font warning would show in err if
    // they were read.
    const QByteArray settings
        = "[General]\r\nOpenLastImage=1\r\nLastImage=" + dataFile("missing-font.cva").toUtf8() + "\r\nDefaultPath=\r\n";
    writeFile(dir.filePath(QStringLiteral("corvanta-render.ini")), settings);

    const QString out = dir.filePath(QStringLiteral("x.bmp"));
    const RunResult run = render({dataFile("award.cva"), QStringLiteral("-o"), out}, dir.path(), program);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString()); // the last project, with its missing font, was not reopened
    QCOMPARE(contents(dir.filePath(QStringLiteral("corvanta-render.ini"))), settings);
    // No other file appears beside the program, the settings file and the picture.
    QCOMPARE(filesUnder(dir.path()), (QStringList {"corvanta-render", "corvanta-render.ini", "x.bmp"}));
}

// A renderer without its video module still writes pictures, and says why it writes no clip.
void TestRenderCli::clipWithoutTheVideoModule()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("corvanta-render"));
    // The copy stands alone in the folder, without the video module beside it.
    QVERIFY(QFile::copy(QStringLiteral(CORVANTA_RENDER_EXE), program));
    const RunResult run = render({dataFile("award.cva"), "-o", "clip.mp4", "--animate", "fade", "--duration", "0.1",
                                     "--fps", "10", "--size", "32x18"},
        dir.path(), program);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Video export is not available: the module corvanta-video.so is not "
                                             "installed")),
        qPrintable(run.err));
    // No clip file and nothing else is written, apart from the copied program.
    QCOMPARE(filesUnder(dir.path()), QStringList {"corvanta-render"});
}

// A file-size limit (ulimit -f) is a write error like a full disk, not the end of the program.
void TestRenderCli::fileSizeLimitIsAnError()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("award.bmp"));
    QProcess process;
    // The modifier runs in the child before exec, so only the renderer gets the 64 KiB file-size
    // limit.
    process.setChildProcessModifier([] {
        const rlimit small {64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &small);
    });
    process.start(QStringLiteral(CORVANTA_RENDER_EXE), {dataFile("award.cva"), QStringLiteral("-o"), target});
    QVERIFY(process.waitForFinished(180000));
    // Writing past RLIMIT_FSIZE raises SIGXFSZ by default. A normal exit with code 1 shows the
    // renderer turns it into a write error.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("File too large")), qPrintable(err));
    // No partial file is left behind at the target.
    QVERIFY(!QFile::exists(target));
}

void TestRenderCli::fullDiskKeepsTheOldPicture_data()
{
    QTest::addColumn<qint64>("shortBy");
    // The 800 x 443 BMP is one block of 1,063,254 bytes: the disk fills during its last write, or right away.
    QTest::newRow("fills during the last write") << qint64(16 * 1024);
    QTest::newRow("fills at once") << qint64(1000 * 1024);
}

void TestRenderCli::fullDiskKeepsTheOldPicture()
{
    QFETCH(qint64, shortBy);
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkdir(disk));
    QProcess mount;
    // Mounting needs privileges that many systems lack, so a failed mount skips the test.
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=2m", "tmpfs", disk});
    if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        QSKIP("a small tmpfs cannot be mounted here");
    // The guard unmounts on every return, skips included.
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });

    const QString target = disk + QStringLiteral("/award.bmp");
    writeFile(target, QByteArray(8192, 'p'));
    // 54 + 2400 × 443 = 1,063,254 bytes, the size given for the BMP's single block.
    const qint64 needed = 54 + 2400 * 443;
    // The free space left after the filler is needed − shortBy. A 16 KiB shortfall lets the write
    // run until its end, and a 1000 KiB one fails almost at once.
    const qint64 filler = QStorageInfo(disk).bytesAvailable() - (needed - shortBy);
    QVERIFY(filler > 0);
    writeFile(disk + QStringLiteral("/filler"), QByteArray(filler, 'f'));

    const RunResult run = render({dataFile("award.cva"), "-o", target});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Cannot write file \"%1\". No space left on device").arg(target)),
        qPrintable(run.err));
    QVERIFY2(run.summary.startsWith(QStringLiteral("0 written, 1 failed, 0 warnings in ")), qPrintable(run.summary));
    // The old 8192-byte picture must survive unchanged, so the new file replaces it only after a
    // complete write.
    QCOMPARE(contents(target), QByteArray(8192, 'p'));
    // Hidden files are listed too, so no temporary file may be left on the disk.
    QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList({"award.bmp", "filler"}));
}

// QTEST_MAIN creates the application object and runs the slots of TestRenderCli.
QTEST_MAIN(TestRenderCli)
#include "test_render_cli.moc"
