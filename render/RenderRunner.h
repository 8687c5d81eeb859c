#pragma once

#include "render/RenderCommandLine.h"

#include <QString>

#include <functional>

class LaurelRenderer;

// Carries out a parsed command line: one picture, or one per table row with the project opened once. Failures are
// reported one line each and do not stop the other rows.
class RenderRunner
{
public:
    explicit RenderRunner(const RenderCommandLine &commandLine);

    // Renders everything; 0 when every picture was written, 1 when something failed.
    int run();

    // One line per failure, without a line end: "row 7: ..." for a row, "error: ..." for the project
    // or the table.
    std::function<void(const QString &)> reportFailure;
    // Called before each row of a batch with the row about to be rendered and the number of rows.
    std::function<void(int row, int rows)> reportProgress;

private:
    int runSingle();
    int runBatch();
    void fail(const QString &message) const;
    // Writes the renderer's composition as the command line asks. Throws on failure.
    void write(LaurelRenderer &renderer, const QString &fileName) const;

    const RenderCommandLine &m_commandLine;
};
