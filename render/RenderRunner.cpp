#include "render/RenderRunner.h"

#include "export/ExportPipeline.h"
#include "export/PrintExport.h"
#include "model/ColorTable.h"
#include "model/CorvantaError.h"
#include "render/CsvReader.h"
#include "render/LaurelRenderer.h"
#include "render/RenderNamePattern.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <exception>
#include <new>

namespace {

// The text of a failure, whatever its kind.
QString failureText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const ECorvantaError *>(&error))
        return own->message();
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("out of memory");
    return QString::fromLocal8Bit(error.what());
}

} // namespace

void RenderRunner::write(LaurelRenderer &renderer, const QString &fileName) const
{
    if (!m_commandLine.printExport) {
        ExportPicture(renderer.capture(), m_commandLine.options, fileName);
        return;
    }
    const Composition composition = renderer.composition();
    TPrintExportOptions options = m_commandLine.printOptions;
    if (m_commandLine.hasWreathColor)
        options.wreathColor = ColorToQColor(m_commandLine.wreathColor, composition.palette);
    const TWriteResult written = ExportForPrint(composition, options, fileName);
    if (!written.ok())
        throw ECorvantaError(written.message());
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

int RenderRunner::run()
{
    return m_commandLine.rowsFile.isEmpty() ? runSingle() : runBatch();
}

int RenderRunner::runSingle()
{
    try {
        LaurelRenderer renderer;
        renderer.open(m_commandLine.projectFile);
        write(renderer, m_commandLine.output);
    } catch (const std::exception &error) {
        fail(QStringLiteral("error: %1").arg(failureText(error)));
        return 1;
    }
    return 0;
}

int RenderRunner::runBatch()
{
    CsvReader table;
    if (!table.read(m_commandLine.rowsFile)) {
        fail(QStringLiteral("error: %1").arg(table.errorString()));
        return 1;
    }
    QList<QStringList> rows = table.rows();
    if (m_commandLine.header && !rows.isEmpty())
        rows.removeFirst();

    if (rows.isEmpty() && reportFailure)
        reportFailure(QStringLiteral("warning: %1 has no rows; nothing to render").arg(m_commandLine.rowsFile));

    RenderNamePattern pattern;
    pattern.setPattern(m_commandLine.output); // checked with the command line

    LaurelRenderer renderer;
    try {
        renderer.open(m_commandLine.projectFile);
    } catch (const std::exception &error) {
        fail(QStringLiteral("error: %1").arg(failureText(error)));
        return 1;
    }

    // Two rows with the same name would silently leave only the last picture.
    QHash<QString, int> writtenBy;
    int failures = 0;
    for (int index = 0; index < rows.size(); ++index) {
        const int row = index + 1;
        if (reportProgress)
            reportProgress(row, int(rows.size()));
        const QStringList &cells = rows.at(index);
        const QString fileName = pattern.expand(row, cells);
        const QString key = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
        if (const auto earlier = writtenBy.constFind(key); earlier != writtenBy.constEnd()) {
            fail(QStringLiteral("row %1: not written: %2 already holds row %3").arg(row).arg(fileName).arg(*earlier));
            ++failures;
            continue;
        }
        try {
            renderer.setTexts(cells);
            write(renderer, fileName);
            writtenBy.insert(key, row);
        } catch (const std::exception &error) {
            fail(QStringLiteral("row %1: %2").arg(row).arg(failureText(error)));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
