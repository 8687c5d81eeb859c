#pragma once

#include "animation/Animation.h"
#include "composition/Composition.h"
#include "export/ExportPipeline.h"
#include "export/PrintExport.h"
#include "model/CorvantaType.h"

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
    // Every option's names, a row of the option table each ("-o", "--output"; "--quiet").
    static QList<QStringList> optionNames();
    // The wreath looks, "index name" a line.
    static QString lookList();
    // The installed templates, "name  title: line / line / line" a line.
    static QString templateList();
    // The format an output name asks for by its extension, any letter case; false for another extension.
    static bool formatForName(const QString &fileName, FileFormat *format);
    // The same for the print and web export: .png, .svg, .pdf, and .jpg or .jpeg (drawn afresh with --sharp).
    static bool printFormatForName(const QString &fileName, FileFormat *format);

    bool helpRequested = false;
    bool listLooks = false; // --list-looks: print the looks and stop
    bool listTemplates = false; // --list-templates: print the templates and stop
    QString projectFile; // the project, or the file of the template --template names
    QString output;
    QString rowsFile;
    // --rows with a .pdf output name without a placeholder: every row a page of that one CMYK PDF.
    bool onePdf = false;
    bool header = false;
    int jobs = 1; // rows rendered at the same time
    bool makeFolder = false; // --mkdir: create the output's folder
    bool quiet = false; // --quiet: no progress and no summary
    bool strict = false; // --strict: a line too wide for the laurel fails its picture
    bool fit = false; // --fit: lines too wide for the laurel are shrunk until they fit
    bool balance = false; // --balance: the lines are centred in the wreath, evenly spaced (drawn outputs)
    // The table: --separator (QChar() to detect it), --encoding (a QStringDecoder name; empty for UTF-8),
    // --empty-cells clear (an empty cell draws its line empty), --safe-names (web-safe {N} in names).
    QChar separator;
    QByteArray encoding;
    bool clearEmptyCells = false;
    bool safeNames = false;

    TExportOptions options;
    // PNG, SVG and PDF, and JPEG with --sharp, are drawn afresh at their size (ExportForPrint) with printOptions;
    // the other outputs enlarge the 800 x 443 capture as the export dialog does, with options.
    bool printExport = false;
    TPrintExportOptions printOptions;
    // --wreath-color, a colour value as the project file keeps them; it becomes printOptions.wreathColor against
    // the composition's palette (system colours).
    bool hasWreathColor = false;
    TColor wreathColor = 0;
    // --look, --paper-color and --finish: they replace the project's look, paper and finish in every format.
    int lookIndex = -1;
    bool hasPaperColor = false;
    TColor paperColor = 0;
    bool hasFinish = false;
    WreathFinish finish = WreathFinish::Flat;
    // --foot: replaces the project's feet in every format.
    bool hasFoot = false;
    WreathFoot foot = WreathFoot::Apart;
    // --text-finish: replaces the project's text finish in every format.
    bool hasTextFinish = false;
    WreathFinish textFinish = WreathFinish::Flat;
    // --animate: the output is a clip (AnimationExport.h) drawn afresh with printOptions, its frames as PNG.
    bool animate = false;
    AnimationOptions animation;
    // --text-color: every line's colour, drawn flat unless --text-finish says otherwise.
    bool hasTextColor = false;
    TColor textColor = 0;
    QString errorString;

    // The project's composition as the command line changes it: look, paper, finish, text finish and colour, and for
    // the enlarged capture the wreath colour.
    void applyLook(Composition *composition) const;

    // The encodings --encoding takes besides UTF-8, "name (aliases)" a line; and a name's QStringDecoder name, or
    // empty when it is none of them ("utf-8" gives "UTF-8").
    static QString encodingList();
    static QByteArray encodingFor(const QString &name);

private:
    bool fail(const QString &message);
    bool parseLookOptions(const QString &look, const QString &paper, const QString &finishName);
    bool parseTextFinish(const QString &name);
    bool parseAnimation(const QString &kind, const QString &duration, const QString &fps, const QString &easing);
    bool parseTextFinish(const QString &name, const QString &color);
    // --backdrop, once the print options are read.
    bool parseBackdrop(const QString &name);
    bool parseTableOptions(const QString &separatorName, const QString &encodingName, const QString &emptyCells);
    // --safe-margin, once the size and --color are read.
    bool setSafeMargin(const QString &text);
    // --min-foil-line, once --foil is read.
    bool setMinFoilLine(const QString &text);
    // --rich-black, once --color is read.
    bool setRichBlack();
    // --cmyk-profile, once --color is read: the file must be a usable CMYK output profile.
    bool setCmykProfile(const QString &path);
    // --marks, once --color is read.
    bool setMarks();
    // --color, --foil, --bleed, --trap and --foil-name, once the print options are read.
    bool parseProductionOptions(
        const QString &color, const QString &foil, const QString &bleed, const QString &trap, const QString &foilName);
    bool parsePrintOptions(const QString &size, const QString &width, const QString &height, const QString &quality,
        const QString &dpi, const QString &background, const QString &color);
};
