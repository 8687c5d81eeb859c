#pragma once

#include "render/RenderCommandLine.h"

#include <QString>

#include <functional>

class LaurelRenderer;

// Carries out a parsed command line: one picture, or one per table row with the project opened once. Rows are
// rendered by several threads (the command line's job count); failures are reported one line each, in row order,
// and do not stop the other rows. See render/README.md for the rules the threads keep.
class RenderRunner
{
public:
    explicit RenderRunner(const RenderCommandLine &commandLine);

    // Renders everything; 0 when every picture was written, 1 when something failed. Never throws.
    int run();

    // One line per failure, without a line end: "row 7: ..." for a row, "error: ..." for the project or the table,
    // "warning: ..." for an empty table or a line too wide for the laurel ("row 7: warning: ..." in a table). Called on
    // the thread that called run().
    std::function<void(const QString &)> reportFailure;
    // Called on the thread that called run() as each row of a batch is finished, in row order: the pictures written
    // and the rows failed so far, the number of rows, and the file last written (empty while none is).
    std::function<void(int written, int failed, int rows, const QString &fileName)> reportProgress;

    // What the run did: pictures written and pictures that failed. rendered is false when the run stopped before
    // any picture was attempted (the output folder, the project or the table could not be used).
    int written = 0;
    int failed = 0;
    bool rendered = false;

    // The rows under way together take at most about this much working memory (or half the memory the system has
    // available, when that is less): --jobs N then renders fewer rows at a time when the pictures are large.
    static constexpr qint64 BatchMemoryCap = qint64(192) * 1024 * 1024;
    // How many rows render at a time: the command line's jobs, as many as budget bytes hold, at least one.
    static int workersFor(const RenderCommandLine &commandLine, qint64 budget);

private:
    bool checkFolder() const;
    int runSingle();
    int runBatch();
    void fail(const QString &message) const;
    // The project's warnings: a wreath style that names no look (unless --look replaces it).
    QStringList projectWarnings(const LaurelRenderer &renderer) const;
    // Reports warnings, as errors with --strict.
    void reportWarnings(const QStringList &warnings) const;

    const RenderCommandLine &m_commandLine;
};
