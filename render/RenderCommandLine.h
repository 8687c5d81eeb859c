#pragma once

#include "export/ExportPipeline.h"

#include <QString>
#include <QStringList>

// The renderer's command line: one project, the output name (a pattern in a batch), the export dialog's choices and
// the batch table.
class RenderCommandLine
{
public:
    // Parses the arguments without the program name. False for bad usage, with errorString set; a request for help
    // parses successfully with helpRequested set.
    bool parse(const QStringList &arguments);

    static QString helpText();
    // The format an output name asks for by its extension, any letter case; false for another extension.
    static bool formatForName(const QString &fileName, TExportOptions::Format *format);

    bool helpRequested = false;
    QString projectFile;
    QString output;
    QString rowsFile;
    bool header = false;
    TExportOptions options;
    QString errorString;

private:
    bool fail(const QString &message);
};
