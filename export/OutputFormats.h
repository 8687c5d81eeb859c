#pragma once

#include "export/ExportPipeline.h"
#include "export/FileFormat.h"
#include "export/PrintExport.h"
#include "export/RowSource.h"
#include "model/Result.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

// How a format takes one of the print options: never, always, or only when it is written in CMYK.
enum class PrintOptionUse { Never, Always, InCmyk };

// One kind of file the program writes: a row of OutputFormats(). The Export for Print and Web dialog offers the rows
// that are drawn afresh, in table order; the batch tool picks a row by the output's extension and lists them in its
// help.
struct OutputFormatRow
{
    FileFormat format;
    // Writes the composition drawn afresh at the options' size.
    using DrawnWriter = Result<> (*)(const Composition &composition, const TPrintExportOptions &options,
        QIODevice &device, const TProgressCallback &progress);
    // Writes rows of the 800 x 443 capture, enlarged or reduced as the export dialog does.
    using CaptureWriter = Result<> (*)(TRowSource &rows, const TExportOptions &options, QIODevice &device);

    QString name; // in messages: "PNG"
    QString key; // in the settings file, lower case
    QStringList suffixes; // of file names, lower case, the usual first
    QString listName; // in the Export for Print and Web dialog's chooser
    QString filter; // of the file chooser
    bool alpha; // may be transparent
    bool dpi; // the file records the dpi it was drawn at
    bool vector; // outlines, not pixels
    bool quality; // takes a quality
    // Drawn afresh: its writer (nullptr for a capture-only format).
    DrawnWriter drawn;
    // Written from the capture, as the export dialog writes it: its writer (nullptr when not).
    CaptureWriter capture;
    // The print options a format drawn afresh takes: CMYK (else RGB only), bleed around the trimmed size, and foil
    // plates.
    bool cmyk = false;
    PrintOptionUse bleed = PrintOptionUse::Never;
    PrintOptionUse foil = PrintOptionUse::Never;

    QString extension() const { return suffixes.value(0); }
};

// Every format, those drawn afresh first in the order the print dialog offers them, then those only written from the
// capture.
const QList<OutputFormatRow> &OutputFormats();

// The row of a format.
const OutputFormatRow &OutputFormatOf(FileFormat format);
// The rows written from the capture, in table order: the export dialog's image types (JPEG, BMP, GIF).
QList<const OutputFormatRow *> CapturedFormats();
// The row a picture drawn afresh in the format is written by: its own, or PNG for a format never drawn afresh.
const OutputFormatRow &DrawnFormatOf(FileFormat format);
// The row the capture in the format is written by: its own, or JPEG (the export dialog's rule for any other).
const OutputFormatRow &CapturedFormatOf(FileFormat format);
// The row whose suffixes hold the file name's extension, any letter case, or nullptr.
const OutputFormatRow *OutputFormatForName(const QString &fileName);

// Whether a print format takes CMYK, and bleed and foil in the colour given: read from its row.
bool FormatTakesCmyk(FileFormat format);
bool FormatTakesBleed(FileFormat format, TPrintColor color);
bool FormatTakesFoil(FileFormat format, TPrintColor color);

// The extensions of the formats, ".png, .svg, ... or .gif", in table order.
QString OutputSuffixList();
