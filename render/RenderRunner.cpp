#include "render/RenderRunner.h"

#include "animation/AnimationExport.h"
#include "composition/CompositionRenderer.h"
#include "composition/TextFit.h"
#include "export/ExportPipeline.h"
#include "export/PoolThread.h"
#include "export/PrintExport.h"
#include "model/ColorTable.h"
#include "model/CorvantaLib.h"
#include "render/CsvReader.h"
#include "render/LaurelRenderer.h"
#include "render/RenderNamePattern.h"
#include "render/TableCheck.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <functional>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return ErrorReportText(caught);
    } catch (...) {
        return QStringLiteral("unexpected failure");
    }
}

// Capitals smaller than print keeps legible, at a print size given in millimetres or inches.
constexpr double LegibleCapitalsMillimetres = 1.5;

QStringList smallCapitalsWarnings(const Composition &composition, const RenderCommandLine &commandLine)
{
    const TPrintSize &size = commandLine.printOptions.size;
    if (!commandLine.printExport || size.unit == TSizeUnit::Pixels)
        return {};
    // The laurel keeps its proportion unless stretched; its height sets the capitals' height.
    const double width = size.widthIn(TSizeUnit::Millimetres), height = size.heightIn(TSizeUnit::Millimetres);
    const double millimetresPerPixel = commandLine.printOptions.stretch
        ? height / CompositionHeight
        : qMin(width / CompositionWidth, height / CompositionHeight);
    QStringList warnings;
    for (int k = 0; k < composition.lineCount(); ++k) {
        const double capitals = LineCapHeight(composition, k) * millimetresPerPixel;
        if (capitals > 0 && capitals < LegibleCapitalsMillimetres) {
            warnings.append(
                QStringLiteral("line %1's capitals are %2 mm tall at this size, below the %3 mm print keeps "
                               "legible")
                    .arg(k + 1)
                    .arg(capitals, 0, 'f', 2)
                    .arg(LegibleCapitalsMillimetres, 0, 'f', 1));
        }
    }
    return warnings;
}

// What writing one picture came to: the lines still too wide for the laurel ("line 2 is wider than the laurel by
// 72 px"), or why it was not written.
struct PictureOutcome
{
    QStringList warnings;
    QString failure; // empty when the picture was written
};

// Writes the project with a row's texts as the command line asks: the enlarged capture, or drawn afresh for print
// and web; lines too wide for the laurel are shrunk with --fit, and the bands balanced with --balance. With --strict
// lines too wide fail the picture, which is then not written. A writer's failure is returned as it words it; only
// what no writer expects (memory running out) throws. Safe on any thread.
// A row's composition as the command line asks for it, with what is worth a warning; failure set when --strict
// turns a warning into one.
struct PreparedPicture
{
    Composition composition;
    QStringList warnings;
    QString failure;
};

PreparedPicture preparePicture(
    const LaurelRenderer &renderer, const RenderCommandLine &commandLine, const QStringList &texts, int clearThrough)
{
    Composition composition = renderer.composition(texts, clearThrough);
    commandLine.applyLook(&composition);
    // A batch has no one to ask, so a line too long to stay legible breaks onto an empty line where there is one.
    FitOptions fitOptions;
    fitOptions.breakLines = true;
    if (commandLine.fit && commandLine.balance) {
        // Balanced lines may come to lie beside a narrower part of the laurel: they are fitted where they end up.
        FitAndBalanceLines(composition, fitOptions);
    } else if (commandLine.fit) {
        FitLines(composition, fitOptions);
    } else if (commandLine.balance) {
        BalanceLines(composition);
    }
    Composition drawn = composition;
    drawn.layout = Composition::Layout::Preview;
    QStringList warnings;
    const QList<int> overshoots = LineOvershoots(drawn);
    for (int k = 0; k < overshoots.size(); ++k) {
        if (overshoots.at(k) > 0)
            warnings.append(OvershootText(k, overshoots.at(k)));
    }
    for (int k = 0; k < drawn.lineCount(); ++k) {
        if (LineDrawsNothing(drawn, k)) {
            warnings.append(
                QStringLiteral("line %1 shows nothing at %2 pt").arg(k + 1).arg(drawn.lines.at(k).fontSize));
        }
    }
    warnings.append(smallCapitalsWarnings(drawn, commandLine));
    if (commandLine.strict && !warnings.isEmpty())
        return {composition, {}, warnings.join(QLatin1String("; "))};
    return {composition, warnings, {}};
}

PictureOutcome writePicture(const LaurelRenderer &renderer, const RenderCommandLine &commandLine,
    const QStringList &texts, const QString &name, int clearThrough = 0)
{
    const PreparedPicture prepared = preparePicture(renderer, commandLine, texts, clearThrough);
    if (!prepared.failure.isEmpty())
        return {{}, prepared.failure};
    const Composition &composition = prepared.composition;
    const QStringList &warnings = prepared.warnings;
    const Result<> written = [&] {
        if (!commandLine.printExport)
            return ExportPicture(ExportCapture(composition), commandLine.options, name);
        TPrintExportOptions options = commandLine.printOptions;
        if (commandLine.hasWreathColor)
            options.wreathColor = ColorToQColor(commandLine.wreathColor, composition.palette);
        return commandLine.animate ? WriteAnimation(composition, options, commandLine.animation, name)
                                   : ExportForPrint(composition, options, name);
    }();
    if (!written.ok())
        return {{}, written.message()};
    return {warnings, {}};
}

// Warns once when the project's lines and gaps are too thin to print at the chosen size, when the foil's trap finds
// paper around the foil, when a coloured background has no bleed, and when text comes near the trim.
void warnOfThinLines(const LaurelRenderer &renderer, const RenderCommandLine &commandLine,
    const std::function<void(const QString &)> &warn)
{
    if (!commandLine.printExport)
        return;
    // The composition as the pictures draw it: with the look, finish and paper the command line gives.
    Composition composition = renderer.composition({});
    commandLine.applyLook(&composition);
    TPrintExportOptions options = commandLine.printOptions;
    if (commandLine.hasWreathColor)
        options.wreathColor = ColorToQColor(commandLine.wreathColor, composition.palette);
    if (const QString warning = PrintThinLineWarning(composition, options); !warning.isEmpty())
        warn(QStringLiteral("warning: %1").arg(warning));
    for (const QString &warning : {PrintTrapWarning(composition, options), PrintBleedWarning(composition, options),
             PrintSafeMarginWarning(composition, options)}) {
        if (!warning.isEmpty())
            warn(QStringLiteral("warning: %1").arg(warning));
    }
}

// One row of a batch on its way through the workers.
struct RowJob
{
    int row = 0;
    QStringList cells;
    QString fileName;
    QString key; // the output file, made absolute and clean
    int previous = 0; // the last earlier row with the same output file, 0 for none
};

// What became of a row, kept until its message has been reported.
struct RowOutcome
{
    bool done = false;
    QStringList warnings;
    QString message;
    QString fileName;
    int row = 0;
};

// What the rows with one output file have done so far. Rows with the same file run one after the other, in row
// order: a row waits for the one before it, and is not written once an earlier row has written the file.
struct OutputFile
{
    int lastQueued = 0; // the last row with this file handed to the workers
    int lastDone = 0; // the last row with this file that has finished
    int writtenBy = 0; // the row whose picture the file holds, 0 while none
};

// Renders rows on worker threads. The reading thread hands in rows in order and collects their outcomes in order;
// only a few rows are ever under way, so a table of any length takes little memory.
class BatchPipeline
{
public:
    BatchPipeline(const LaurelRenderer &renderer, const RenderCommandLine &commandLine, int workers, int clearThrough)
        : m_renderer(renderer)
        , m_commandLine(commandLine)
        , m_limit(2 * workers + 2)
        , m_clearThrough(clearThrough)
    {
        // On threads of Qt's pool, where the painting's fills and conversions run at once (see TPoolThread).
        for (int i = 0; i < workers; ++i) {
            m_workers.push_back(std::make_unique<TPoolThread>());
            if (!m_workers.back()->start([this] { work(); })) {
                // The workers started so far end before the members they use.
                close();
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            }
        }
    }

    ~BatchPipeline() { close(); }

    // Queues a row; waits while too many rows are under way, reporting the outcomes that come in meanwhile.
    void add(RowJob job, const std::function<void(const RowOutcome &)> &report)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            reportFinished(lock, report);
            if (int(m_outcomes.size()) < m_limit)
                break;
            m_changed.wait(lock);
        }
        OutputFile &file = m_files[job.key];
        job.previous = file.lastQueued;
        file.lastQueued = job.row;
        RowOutcome &outcome = m_outcomes.emplace_back();
        outcome.fileName = job.fileName;
        outcome.row = job.row;
        m_queue.push_back(std::move(job));
        lock.unlock();
        m_changed.notify_all();
    }

    // Waits for every queued row and reports the outcomes in order.
    void finish(const std::function<void(const RowOutcome &)> &report)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_outcomes.empty()) {
            reportFinished(lock, report);
            if (!m_outcomes.empty())
                m_changed.wait(lock);
        }
    }

private:
    // Lets the workers end once the queue is empty, and waits for them.
    void close()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        for (const std::unique_ptr<TPoolThread> &worker : m_workers)
            worker->join();
    }

    // Reports, in row order, the outcomes that are complete; the lock is released while reporting.
    void reportFinished(std::unique_lock<std::mutex> &lock, const std::function<void(const RowOutcome &)> &report)
    {
        while (!m_outcomes.empty() && m_outcomes.front().done) {
            const RowOutcome outcome = std::move(m_outcomes.front());
            m_outcomes.pop_front();
            ++m_firstOutstanding;
            lock.unlock();
            report(outcome);
            lock.lock();
        }
    }

    RowOutcome &outcomeOf(int row) { return m_outcomes.at(size_t(row - m_firstOutstanding)); }

    void work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            RowJob job = std::move(m_queue.front());
            m_queue.pop_front();
            OutputFile &file = m_files[job.key];
            m_changed.wait(lock, [&] { return file.lastDone >= job.previous; });

            QString message;
            QStringList warnings;
            bool written = false;
            if (file.writtenBy > 0) {
                message = QStringLiteral("row %1: not written: %2 already holds row %3")
                              .arg(job.row)
                              .arg(job.fileName)
                              .arg(file.writtenBy);
            } else {
                lock.unlock();
                try {
                    PictureOutcome outcome
                        = writePicture(m_renderer, m_commandLine, job.cells, job.fileName, m_clearThrough);
                    written = outcome.failure.isEmpty();
                    if (written)
                        warnings = std::move(outcome.warnings);
                    else
                        message = QStringLiteral("row %1: %2").arg(job.row).arg(outcome.failure);
                } catch (...) {
                    message = QStringLiteral("row %1: %2").arg(job.row).arg(failureText(std::current_exception()));
                }
                lock.lock();
            }
            if (written)
                file.writtenBy = job.row;
            file.lastDone = job.row;
            RowOutcome &outcome = outcomeOf(job.row);
            outcome.message = message;
            outcome.warnings = warnings;
            outcome.done = true;
            m_changed.notify_all();
        }
    }

    const LaurelRenderer &m_renderer;
    const RenderCommandLine &m_commandLine;
    const int m_limit;
    const int m_clearThrough; // lines up to this show their cell even when it is empty (--empty-cells clear)

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RowJob> m_queue;
    std::deque<RowOutcome> m_outcomes; // of the rows from m_firstOutstanding on
    int m_firstOutstanding = 1;
    std::map<QString, OutputFile> m_files; // a map keeps its entries in place while workers wait on them
    bool m_closing = false;
    std::vector<std::unique_ptr<TPoolThread>> m_workers;
};

// How much memory the rows under way may take: half of what the system has available, at most BatchMemoryCap.
qint64 batchMemoryBudget()
{
    qint64 available = 0;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : meminfo.readAll().split('\n')) {
            if (line.startsWith("MemAvailable:"))
                available = line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return available > 0 ? std::min(available / 2, RenderRunner::BatchMemoryCap) : RenderRunner::BatchMemoryCap;
}

// The working memory of one row beyond the program's own: the strips or rows of the picture being painted and
// encoded (two strips of at most 16 MB for a large one), and what the thread's allocator keeps.
qint64 rowMemory(const RenderCommandLine &commandLine)
{
    const qint64 width
        = commandLine.printExport ? commandLine.printOptions.size.pixelWidth() : commandLine.options.width;
    const qint64 height
        = commandLine.printExport ? commandLine.printOptions.size.pixelHeight() : commandLine.options.height;
    constexpr qint64 strips = 2 * 16 * 1024 * 1024;
    // A clip also holds a few frames on their way to the encoder, and the encoder a few of its own pictures.
    const qint64 clip = commandLine.animate ? width * height * (4 * 4 + 8 * 3) : 0;
    return std::min(width * height * 8, strips) + clip + 8 * 1024 * 1024;
}

} // namespace

int RenderRunner::workersFor(const RenderCommandLine &commandLine, qint64 budget)
{
    const qint64 fit = std::max<qint64>(1, budget / rowMemory(commandLine));
    return int(std::min<qint64>(commandLine.jobs, fit));
}

RenderRunner::RenderRunner(const RenderCommandLine &commandLine)
    : m_commandLine(commandLine)
{
}

void RenderRunner::fail(const QString &message) const
{
    if (reportFailure)
        reportFailure(message);
}

// The output's folder, checked once: a missing one would otherwise fail every row with the same message.
bool RenderRunner::checkFolder() const
{
    const QString folder = QFileInfo(m_commandLine.output).path();
    if (!QFileInfo::exists(folder)) {
        if (!m_commandLine.makeFolder) {
            fail(QStringLiteral("error: the folder %1 does not exist (create it, or add --mkdir)").arg(folder));
            return false;
        }
        if (!QDir().mkpath(folder)) {
            fail(QStringLiteral("error: cannot create the folder %1").arg(folder));
            return false;
        }
    }
    const QFileInfo info(folder);
    if (!info.isDir()) {
        fail(QStringLiteral("error: %1 is not a folder").arg(folder));
        return false;
    }
    if (!info.isWritable()) {
        fail(QStringLiteral("error: the folder %1 cannot be written").arg(folder));
        return false;
    }
    return true;
}

int RenderRunner::run()
{
    try {
        if (!checkFolder())
            return 1;
        return m_commandLine.rowsFile.isEmpty() ? runSingle() : runBatch();
    } catch (...) {
        fail(QStringLiteral("error: %1").arg(failureText(std::current_exception())));
        return 1;
    }
}

int RenderRunner::runSingle()
{
    LaurelRenderer renderer;
    try {
        renderer.open(m_commandLine.projectFile);
    } catch (...) {
        fail(QStringLiteral("error: %1").arg(failureText(std::current_exception())));
        return 1;
    }
    if (!projectWarnings(renderer).isEmpty() && m_commandLine.strict) {
        reportWarnings(projectWarnings(renderer));
        return 1;
    }
    rendered = true;
    reportWarnings(projectWarnings(renderer));
    warnOfThinLines(renderer, m_commandLine, [this](const QString &message) { fail(message); });
    QString failure;
    try {
        const PictureOutcome outcome = writePicture(renderer, m_commandLine, {}, m_commandLine.output);
        failure = outcome.failure;
        if (failure.isEmpty()) {
            for (const QString &warning : outcome.warnings)
                fail(QStringLiteral("warning: %1").arg(warning));
        }
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure.isEmpty()) {
        fail(QStringLiteral("error: %1").arg(failure));
        ++failed;
        return 1;
    }
    ++written;
    return 0;
}

QStringList RenderRunner::projectWarnings(const LaurelRenderer &renderer) const
{
    // --look replaces the project's look, known or not.
    if (m_commandLine.lookIndex >= 0 || renderer.unknownWreath().isEmpty())
        return {};
    return {renderer.unknownWreath() + QStringLiteral(" (--look N draws one)")};
}

void RenderRunner::reportWarnings(const QStringList &warnings) const
{
    for (const QString &warning : warnings)
        fail((m_commandLine.strict ? QStringLiteral("error: ") : QStringLiteral("warning: ")) + warning);
    if (m_commandLine.strict && !warnings.isEmpty())
        fail(QStringLiteral("error: with --strict a warning is a failure; nothing was rendered"));
}

int RenderRunner::runBatch()
{
    CsvReader table;
    table.setSeparator(m_commandLine.separator);
    table.setEncoding(m_commandLine.encoding);
    table.setHeader(m_commandLine.header);
    if (!table.open(m_commandLine.rowsFile)) {
        fail(QStringLiteral("error: %1").arg(table.errorString()));
        return 1;
    }
    RenderNamePattern pattern = RenderNamePattern::parse(m_commandLine.output).value(); // checked with the command line
    pattern.setWebSafe(m_commandLine.safeNames);

    LaurelRenderer renderer;
    try {
        renderer.open(m_commandLine.projectFile);
    } catch (...) {
        fail(QStringLiteral("error: %1").arg(failureText(std::current_exception())));
        return 1;
    }

    // The whole table is read and checked before the first picture: every bad row is named, and nothing is rendered
    // from a table that has one. A pipe is kept as it is read, so that it can be read a second time.
    TableCheck::Setup setup;
    setup.projectTexts = renderer.projectTexts();
    setup.header = m_commandLine.header;
    setup.clearEmptyCells = m_commandLine.clearEmptyCells;
    setup.nameColumns = pattern.columns();
    TableCheck check(setup);
    QStringList cells;
    bool headerRead = !m_commandLine.header;
    CsvReader::Result result;
    while ((result = table.readRow(&cells)) != CsvReader::End) {
        if (result == CsvReader::Error && !table.canContinue())
            break;
        if (!headerRead) {
            headerRead = true;
            if (result == CsvReader::Row)
                check.addHeader(cells);
            else
                fail(QStringLiteral("error: %1").arg(table.errorString()));
            continue;
        }
        if (result == CsvReader::Error)
            check.addBadRow(table.errorString());
        else
            check.addRow(cells);
    }
    check.setSeparator(table.separator());
    const QStringList errors = check.errors();
    for (const QString &error : errors)
        fail(QStringLiteral("error: %1").arg(error));
    if (result == CsvReader::Error) {
        fail(QStringLiteral("error: %1").arg(table.errorString()));
        return 1;
    }
    if (!errors.isEmpty()) {
        fail(QStringLiteral("error: %1 bad %2 in %3; nothing was rendered")
                 .arg(errors.size())
                 .arg(errors.size() == 1 ? "row" : "rows")
                 .arg(m_commandLine.rowsFile));
        return 1;
    }
    QStringList warnings = projectWarnings(renderer);
    if (m_commandLine.separator.isNull() && table.separatorAmbiguous()) {
        warnings.append(QStringLiteral("the table's first lines split as evenly at another separator as at the %1 "
                                       "they are read with (give --separator)")
                            .arg(CsvReader::separatorName(table.separator())));
    }
    warnings += check.warnings();
    if (m_commandLine.strict && !warnings.isEmpty()) {
        reportWarnings(warnings);
        return 1;
    }
    if (!table.rewind()) {
        fail(QStringLiteral("error: cannot read %1 a second time").arg(m_commandLine.rowsFile));
        return 1;
    }
    const int rowCount = check.rowCount();
    if (m_commandLine.header)
        result = table.readRow(&cells);
    if (result != CsvReader::Error)
        result = table.readRow(&cells);
    if (result == CsvReader::Error) {
        fail(QStringLiteral("error: %1").arg(table.errorString()));
        return 1;
    }
    rendered = true;
    reportWarnings(warnings);
    if (result == CsvReader::End)
        fail(QStringLiteral("warning: %1 has no rows; nothing to render").arg(m_commandLine.rowsFile));
    warnOfThinLines(renderer, m_commandLine, [this](const QString &message) { fail(message); });

    QString lastWritten;
    const auto report = [&](const RowOutcome &outcome) {
        for (const QString &warning : outcome.warnings)
            fail(QStringLiteral("row %1: warning: %2").arg(outcome.row).arg(warning));
        if (outcome.message.isEmpty()) {
            ++written;
            lastWritten = outcome.fileName;
        } else {
            fail(outcome.message);
            ++failed;
        }
        if (reportProgress)
            reportProgress(written, failed, rowCount, lastWritten);
    };
    if (m_commandLine.onePdf) {
        // Every row a page of one document: the rows drawn in order, the file written once all are.
        const int clearThrough = m_commandLine.clearEmptyCells ? check.columns() : 0;
        QList<Composition> pages;
        for (int row = 1; result == CsvReader::Row; ++row) {
            const PreparedPicture prepared = preparePicture(renderer, m_commandLine, cells, clearThrough);
            for (const QString &warning : prepared.warnings)
                fail(QStringLiteral("row %1: warning: %2").arg(row).arg(warning));
            if (!prepared.failure.isEmpty()) {
                fail(QStringLiteral("row %1: error: %2").arg(row).arg(prepared.failure));
                ++failed;
            } else {
                pages.append(prepared.composition);
            }
            result = table.readRow(&cells);
        }
        if (result == CsvReader::Error) {
            fail(QStringLiteral("error: %1").arg(table.errorString()));
            return 1;
        }
        if (pages.isEmpty())
            return failed == 0 ? 0 : 1;
        const Result<> document = ExportPdfPages(pages, m_commandLine.printOptions, m_commandLine.output);
        if (!document.ok()) {
            fail(QStringLiteral("error: %1").arg(document.message()));
            failed += int(pages.size());
            return 1;
        }
        written += int(pages.size());
        if (reportProgress)
            reportProgress(written, failed, rowCount, m_commandLine.output);
        return failed == 0 ? 0 : 1;
    }
    {
        const int clearThrough = m_commandLine.clearEmptyCells ? check.columns() : 0;
        BatchPipeline pipeline(renderer, m_commandLine, workersFor(m_commandLine, batchMemoryBudget()), clearThrough);
        for (int row = 1; result == CsvReader::Row; ++row) {
            RowJob job;
            job.row = row;
            job.fileName = pattern.expand(row, cells);
            job.key = QDir::cleanPath(QFileInfo(job.fileName).absoluteFilePath());
            job.cells = cells;
            pipeline.add(std::move(job), report);
            result = table.readRow(&cells);
        }
        pipeline.finish(report);
    }
    if (result == CsvReader::Error) {
        fail(QStringLiteral("error: %1").arg(table.errorString()));
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
