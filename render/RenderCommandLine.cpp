/*
 * Turns the render tool's arguments into a RenderCommandLine's settings: the project file and OUT,
 * either capture export settings (options) or drawn-afresh print settings (printOptions), look
 * overrides, table settings for --rows, and animation. A single static option table drives
 * tokenizing in parse, the public name list and the options part of --help, so a new option needs
 * a row there and a read of its value in parse. parse collects every option under its first name
 * and returns at once for help and the list commands. Otherwise it checks groups in a fixed order,
 * because later checks read fields that earlier ones set. Each failure goes through fail, which
 * leaves the message in errorString and returns false; applyLook later copies the parsed overrides
 * onto an opened composition.
 */
#include "render/RenderCommandLine.h"

#include "animation/AnimationExport.h"
#include "composition/CompositionSize.h"
#include "composition/WreathLooks.h"
#include "export/ColorProfiles.h"
#include "export/OutputFormats.h"
#include "model/ColorTable.h"
#include "model/ProjectTemplates.h"
#include "render/RenderNamePattern.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>

namespace {

// Every pixel side the tool accepts, for --size, --width and --height on both export paths, lies
// from 1 to this limit, and the messages print it.
constexpr int SizeLimit = ExportSizeLimit;
// Caps both --jobs and the default taken from QThread::idealThreadCount, so a machine that reports
// more processors still renders at most 64 rows at once.
constexpr int MaxJobs = 64;

// Reads a whole decimal number within low..high into *value and leaves *value untouched on any
// failure, so a caller may pass a field that already holds its default. A leading plus is refused,
// so "+5" fails even though its number is in range. Text with other characters, such as "5px",
// fails through toInt's ok flag.
bool parseNumber(const QString &text, int low, int high, int *value)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < low || number > high || text.startsWith(QLatin1Char('+')))
        return false;
    *value = number;
    return true;
}

// Every option once: its names (the first is the one messages use once it is given), the value it takes (none for a
// flag), and its lines in --help. "--name value" and "--name=value" both work for an option that takes a value. A
// row without names is one more entry of the help.
struct OptionSpec
{
    QStringList names;
    // Only its emptiness counts in parse: empty makes the option a flag that refuses a value, and
    // anything else makes it demand one. The text itself is never printed, because helpNames
    // carries the form that --help shows.
    QString value;
    QString helpNames; // the help's left column
    QString help; // the help's right column, lines separated by \n
};

// Built once, on first use, as a function-local static, so findOption can hand out pointers into
// it that stay valid for the rest of the run. The order of the rows is the order of the options in
// --help.
const QList<OptionSpec> &optionTable()
{
    static const QList<OptionSpec> table = {
        {{"-o", "--output"}, "OUT", "-o, --output OUT", "the picture to write; with --rows a name pattern (below)"},
        {{"--size"}, "WxH", "--size WxH", "output size in pixels, each side 1 to 9999 (default 800x443)"},
        {{}, {}, "--size WxHmm, --size WxHin",
            "PNG, SVG, PDF, --sharp JPEG: a size in millimetres or\n"
            "inches, such as 120x66.5mm or 5x2.77in, taken at --dpi;\n"
            "at most 9999 pixels a side at that dpi"},
        {{"--width"}, "W", "--width W", "output width; the height keeps the proportion 800:443"},
        {{"--height"}, "H", "--height H",
            "output height; the width keeps the proportion 800:443\n"
            "(--width and --height together give that exact size)"},
        {{"--quality"}, "Q", "--quality Q", "JPEG quality, 1 to 100 (default 100)"},
        {{"--bmp-depth"}, "D", "--bmp-depth D", "BMP bits per pixel: 1, 4, 8 or 24 (default 24)"},
        {{"--transparent"}, {}, "--transparent", "GIF: the colour of the picture's pixel 1,1 becomes transparent"},
        {{"--sharp"}, {}, "--sharp",
            "JPEG: draw the picture afresh at its size instead of\n"
            "enlarging the 800 x 443 capture"},
        {{"--dpi"}, "N", "--dpi N",
            "PNG, SVG, PDF, --sharp JPEG: resolution, 72 to 1200\n"
            "(default 300); written into PNG and JPEG files"},
        {{"--background"}, "B", "--background B",
            "PNG, SVG, PDF, --sharp JPEG: transparent, white, black or\n"
            "picture (the wreath picture's own paper); default\n"
            "transparent, picture for JPEG (which has no transparency)"},
        {{"--wreath-color"}, "C", "--wreath-color C",
            "the wreath's colour, a name the window's colour lists show\n"
            "(Black, Navy, White, Gold, Bronze, ...) or #RRGGBB (default:\n"
            "the project's, or the wreath style's own)"},
        {{"--look"}, "N|NAME", "--look N|NAME", "draw the wreath look of that index or name (--list-looks)"},
        {{"--paper-color"}, "C", "--paper-color C", "the wreath's paper, as --wreath-color takes it"},
        {{"--finish"}, "F", "--finish F",
            "the wreath's finish: flat, gold, silver, bronze, rose-gold,\n"
            "champagne, platinum or copper"},
        {{"--foot"}, "F", "--foot F",
            "where a drawn look's branches end under its middle: apart\n"
            "(each at its own foot), crossed or bow (a shared bow)"},
        {{"--backdrop"}, "B", "--backdrop B",
            "--background transparent: dark or light, the backdrop the\n"
            "picture will be laid on, which a metal's tones are picked\n"
            "for (default: the wreath's own paper)"},
        {{"--text-finish"}, "F", "--text-finish F",
            "the text's finish, as --finish takes it (flat: each line\n"
            "in its own colour)"},
        {{"--text-color"}, "C", "--text-color C",
            "every line's colour, as --wreath-color takes it, drawn flat\n"
            "(the project's text finish is left off)"},
        {{"--list-looks"}, {}, "--list-looks", "print the wreath looks, index and name, one a line"},
        {{"--template"}, "NAME", "--template NAME",
            "render an installed template (its sample text, or the\n"
            "table's) in place of PROJECT.cva"},
        {{"--list-templates"}, {}, "--list-templates", "print the installed templates, name first, one a line"},
        {{"--color"}, "M", "--color M",
            "PDF: rgb, or cmyk for print (PDF/X-4, colours through a\n"
            "CMYK press profile, black and grey on the black plate)"},
        {{"--foil"}, "F", "--foil F",
            "--color cmyk PDF: wreath, text or all go on a foil plate\n"
            "(spot colour Foil, overprinting, inks knocked out under it)"},
        {{"--safe-margin"}, "L", "--safe-margin L",
            "--color cmyk PDF, --bleed: warn of text this near the\n"
            "trim, such as 3mm (default) or 0 for no check"},
        {{"--rich-black"}, {}, "--rich-black",
            "--color cmyk PDF: a black background as rich black\n"
            "(60/40/40/100), never lines and text"},
        {{"--cmyk-profile"}, "FILE", "--cmyk-profile FILE",
            "--color cmyk PDF: the press's CMYK output profile (ICC),\n"
            "its colours and output intent (default: the built-in\n"
            "Corvanta CMYK, from FOGRA39 data)"},
        {{"--marks"}, {}, "--marks",
            "--color cmyk PDF: crop and registration marks outside the\n"
            "bleed and a slug line naming the job (the page grows)"},
        {{"--foil-name"}, "NAME", "--foil-name NAME", "--foil: the foil plate's spot colour name (default Foil)"},
        {{"--min-foil-line"}, "MM", "--min-foil-line MM",
            "--foil: warn of foil lines and gaps thinner than this, in\n"
            "millimetres (default 0.2; some finishers ask 0.5)"},
        {{"--trap"}, "WIDTH", "--trap WIDTH",
            "--foil: how far the ink around the foil spreads under its\n"
            "edge, such as 0.25pt (default), 0.1mm or 0"},
        {{"--bleed"}, "L", "--bleed L",
            "PNG, --sharp JPEG, --color cmyk PDF: margin on every side\n"
            "that the background fills, such as 3mm or 0.125in"},
        {{"--rows"}, "TABLE.csv", "--rows TABLE.csv",
            "render one picture per row of a CSV table (UTF-8, RFC 4180):\n"
            "column N replaces the text of line N; columns past the\n"
            "lines serve the output name ({4}); the whole table is\n"
            "checked before the first picture"},
        {{"--header"}, {}, "--header", "the table's first row is a header and is skipped"},
        {{"--separator"}, "S", "--separator S",
            "the table's separator: comma, semicolon or tab (default:\n"
            "the one that splits the table's first lines evenly)"},
        {{"--encoding"}, "E", "--encoding E",
            "the table's encoding: utf-8 (default), cp1252, latin1,\n"
            "latin9, cp1250, latin2, cp1251, koi8-r or mac-roman"},
        {{"--empty-cells"}, "keep|clear", "--empty-cells keep|clear",
            "keep: an empty cell keeps the project's text, with a\n"
            "warning (default); clear: it leaves the line empty"},
        {{"--safe-names"}, {}, "--safe-names",
            "{N} in names gives web-safe ASCII: letters transliterated,\n"
            "no spaces, apostrophes or commas (\"Best_Directors_Cut\")"},
        {{"--jobs"}, "N", "--jobs N",
            "render N rows at a time (default: one per processor); fewer\n"
            "when large pictures would need more than 192 MB or half\n"
            "of the available memory"},
        {{"--mkdir"}, {}, "--mkdir", "create OUT's folder when it does not exist"},
        {{"--quiet"}, {}, "--quiet", "no progress and no closing summary, only errors and warnings"},
        {{"--strict"}, {}, "--strict",
            "a warning (a line wider than the laurel, one that shows\n"
            "nothing, capitals too small to print) is a failure\n"
            "(nothing is written); so are the project's and the\n"
            "table's warnings (nothing is rendered)"},
        {{"--fit"}, {}, "--fit",
            "shrink all lines alike until each keeps 2.5 % of the width\n"
            "from the leaves and the block fits the wreath; a long line\n"
            "may break at a space onto an empty line"},
        {{"--balance"}, {}, "--balance",
            "PNG, SVG, PDF, --sharp JPEG: set the lines as one compact\n"
            "block centred in the wreath"},
        {{"--stretch"}, {}, "--stretch",
            "PNG, SVG, PDF, --sharp JPEG: stretch the laurel to a size\n"
            "of another proportion than 800:443 (by default it keeps\n"
            "its own, centred)"},
        {{"--animate"}, "A", "--animate A",
            "a clip instead of a picture: grow, fade or shine (a light\n"
            "sweeping over a metal --finish or --text-finish); OUT ends\n"
            "in .mov (ProRes 4444, alpha), .webm (VP9, alpha), .mp4\n"
            "(H.264, no alpha) or is a .png name with {frame} or\n"
            "{frame:N}; takes the options of PNG output"},
        {{"--duration"}, "S", "--duration S", "--animate: the clip's length in seconds (default 2)"},
        {{"--fps"}, "N", "--fps N", "--animate: frames a second, 1 to 120 (default 25)"},
        {{"--easing"}, "E", "--easing E", "--animate: linear, ease-in, ease-out or ease-in-out (default)"},
        {{"--help", "-h"}, {}, "-h, --help", "show this help"},
    };
    return table;
}

// Matches any of a row's names exactly, so "-o" and "--output" find the same row, while a
// help-only row with no names never matches. parse passes the name with any "=value" already cut
// off.
const OptionSpec *findOption(const QString &name)
{
    for (const OptionSpec &option : optionTable()) {
        if (option.names.contains(name))
            return &option;
    }
    return nullptr;
}

} // namespace

// Every real option's names, one list per option in table order with its first name first.
// Help-only rows are skipped because they name no option of their own.
QList<QStringList> RenderCommandLine::optionNames()
{
    QList<QStringList> names;
    for (const OptionSpec &option : optionTable()) {
        if (!option.names.isEmpty())
            names.append(option.names);
    }
    return names;
}

namespace {

// The options' part of --help: the names in a column of 19 characters and the text beside them, or below them when
// the names fill the column.
QString optionHelp()
{
    // Worked example: "-o, --output OUT" is 16 characters, and 16 < 18, so 3 spaces follow and its
    // text starts at column 21, the same column as indent. Names of 18 characters or more, such as
    // "--size WxHmm, --size WxHin" (26), get a line of their own, and their text starts on the
    // next line at the indent. The strict bound leaves at least two spaces between names and text.
    constexpr int Column = 19;
    const QString indent(2 + Column, QLatin1Char(' '));
    QString text;
    for (const OptionSpec &option : optionTable()) {
        // split always gives at least one part, so lines.first() exists even for an empty help
        // text.
        const QStringList lines = option.help.split(QLatin1Char('\n'));
        text += QLatin1String("  ") + option.helpNames;
        if (option.helpNames.size() < Column - 1)
            text += QString(Column - option.helpNames.size(), QLatin1Char(' ')) + lines.first() + QLatin1Char('\n');
        else
            text += QLatin1Char('\n') + indent + lines.first() + QLatin1Char('\n');
        // Every further help line starts at the indent, under the first line.
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += indent + lines.at(i) + QLatin1Char('\n');
    }
    return text;
}

// "--size" in the old form: whole pixels, WxH.
const QRegularExpression &pixelSizeForm()
{
    // Anchored at both ends, so only digits, one x or X, and digits match: "800x443" matches,
    // while "800 x 443", "120x66.5mm" and "-1x5" do not. It is compiled once and shared by the
    // unit-size test and the capture size parse in parse.
    static const QRegularExpression form(QStringLiteral("^(\\d+)[xX](\\d+)$"));
    return form;
}

} // namespace

// Stores the message and returns false, so every check can end with return fail(...). parse stops
// at the first failure, so errorString holds that failure's message.
bool RenderCommandLine::fail(const QString &message)
{
    errorString = message;
    return false;
}

// True only for a name whose format row can be written from the capture, and *format is written
// only then; the capture path's options.format comes from here.
bool RenderCommandLine::formatForName(const QString &fileName, FileFormat *format)
{
    const OutputFormatRow *row = OutputFormatForName(fileName);
    if (!row || !row->capture)
        return false;
    *format = row->format;
    return true;
}

// The drawn counterpart of formatForName. A format whose row has both flags passes both functions,
// which is what lets --sharp choose between the two paths for it.
bool RenderCommandLine::printFormatForName(const QString &fileName, FileFormat *format)
{
    const OutputFormatRow *row = OutputFormatForName(fileName);
    if (!row || !row->drawn)
        return false;
    *format = row->format;
    return true;
}

// Called last in the print chain, after parsePrintOptions has settled the background, so the check
// sees the final value. --backdrop dark with the default transparent PNG passes, but with
// --background white it fails. An empty name means the option was not given and changes nothing.
bool RenderCommandLine::parseBackdrop(const QString &name)
{
    if (name.isEmpty())
        return true;
    using Backdrop = CompositionRenderOptions::Backdrop;
    // Names compare case-insensitively, so Dark and LIGHT both work.
    if (name.compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0)
        printOptions.backdrop = Backdrop::Dark;
    else if (name.compare(QLatin1String("light"), Qt::CaseInsensitive) == 0)
        printOptions.backdrop = Backdrop::Light;
    else
        return fail(QStringLiteral("unknown backdrop %1: expected dark or light").arg(name));
    if (printOptions.background != TPrintBackground::Transparent)
        return fail(QStringLiteral("--backdrop goes with a transparent background"));
    return true;
}

// Sets defaults, then applies each given value and checks it. Every argument is the raw option
// text, and an empty one means the option was not given. Only the print path calls it, after
// printOptions.format has been read from OUT or set by parseAnimation.
bool RenderCommandLine::parsePrintOptions(const QString &size, const QString &width, const QString &height,
    const QString &quality, const QString &dpi, const QString &background, const QString &color)
{
    TPrintExportOptions &print = printOptions;
    // The batch tool's JPEG quality, as for the enlarged capture; a format without transparency shows the picture.
    print.jpegQuality = 100;
    // The defaults come before the options: a format with alpha starts transparent and the others
    // start on the picture's own paper, as the --background help says. --quality and --background
    // then override these defaults.
    print.background = DrawnFormatOf(print.format).alpha ? TPrintBackground::Transparent : TPrintBackground::Picture;

    if (!dpi.isEmpty()) {
        const Result<int> parsed = ParseDpi(dpi);
        if (!parsed.ok())
            return fail(parsed.message());
        print.size.dpi = parsed.value();
    }
    if (!size.isEmpty()) {
        if (!width.isEmpty() || !height.isEmpty())
            return fail(QStringLiteral("give either --size or --width/--height"));
        const Result<TPrintSize> parsed = ParsePrintSize(size);
        if (!parsed.ok())
            return fail(parsed.message());
        // The parsed size carries a dpi field of its own. The dpi read above is saved and put
        // back, so --size 120x66.5mm --dpi 600 keeps 600 instead of whatever the size parse left
        // there.
        const int chosenDpi = print.size.dpi;
        print.size = parsed.value();
        print.size.dpi = chosenDpi;
    } else if (!width.isEmpty() || !height.isEmpty()) {
        int w = 0, h = 0;
        if (!width.isEmpty() && !parseNumber(width, 1, SizeLimit, &w))
            return fail(QStringLiteral("bad width %1: expected 1 to %2").arg(width).arg(SizeLimit));
        if (!height.isEmpty() && !parseNumber(height, 1, SizeLimit, &h))
            return fail(QStringLiteral("bad height %1: expected 1 to %2").arg(height).arg(SizeLimit));
        // One side alone keeps the composition's proportion within the limit, as for the other formats.
        print.size.width = width.isEmpty() ? qBound(1, WidthForHeight(h), SizeLimit) : w;
        print.size.height = height.isEmpty() ? qBound(1, HeightForWidth(w), SizeLimit) : h;
        // --width and --height take no unit, so this branch sets pixels; a --size with a unit
        // keeps the unit that ParsePrintSize gave it.
        print.size.unit = TSizeUnit::Pixels;
    }
    // Checks the size however it was set, including the untouched default.
    if (const Result<> checked = PrintSizeError(print.size); !checked)
        return fail(checked.message());

    if (!quality.isEmpty()) {
        // The drawn format row decides whether --quality is allowed, and parseNumber writes
        // jpegQuality only when the text is in range.
        if (!DrawnFormatOf(print.format).quality)
            return fail(QStringLiteral("--quality applies to JPEG output only"));
        if (!parseNumber(quality, 1, 100, &print.jpegQuality))
            return fail(QStringLiteral("bad quality %1: expected 1 to 100").arg(quality));
    }
    if (!background.isEmpty()) {
        const Result<TPrintBackground> parsed = ParseBackground(background);
        if (!parsed.ok())
            return fail(parsed.message());
        print.background = parsed.value();
    }
    // Runs even without --background, so the default chosen above is also checked against the
    // format.
    if (const Result<> checked = PrintBackgroundError(print.background, print.format); !checked)
        return fail(checked.message());
    // On the print path the wreath colour is parsed here; the capture path parses the same text in
    // parse instead, so it is read once on either path.
    if (!color.isEmpty()) {
        const Result<TColor> parsed = ParseWreathColor(color);
        if (!parsed.ok())
            return fail(parsed.message());
        hasWreathColor = true;
        wreathColor = parsed.value();
    }
    return true;
}

// Every argument empty means not given. --look tries an index first: "3" within
// 0..WreathLookCount-1 is used as it is. Any other text, including an out-of-range number, is
// compared case-insensitively with every look's display name, and because the loop does not break,
// a later look with the same name wins. lookIndex stays -1 when nothing matches, which is also the
// value applyLook treats as no override.
bool RenderCommandLine::parseLookOptions(const QString &look, const QString &paper, const QString &finishName)
{
    if (!look.isEmpty()) {
        lookIndex = -1;
        if (!parseNumber(look, 0, WreathLookCount - 1, &lookIndex)) {
            for (int i = 0; i < WreathLookCount; ++i) {
                if (look.compare(WreathLooks[i].displayName(), Qt::CaseInsensitive) == 0)
                    lookIndex = i;
            }
        }
        if (lookIndex < 0)
            return fail(QStringLiteral("unknown look %1: expected 0 to %2 or a name --list-looks prints")
                            .arg(look)
                            .arg(WreathLookCount - 1));
    }
    if (!paper.isEmpty()) {
        // The label names the option in ParseColorName's messages. hasPaperColor records that the
        // option was given, since any colour value may be the one wanted.
        const Result<TColor> parsed = ParseColorName(paper, QStringLiteral("paper colour"));
        if (!parsed.ok())
            return fail(parsed.message());
        hasPaperColor = true;
        paperColor = parsed.value();
    }
    if (!finishName.isEmpty()) {
        // WreathFinishFromName writes into a local first, so finish changes only when the name is
        // known.
        WreathFinish parsed = WreathFinish::Flat;
        if (!WreathFinishFromName(finishName, &parsed))
            return fail(QStringLiteral("unknown finish %1: expected %2").arg(finishName, WreathFinishNameList()));
        hasFinish = true;
        finish = parsed;
    }
    return true;
}

// --text-finish is read before --text-color because the colour check below reads hasTextFinish.
// For example, --text-finish gold --text-color Navy fails, while --text-finish flat --text-color
// Navy passes.
bool RenderCommandLine::parseTextFinish(const QString &name, const QString &color)
{
    if (!name.isEmpty()) {
        // Writes textFinish directly. An unknown name makes parse fail as a whole, so the value
        // left there is never used.
        if (!WreathFinishFromName(name, &textFinish))
            return fail(QStringLiteral("unknown text finish %1: expected %2").arg(name, WreathFinishNameList()));
        hasTextFinish = true;
    }
    if (!color.isEmpty()) {
        const Result<TColor> parsed = ParseColorName(color, QStringLiteral("text colour"));
        if (!parsed.ok())
            return fail(parsed.message());
        if (hasTextFinish && textFinish != WreathFinish::Flat)
            return fail(
                QStringLiteral("--text-color draws the text flat: it does not go with --text-finish %1").arg(name));
        hasTextColor = true;
        textColor = parsed.value();
    }
    return true;
}

namespace {

// The encodings a table may come in besides UTF-8: the common single-byte ones, by the names spreadsheets and
// systems give them. The first name is the decoder's.
struct EncodingName
{
    // The name handed to QStringDecoder and returned by encodingFor.
    const char *decoder;
    // The lower-case forms a user may type. encodingFor lower-cases its input before comparing, so
    // every entry here has to stay lower-case to be found.
    QStringList names;
};

// A static built once; its row order is the order that encodingList prints.
const QList<EncodingName> &encodingTable()
{
    static const QList<EncodingName> table = {
        {"UTF-8", {"utf-8", "utf8"}},
        {"windows-1252", {"cp1252", "windows-1252"}},
        {"ISO-8859-1", {"latin1", "iso-8859-1"}},
        {"ISO-8859-15", {"latin9", "iso-8859-15"}},
        {"windows-1250", {"cp1250", "windows-1250"}},
        {"ISO-8859-2", {"latin2", "iso-8859-2"}},
        {"windows-1251", {"cp1251", "windows-1251"}},
        {"KOI8-R", {"koi8-r"}},
        {"macintosh", {"mac-roman", "macintosh"}},
    };
    return table;
}

} // namespace

// Joins each row's names with "/" and the rows with ", ", as in "utf-8/utf8, cp1252/windows-1252,
// ...", for the unknown-encoding message.
QString RenderCommandLine::encodingList()
{
    QStringList names;
    for (const EncodingName &row : encodingTable())
        names.append(row.names.join(QLatin1Char('/')));
    return names.join(QLatin1String(", "));
}

// Trims and lower-cases the name, so " CP1252 " finds windows-1252. An empty result means no row
// matched, and parseTableOptions reports that.
QByteArray RenderCommandLine::encodingFor(const QString &name)
{
    for (const EncodingName &row : encodingTable()) {
        if (row.names.contains(name.trimmed().toLower()))
            return row.decoder;
    }
    return {};
}

// Checks the --rows table settings; each empty argument means not given and leaves its member at
// its default.
bool RenderCommandLine::parseTableOptions(
    const QString &separatorName, const QString &encodingName, const QString &emptyCells)
{
    if (!separatorName.isEmpty()) {
        // Lower-cased first, so COMMA and Tab both match. A real tab character and the two
        // characters backslash and t both mean tab.
        const QString name = separatorName.toLower();
        if (name == QLatin1String(",") || name == QLatin1String("comma"))
            separator = QLatin1Char(',');
        else if (name == QLatin1String(";") || name == QLatin1String("semicolon"))
            separator = QLatin1Char(';');
        else if (name == QLatin1String("\t") || name == QLatin1String("\\t") || name == QLatin1String("tab"))
            separator = QLatin1Char('\t');
        else
            return fail(QStringLiteral("unknown separator %1: expected comma, semicolon or tab").arg(separatorName));
    }
    if (!encodingName.isEmpty()) {
        const QByteArray decoder = encodingFor(encodingName);
        if (decoder.isEmpty())
            return fail(QStringLiteral("unknown encoding %1: expected %2").arg(encodingName, encodingList()));
        // UTF-8 is read by the reader's own decoder, which names a bad byte's row.
        if (decoder != "UTF-8") {
            // The build's codec set may lack one of these encodings; checking here makes the run
            // fail during parsing, before any table is read.
            if (!QStringDecoder(decoder.constData()).isValid())
                return fail(QStringLiteral("this build cannot read %1 text").arg(encodingName));
            // Only a non-UTF-8 decoder is stored, so encoding keeps its default for UTF-8.
            encoding = decoder;
        }
    }
    if (!emptyCells.isEmpty()) {
        // keep, in any letter case, leaves clearEmptyCells as it was; any other word but clear
        // fails.
        if (emptyCells.compare(QLatin1String("clear"), Qt::CaseInsensitive) == 0)
            clearEmptyCells = true;
        else if (emptyCells.compare(QLatin1String("keep"), Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("bad --empty-cells %1: expected keep or clear").arg(emptyCells));
    }
    // parse sets safeNames and rowsFile before calling this, so --safe-names given alone also
    // fails without --rows.
    const bool given = !separatorName.isEmpty() || !encodingName.isEmpty() || !emptyCells.isEmpty() || safeNames;
    if (given && rowsFile.isEmpty())
        return fail(QStringLiteral("--separator, --encoding, --empty-cells and --safe-names go with --rows"));
    return true;
}

// Copies onto an opened composition only the overrides that were given, leaving the project's own
// values for everything else.
void RenderCommandLine::applyLook(Composition *composition) const
{
    if (lookIndex >= 0)
        composition->wreathStyle = lookIndex;
    // The colour is converted through the composition's own palette.
    if (hasPaperColor)
        composition->paperColor = ColorToQColor(paperColor, composition->palette);
    if (hasFinish)
        composition->finish = finish;
    if (hasTextFinish)
        composition->textFinish = textFinish;
    if (hasFoot)
        composition->foot = foot;
    // --text-color paints every line. Unless --text-finish was given, which parseTextFinish then
    // allows only as flat, it also turns the text finish flat.
    if (hasTextColor) {
        for (CompositionLine &line : composition->lines)
            line.color = textColor;
        if (!hasTextFinish)
            composition->textFinish = WreathFinish::Flat;
    }
    // Drawn afresh, the wreath colour goes to the print export's own option, as it always has.
    if (hasWreathColor && !printExport)
        composition->wreathColor = ColorToQColor(wreathColor, composition->palette);
}

// Prints one "index name" line per look; both the index and the name are forms that --look
// accepts.
QString RenderCommandLine::lookList()
{
    QString text;
    for (int i = 0; i < WreathLookCount; ++i)
        text += QStringLiteral("%1 %2\n").arg(i).arg(WreathLooks[i].displayName());
    return text;
}

// Prints one line per installed template: its name, two spaces, its title, a colon, then its
// non-empty lines joined by " / ". Empty lines are dropped, so a template with blank lines does
// not print runs of empty separators.
QString RenderCommandLine::templateList()
{
    QString text;
    for (const ProjectTemplate &found : ProjectTemplates()) {
        QStringList texts;
        for (const QString &line : found.texts) {
            if (!line.isEmpty())
                texts.append(line);
        }
        text += QStringLiteral("%1  %2: %3\n").arg(found.name, found.title, texts.join(QStringLiteral(" / ")));
    }
    return text;
}

// Needs the colour mode and bleed already parsed, which is why parse calls it after
// parseProductionOptions. A bare 0 turns the check off without going through ParseBleed. Any other
// text is read as a length at the print dpi, and a value ending in px is refused even when
// ParseBleed would take it, because the message asks for a length such as 3mm.
bool RenderCommandLine::setSafeMargin(const QString &text)
{
    const Result<double> parsed
        = text.trimmed() == QLatin1String("0") ? Result<double>::success(0) : ParseBleed(text, printOptions.size.dpi);
    if (!parsed.ok() || text.endsWith(QLatin1String("px"), Qt::CaseInsensitive))
        return fail(QStringLiteral("bad safe margin %1: expected a length such as 3mm or 0.125in").arg(text));
    if (printOptions.color != TPrintColor::Cmyk && printOptions.bleedMillimetres <= 0)
        return fail(QStringLiteral("--safe-margin applies to --color cmyk PDF output or with --bleed"));
    printOptions.safeMarginMillimetres = parsed.value();
    return true;
}

// Needs --foil already parsed, so parse calls it after parseProductionOptions. The value is parsed
// first, so malformed text reports its own error before the missing --foil does.
bool RenderCommandLine::setMinFoilLine(const QString &text)
{
    const Result<double> parsed = ParseMinFoilLine(text);
    if (!parsed.ok())
        return fail(parsed.message());
    if (printOptions.foil == TFoil::None)
        return fail(QStringLiteral("--min-foil-line applies with --foil only"));
    printOptions.minFoilLineMillimetres = parsed.value();
    return true;
}

// Loads the profile only to check that it can be used, then stores only the path, so an unusable
// file fails while the arguments are parsed.
bool RenderCommandLine::setCmykProfile(const QString &path)
{
    if (printOptions.color != TPrintColor::Cmyk)
        return fail(QStringLiteral("--cmyk-profile needs PDF output with --color cmyk"));
    if (const Result<TCmykProfile> profile = CmykProfile(path); !profile)
        return fail(QStringLiteral("--cmyk-profile %1 cannot be used: %2").arg(path, profile.message()));
    printOptions.cmykProfile = path;
    return true;
}

// Like setRichBlack, it is valid only after parseProductionOptions has set the colour mode to
// CMYK.
bool RenderCommandLine::setMarks()
{
    if (printOptions.color != TPrintColor::Cmyk)
        return fail(QStringLiteral("--marks needs PDF output with --color cmyk"));
    printOptions.marks = true;
    return true;
}

bool RenderCommandLine::setRichBlack()
{
    if (printOptions.color != TPrintColor::Cmyk)
        return fail(QStringLiteral("--rich-black needs PDF output with --color cmyk"));
    printOptions.richBlack = true;
    return true;
}

// The order matters. --color comes first because --foil asks FormatTakesFoil with the colour just
// set, and --foil comes before --foil-name and --trap, which both need a foil. --bleed is read at
// the dpi that parsePrintOptions settled. Each value is parsed before its precondition is checked,
// so malformed text reports the parse error first.
bool RenderCommandLine::parseProductionOptions(
    const QString &color, const QString &foil, const QString &bleed, const QString &trap, const QString &foilName)
{
    TPrintExportOptions &print = printOptions;
    if (!color.isEmpty()) {
        const Result<TPrintColor> parsed = ParsePrintColor(color);
        if (!parsed.ok())
            return fail(parsed.message());
        if (!FormatTakesCmyk(print.format))
            return fail(QStringLiteral("--color applies to PDF output only"));
        print.color = parsed.value();
    }
    if (!foil.isEmpty()) {
        const Result<TFoil> parsed = ParseFoil(foil);
        if (!parsed.ok())
            return fail(parsed.message());
        if (!FormatTakesFoil(print.format, print.color))
            return fail(QStringLiteral("--foil needs PDF output with --color cmyk"));
        print.foil = parsed.value();
    }
    if (!foilName.isEmpty()) {
        const Result<QString> parsed = ParseFoilName(foilName);
        if (!parsed.ok())
            return fail(parsed.message());
        if (print.foil == TFoil::None)
            return fail(QStringLiteral("--foil-name applies with --foil only"));
        print.foilName = parsed.value();
    }
    if (!trap.isEmpty()) {
        const Result<double> parsed = ParseTrap(trap);
        if (!parsed.ok())
            return fail(parsed.message());
        if (print.foil == TFoil::None)
            return fail(QStringLiteral("--trap applies with --foil only"));
        print.trapPoints = parsed.value();
    }
    if (!bleed.isEmpty()) {
        const Result<double> parsed = ParseBleed(bleed, print.size.dpi);
        if (!parsed.ok())
            return fail(parsed.message());
        print.bleedMillimetres = parsed.value();
        // There are two checks with two messages: a format whose bleed use is Never gets the
        // general message, and a format that takes a bleed only in CMYK gets the --color cmyk one.
        if (DrawnFormatOf(print.format).bleed == PrintOptionUse::Never)
            return fail(QStringLiteral("--bleed applies to PNG, --sharp JPEG and --color cmyk PDF output"));
        if (!FormatTakesBleed(print.format, print.color))
            return fail(QStringLiteral("--bleed for PDF output needs --color cmyk"));
    }
    // A final check on the whole set, run even when none of these options was given.
    if (const Result<> checked = PrintProductionError(print); !checked)
        return fail(checked.message());
    return true;
}

// Reads --animate and its companions. Every argument is raw text, and an empty one means not
// given. With a kind given, it also moves the run onto the print path with PNG options.
bool RenderCommandLine::parseAnimation(
    const QString &kind, const QString &duration, const QString &fps, const QString &easing)
{
    if (kind.isEmpty()) {
        // Without --animate, any of its three companions or a {frame} placeholder in OUT is a
        // usage error, so a forgotten --animate is reported instead of ignored.
        for (const QString &option : {duration, fps, easing}) {
            if (!option.isEmpty())
                return fail(QStringLiteral("--duration, --fps and --easing go with --animate"));
        }
        if (output.contains(QLatin1String("{frame")))
            return fail(QStringLiteral("{frame} in the output name goes with --animate"));
        return true;
    }
    animate = true;
    if (!AnimationKindFromName(kind, &animation.kind))
        return fail(QStringLiteral("unknown animation %1: expected grow, fade or shine").arg(kind));
    // An unreadable duration becomes -1, and an fps that parseNumber refuses (not a number, or
    // outside MinFps..MaxFps) becomes 0. AnimationOptionsError then judges these values together
    // with the defaults and gives one message.
    if (!duration.isEmpty()) {
        bool ok = false;
        animation.duration = duration.toDouble(&ok);
        if (!ok)
            animation.duration = -1;
    }
    if (!fps.isEmpty() && !parseNumber(fps, AnimationOptions::MinFps, AnimationOptions::MaxFps, &animation.fps))
        animation.fps = 0;
    if (const Result<> checked = AnimationOptionsError(animation); !checked)
        return fail(QStringLiteral("bad --duration or --fps: %1").arg(checked.message()));
    if (!easing.isEmpty() && !AnimationEasingFromName(easing, &animation.easing))
        return fail(QStringLiteral("unknown easing %1: expected linear, ease-in, ease-out or ease-in-out").arg(easing));
    if (const Result<> checked = AnimationNameError(output); !checked)
        return fail(checked.message());
    // A clip is drawn afresh with the PNG print options. parse depends on this format because,
    // when animating, it skips reading a format from OUT.
    printExport = true;
    printOptions.format = FileFormat::Png;
    return true;
}

// Splits the arguments into options and one positional project file, then checks them group by
// group. It returns false through fail at the first problem and reads nothing further; on success
// the public fields describe the whole run.
bool RenderCommandLine::parse(const QStringList &arguments)
{
    QHash<QString, QString> given; // by the option's first name: its value, empty for a flag
    QStringList positional;

    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        QString value;
        bool hasValue = false;
        // "--" ends the options: everything after it is positional, so a project whose name starts
        // with "-" can still be given.
        if (name == QLatin1String("--")) {
            positional += arguments.mid(i + 1);
            break;
        }
        // A bare "-" counts as positional, not as an option.
        if (!name.startsWith(QLatin1Char('-')) || name == QLatin1String("-")) {
            positional.append(name);
            continue;
        }
        // Only a long option splits at "=": "--dpi=600" gives the name --dpi and the value 600,
        // while "-o=x.png" stays whole and fails as an unknown option.
        const int equals = int(name.indexOf(QLatin1Char('=')));
        if (name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
            hasValue = true;
        }
        const OptionSpec *option = findOption(name);
        if (!option)
            return fail(QStringLiteral("unknown option %1").arg(name));
        if (option->value.isEmpty()) {
            if (hasValue)
                return fail(QStringLiteral("%1 takes no value").arg(name));
        } else {
            if (!hasValue) {
                if (i + 1 >= arguments.size())
                    return fail(QStringLiteral("%1 needs a value").arg(name));
                // Without "=", the next argument is the value whatever it looks like, so "-o
                // -x.png" writes to -x.png; i moves past that argument.
                value = arguments.at(++i);
            }
            // An empty value is a mistake in the calling script, never a request for the default.
            if (value.isEmpty())
                return fail(QStringLiteral("%1 needs a value, not an empty one").arg(name));
        }
        // Stored under the first name, so -o and --output count as the same option for the repeat
        // check and for the reads below. Only --help may repeat, so "-h --help" is accepted.
        name = option->names.first();
        if (given.contains(name) && name != QLatin1String("--help"))
            return fail(QStringLiteral("%1 is given twice").arg(name));
        given.insert(name, value);
    }
    // Every value is read before any check; for a flag only its presence counts.
    helpRequested = given.contains(QStringLiteral("--help"));
    listLooks = given.contains(QStringLiteral("--list-looks"));
    listTemplates = given.contains(QStringLiteral("--list-templates"));
    output = given.value(QStringLiteral("-o"));
    rowsFile = given.value(QStringLiteral("--rows"));
    header = given.contains(QStringLiteral("--header"));
    const QString size = given.value(QStringLiteral("--size"));
    const QString width = given.value(QStringLiteral("--width"));
    const QString height = given.value(QStringLiteral("--height"));
    const QString quality = given.value(QStringLiteral("--quality"));
    const QString depth = given.value(QStringLiteral("--bmp-depth"));
    const QString jobCount = given.value(QStringLiteral("--jobs"));
    const QString dpi = given.value(QStringLiteral("--dpi"));
    const QString background = given.value(QStringLiteral("--background"));
    const QString color = given.value(QStringLiteral("--wreath-color"));
    const QString colorMode = given.value(QStringLiteral("--color"));
    const QString foil = given.value(QStringLiteral("--foil"));
    const QString bleed = given.value(QStringLiteral("--bleed"));
    const QString trap = given.value(QStringLiteral("--trap"));
    const QString foilName = given.value(QStringLiteral("--foil-name"));
    const QString minFoilLine = given.value(QStringLiteral("--min-foil-line"));
    const bool richBlack = given.contains(QStringLiteral("--rich-black"));
    const bool hasCmykProfile = given.contains(QStringLiteral("--cmyk-profile"));
    const bool marks = given.contains(QStringLiteral("--marks"));
    const QString cmykProfile = given.value(QStringLiteral("--cmyk-profile"));
    const QString safeMargin = given.value(QStringLiteral("--safe-margin"));
    const QString backdrop = given.value(QStringLiteral("--backdrop"));
    const bool transparent = given.contains(QStringLiteral("--transparent"));
    const bool sharp = given.contains(QStringLiteral("--sharp"));
    makeFolder = given.contains(QStringLiteral("--mkdir"));
    quiet = given.contains(QStringLiteral("--quiet"));
    strict = given.contains(QStringLiteral("--strict"));
    fit = given.contains(QStringLiteral("--fit"));
    balance = given.contains(QStringLiteral("--balance"));
    safeNames = given.contains(QStringLiteral("--safe-names"));
    printOptions.stretch = given.contains(QStringLiteral("--stretch"));
    // Help and the list commands return before any validation, so --help with a bad --size still
    // succeeds; only unknown, valueless and repeated options failed above.
    if (helpRequested || listLooks || listTemplates)
        return true;
    if (!parseLookOptions(given.value(QStringLiteral("--look")), given.value(QStringLiteral("--paper-color")),
            given.value(QStringLiteral("--finish"))))
        return false;
    if (!parseTextFinish(given.value(QStringLiteral("--text-finish")), given.value(QStringLiteral("--text-color"))))
        return false;
    if (const QString name = given.value(QStringLiteral("--foot")); !name.isEmpty()) {
        const QStringList feet = {QStringLiteral("apart"), QStringLiteral("crossed"), QStringLiteral("bow")};
        // WreathFoot(index) converts the position in this list, so the order apart, crossed, bow
        // is the mapping itself.
        const int index = int(feet.indexOf(name.toLower()));
        if (index < 0)
            return fail(QStringLiteral("unknown foot %1: expected apart, crossed or bow").arg(name));
        hasFoot = true;
        foot = WreathFoot(index);
    }
    if (!parseTableOptions(given.value(QStringLiteral("--separator")), given.value(QStringLiteral("--encoding")),
            given.value(QStringLiteral("--empty-cells"))))
        return false;

    // --template stands in for the project file: the template's installed path becomes the single
    // positional argument, so giving both is refused.
    if (given.contains(QStringLiteral("--template"))) {
        const QString name = given.value(QStringLiteral("--template"));
        if (!positional.isEmpty())
            return fail(QStringLiteral("a project file or --template, not both (got %1)").arg(positional.first()));
        const ProjectTemplate found = FindProjectTemplate(name);
        // An empty path is taken to mean there is no such template.
        if (found.path.isEmpty())
            return fail(QStringLiteral("unknown template %1: expected a name --list-templates prints").arg(name));
        positional.append(found.path);
    }
    if (positional.isEmpty())
        return fail(QStringLiteral("no project file given"));
    if (positional.size() > 1)
        return fail(QStringLiteral("one project file at a time (also got %1)").arg(positional.at(1)));
    projectFile = positional.first();
    if (projectFile.isEmpty())
        return fail(QStringLiteral("the project file's name is empty"));
    if (output.isEmpty())
        return fail(QStringLiteral("no output file given (-o OUT)"));
    // Animation is settled before the format because an animated OUT, such as .mov or a {frame}
    // PNG name, is not looked up in the format tables; with animate true, both lookups below are
    // skipped.
    if (!parseAnimation(given.value(QStringLiteral("--animate")), given.value(QStringLiteral("--duration")),
            given.value(QStringLiteral("--fps")), given.value(QStringLiteral("--easing"))))
        return false;
    // printFormatForName runs whenever there is no animation, so printOptions.format is set for
    // any drawn name even when the capture path is later chosen. The error is raised only when
    // neither table knows the name.
    const bool oldFormat = !animate && formatForName(output, &options.format);
    if (!animate && !printFormatForName(output, &printOptions.format) && !oldFormat)
        return fail(
            QStringLiteral("cannot tell the format of %1: the name must end in %2").arg(output, OutputSuffixList()));
    // The run is drawn afresh when animating, when the name's format has no capture row (the help
    // lists PNG, SVG and PDF), or for a JPEG with --sharp; a plain .jpg stays on the capture path.
    printExport = animate || !oldFormat || (sharp && printOptions.format == FileFormat::Jpeg);
    // --sharp on a capture-only format leaves printExport false and fails here. With animate it
    // needs the separate check below, because animate alone already made printExport true.
    if (sharp && !printExport)
        return fail(QStringLiteral("--sharp applies to JPEG output only (PNG, SVG and PDF are always drawn afresh)"));
    if (sharp && animate)
        return fail(QStringLiteral("--sharp applies to JPEG output only"));

    // The output name is parsed as a pattern even without --rows, so placeholders without a table
    // are caught below.
    const Result<RenderNamePattern> parsedPattern = RenderNamePattern::parse(output);
    if (!parsedPattern.ok())
        return fail(parsedPattern.message());
    const RenderNamePattern &pattern = parsedPattern.value();
    if (rowsFile.isEmpty() && pattern.hasPlaceholders())
        return fail(QStringLiteral("placeholders in the output name need a table (--rows TABLE.csv)"));
    // A PDF name without a placeholder takes every row as a page of one document.
    onePdf = !rowsFile.isEmpty() && !pattern.hasPlaceholders() && !animate
        && output.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    // For example, --rows winners.csv -o all.pdf gives one PDF with many pages, while -o award.png
    // with the same table fails here, because every row would write the same file.
    if (!rowsFile.isEmpty() && !pattern.hasPlaceholders() && !onePdf)
        return fail(QStringLiteral("with --rows every row needs its own name: put {row} or {N} in the output name"));
    if (header && rowsFile.isEmpty())
        return fail(QStringLiteral("--header goes with --rows"));

    // The default is bounded to 1..MaxJobs, so even a large machine runs at most 64 rows at once.
    if (jobCount.isEmpty())
        jobs = qBound(1, QThread::idealThreadCount(), MaxJobs);
    else if (!parseNumber(jobCount, 1, MaxJobs, &jobs))
        return fail(QStringLiteral("bad job count %1: expected 1 to %2").arg(jobCount).arg(MaxJobs));

    // On the capture path the wreath colour is parsed here; parsePrintOptions parses the same text
    // on the print path.
    if (!printExport && !color.isEmpty()) {
        const Result<TColor> parsed = ParseWreathColor(color);
        if (!parsed.ok())
            return fail(parsed.message());
        hasWreathColor = true;
        wreathColor = parsed.value();
    }
    if (printExport) {
        if (transparent)
            return fail(QStringLiteral("--transparent applies to GIF output only (use --background transparent)"));
        if (!depth.isEmpty())
            return fail(QStringLiteral("--bmp-depth applies to BMP output only"));
        // && stops at the first failure and fixes the order: size, dpi and background first; then
        // colour mode, foil and bleed; then the setters that need CMYK, a bleed or a foil; and
        // last the backdrop, which needs the final background.
        return parsePrintOptions(size, width, height, quality, dpi, background, color)
            && parseProductionOptions(colorMode, foil, bleed, trap, foilName) && (!richBlack || setRichBlack())
            && (!hasCmykProfile || setCmykProfile(cmykProfile)) && (!marks || setMarks())
            && (safeMargin.isEmpty() || setSafeMargin(safeMargin))
            && (minFoilLine.isEmpty() || setMinFoilLine(minFoilLine)) && parseBackdrop(backdrop);
    }
    // The capture path takes none of the production options, and one message covers all of them.
    if (!colorMode.isEmpty() || !foil.isEmpty() || !bleed.isEmpty() || !trap.isEmpty() || !foilName.isEmpty()
        || richBlack || !safeMargin.isEmpty() || !minFoilLine.isEmpty() || hasCmykProfile || marks)
        return fail(QStringLiteral("--color, --foil, --trap and --bleed apply to PNG, PDF and --sharp JPEG output"));
    // The enlarged capture takes none of the print options; a JPEG takes them with --sharp.
    const bool unitSize = !size.isEmpty() && !pixelSizeForm().match(size).hasMatch() && ParsePrintSize(size).ok();
    // Reports the first print-only option given, in the order listed, with the --sharp hint for
    // JPEG. Inside the loop, given is the pair's flag, not the option map.
    for (const auto &[given, option] : {std::pair(!dpi.isEmpty(), "--dpi"), std::pair(balance, "--balance"),
             std::pair(printOptions.stretch, "--stretch"), std::pair(!background.isEmpty(), "--background"),
             std::pair(!backdrop.isEmpty(), "--backdrop"), std::pair(unitSize, "--size with a unit")}) {
        if (!given)
            continue;
        if (options.format == FileFormat::Jpeg)
            return fail(QStringLiteral("%1 needs --sharp for JPEG output").arg(QLatin1String(option)));
        return fail(QStringLiteral("%1 applies to PNG, SVG, PDF and --sharp JPEG output").arg(QLatin1String(option)));
    }

    // A capture size takes the pixel form only. A unit size was refused above, so a failure here
    // comes from malformed text such as 800x or 0x443.
    if (!size.isEmpty()) {
        if (!width.isEmpty() || !height.isEmpty())
            return fail(QStringLiteral("give either --size or --width/--height"));
        const QRegularExpressionMatch match = pixelSizeForm().match(size);
        if (!match.hasMatch() || !parseNumber(match.captured(1), 1, SizeLimit, &options.width)
            || !parseNumber(match.captured(2), 1, SizeLimit, &options.height))
            return fail(QStringLiteral("bad size %1: expected WxH with both from 1 to %2").arg(size).arg(SizeLimit));
    }
    // This is reached with --size empty only, because --size together with either of these options
    // failed above.
    if (!width.isEmpty() && !parseNumber(width, 1, SizeLimit, &options.width))
        return fail(QStringLiteral("bad width %1: expected 1 to %2").arg(width).arg(SizeLimit));
    if (!height.isEmpty() && !parseNumber(height, 1, SizeLimit, &options.height))
        return fail(QStringLiteral("bad height %1: expected 1 to %2").arg(height).arg(SizeLimit));
    // One side alone keeps the composition's proportion, as the dialog's aspect-ratio lock does: the lock sets the
    // other field, which holds 1 to 9999, so a height above 5537 gives the widest picture there is.
    if (!width.isEmpty() && height.isEmpty())
        options.height = qBound(1, HeightForWidth(options.width), SizeLimit);
    if (width.isEmpty() && !height.isEmpty())
        options.width = qBound(1, WidthForHeight(options.height), SizeLimit);

    if (!quality.isEmpty()) {
        // The capture format row decides whether --quality is allowed, separately from the drawn
        // row used on the print path.
        if (!CapturedFormatOf(options.format).quality)
            return fail(QStringLiteral("--quality applies to JPEG output only"));
        if (!parseNumber(quality, 1, 100, &options.jpegQuality))
            return fail(QStringLiteral("bad quality %1: expected 1 to 100").arg(quality));
    }
    if (!depth.isEmpty()) {
        if (options.format != FileFormat::Bmp)
            return fail(QStringLiteral("--bmp-depth applies to BMP output only"));
        // parseNumber first enforces the range 1..24, then the set of allowed depths: 16 passes
        // the range and fails the set.
        if (!parseNumber(depth, 1, 24, &options.bmpBits)
            || (options.bmpBits != 1 && options.bmpBits != 4 && options.bmpBits != 8 && options.bmpBits != 24))
            return fail(QStringLiteral("bad BMP depth %1: expected 1, 4, 8 or 24").arg(depth));
    }
    // Accepted for GIF only; it sets a flag and reads no colour value.
    if (transparent) {
        if (options.format != FileFormat::Gif)
            return fail(QStringLiteral("--transparent applies to GIF output only"));
        options.gifTransparent = true;
    }
    return true;
}

// Builds the whole --help page. The format lines come from the format table, so a new output
// format shows up here without editing this text.
QString RenderCommandLine::helpText()
{
    // The formats by their extensions, from the format table: those written from the capture, those only drawn
    // afresh, and those drawn afresh with --sharp.
    QStringList capture, drawn, sharp;
    // Sorts each format row by its two flags: rows with a capture flag go in the first list,
    // drawn-only rows go in the second, and rows with both flags also appear in the third under
    // their first suffix with --sharp.
    for (const OutputFormatRow &row : OutputFormats()) {
        QStringList suffixes;
        for (const QString &suffix : row.suffixes)
            suffixes.append(QLatin1Char('.') + suffix);
        if (row.capture)
            capture.append(suffixes.join(QLatin1String(" or ")));
        if (row.drawn && !row.capture)
            drawn.append(suffixes.join(QLatin1String(" or ")));
        if (row.drawn && row.capture)
            sharp.append(suffixes.first() + QLatin1String(" with --sharp"));
    }
    // Pads the joined suffixes to 27 characters after a two-space indent, so each description
    // starts 29 characters in. leftJustified only pads and never cuts, so a longer list pushes its
    // description to the right.
    const auto column = [](const QStringList &names) {
        return QLatin1String("  ") + names.join(QLatin1String(", ")).leftJustified(27);
    };
    return QStringLiteral("Usage: corvanta-render PROJECT.cva -o OUT [options]\n"
                          "\n"
                          "Renders a Corvanta project without a window. The format follows OUT's extension:\n")
        + column(capture)
        + QStringLiteral("as the export dialog saves it: the 800 x 443 picture,\n"
                         "                             enlarged or reduced to the size\n")
        + column(drawn)
        + QStringLiteral("drawn afresh at the size for print and web: sharp\n"
                         "                             edges, the wreath in any colour, a transparent\n"
                         "                             background; SVG and PDF hold outlines only\n")
        + column(sharp)
        + QStringLiteral("a JPEG drawn afresh in the same way\n"
                         "\n"
                         "Options:\n")
        + optionHelp()
        + QStringLiteral("\n"
                         "In a batch, OUT's file name takes placeholders: {row} is the row number (1 for\n"
                         "the first data row), {row:N} the same padded with zeros to N digits (1 to 9),\n"
                         "and {N} the text of column N, made safe for a file name (past 60 characters\n"
                         "cut at a word). Columns past the project's lines may serve the names alone.\n"
                         "\n"
                         "OUT's folder must exist (or give --mkdir). While stderr is a terminal a batch\n"
                         "shows its progress there; every run that renders ends with a summary line\n"
                         "(\"3 written, 0 failed, 0 warnings in 1.2 s\") unless --quiet is given.\n"
                         "\n"
                         "Examples:\n"
                         "  corvanta-render award.cva -o award.jpg --width 1600\n"
                         "  corvanta-render award.cva -o award.png --size 150x83mm --dpi 300 \\\n"
                         "      --wreath-color '#D4AF37'\n"
                         "  corvanta-render award.cva -o award.pdf --size 5x2.77in --background white\n"
                         "  corvanta-render award.cva --rows winners.csv --header -o 'out/{row:3}-{1}.jpg'\n"
                         "  corvanta-render award.cva -o award.mov --animate grow --size 1920x1063\n"
                         "\n"
                         "Exit status: 0 when every picture was written, 1 when something failed, 2 for bad usage.\n");
}
