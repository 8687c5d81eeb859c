#include "render/RenderCommandLine.h"

#include "composition/CompositionSize.h"
#include "render/RenderNamePattern.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace {

constexpr int SizeLimit = ExportSizeLimit;
constexpr int MaxJobs = 64;

bool parseNumber(const QString &text, int low, int high, int *value)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < low || number > high || text.startsWith(QLatin1Char('+')))
        return false;
    *value = number;
    return true;
}

// Options that take a value; "--name value" and "--name=value" both work.
const QStringList ValueOptions = {QStringLiteral("-o"), QStringLiteral("--output"), QStringLiteral("--size"),
    QStringLiteral("--width"), QStringLiteral("--height"), QStringLiteral("--quality"), QStringLiteral("--bmp-depth"),
    QStringLiteral("--rows"), QStringLiteral("--jobs"), QStringLiteral("--dpi"), QStringLiteral("--background"),
    QStringLiteral("--wreath-color")};
const QStringList FlagOptions = {QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("--transparent"),
    QStringLiteral("--header"), QStringLiteral("--sharp")};

// "--size" in the old form: whole pixels, WxH.
const QRegularExpression &pixelSizeForm()
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)[xX](\\d+)$"));
    return form;
}

} // namespace

bool RenderCommandLine::fail(const QString &message)
{
    errorString = message;
    return false;
}

bool RenderCommandLine::formatForName(const QString &fileName, TExportOptions::Format *format)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        *format = TExportOptions::Jpeg;
    else if (suffix == QLatin1String("bmp"))
        *format = TExportOptions::Bmp;
    else if (suffix == QLatin1String("gif"))
        *format = TExportOptions::Gif;
    else
        return false;
    return true;
}

bool RenderCommandLine::printFormatForName(const QString &fileName, TPrintFormat *format)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png"))
        *format = TPrintFormat::Png;
    else if (suffix == QLatin1String("svg"))
        *format = TPrintFormat::Svg;
    else if (suffix == QLatin1String("pdf"))
        *format = TPrintFormat::Pdf;
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        *format = TPrintFormat::Jpeg;
    else
        return false;
    return true;
}

bool RenderCommandLine::parsePrintOptions(const QString &size, const QString &width, const QString &height,
    const QString &quality, const QString &dpi, const QString &background, const QString &color)
{
    TPrintExportOptions &print = printOptions;
    const bool jpeg = print.format == TPrintFormat::Jpeg;
    // The batch tool's JPEG quality, as for the enlarged capture.
    print.jpegQuality = 100;
    print.background = jpeg ? TPrintBackground::Picture : TPrintBackground::Transparent;

    if (!dpi.isEmpty()) {
        const TParsed<int> parsed = ParseDpi(dpi);
        if (!parsed.ok())
            return fail(parsed.error);
        print.size.dpi = parsed.value;
    }
    if (!size.isEmpty()) {
        if (!width.isEmpty() || !height.isEmpty())
            return fail(QStringLiteral("give either --size or --width/--height"));
        const TParsed<TPrintSize> parsed = ParsePrintSize(size);
        if (!parsed.ok())
            return fail(parsed.error);
        const int chosenDpi = print.size.dpi;
        print.size = parsed.value;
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
        print.size.unit = TSizeUnit::Pixels;
    }
    if (const QString error = PrintSizeError(print.size); !error.isEmpty())
        return fail(error);

    if (!quality.isEmpty()) {
        if (!jpeg)
            return fail(QStringLiteral("--quality applies to JPEG output only"));
        if (!parseNumber(quality, 1, 100, &print.jpegQuality))
            return fail(QStringLiteral("bad quality %1: expected 1 to 100").arg(quality));
    }
    if (!background.isEmpty()) {
        const TParsed<TPrintBackground> parsed = ParseBackground(background);
        if (!parsed.ok())
            return fail(parsed.error);
        print.background = parsed.value;
    }
    if (const QString error = PrintBackgroundError(print.background, print.format); !error.isEmpty())
        return fail(error);
    if (!color.isEmpty()) {
        const TParsed<TColor> parsed = ParseWreathColor(color);
        if (!parsed.ok())
            return fail(parsed.error);
        hasWreathColor = true;
        wreathColor = parsed.value;
    }
    return true;
}

bool RenderCommandLine::parse(const QStringList &arguments)
{
    QString size, width, height, quality, depth, jobCount, dpi, background, color;
    bool transparent = false;
    bool sharp = false;
    QStringList seen;
    QStringList positional;

    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        QString value;
        bool hasValue = false;
        if (name == QLatin1String("--")) {
            positional += arguments.mid(i + 1);
            break;
        }
        if (!name.startsWith(QLatin1Char('-')) || name == QLatin1String("-")) {
            positional.append(name);
            continue;
        }
        const int equals = int(name.indexOf(QLatin1Char('=')));
        if (name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
            hasValue = true;
        }
        if (FlagOptions.contains(name)) {
            if (hasValue)
                return fail(QStringLiteral("%1 takes no value").arg(name));
        } else if (ValueOptions.contains(name)) {
            if (!hasValue) {
                if (i + 1 >= arguments.size())
                    return fail(QStringLiteral("%1 needs a value").arg(name));
                value = arguments.at(++i);
            }
            // An empty value is a mistake in the calling script, never a request for the default.
            if (value.isEmpty())
                return fail(QStringLiteral("%1 needs a value, not an empty one").arg(name));
        } else {
            return fail(QStringLiteral("unknown option %1").arg(name));
        }
        if (name == QLatin1String("--output"))
            name = QStringLiteral("-o");
        if (name == QLatin1String("-h"))
            name = QStringLiteral("--help");
        if (seen.contains(name) && name != QLatin1String("--help"))
            return fail(QStringLiteral("%1 is given twice").arg(name));
        seen.append(name);

        if (name == QLatin1String("--help"))
            helpRequested = true;
        else if (name == QLatin1String("-o"))
            output = value;
        else if (name == QLatin1String("--size"))
            size = value;
        else if (name == QLatin1String("--width"))
            width = value;
        else if (name == QLatin1String("--height"))
            height = value;
        else if (name == QLatin1String("--quality"))
            quality = value;
        else if (name == QLatin1String("--bmp-depth"))
            depth = value;
        else if (name == QLatin1String("--rows"))
            rowsFile = value;
        else if (name == QLatin1String("--jobs"))
            jobCount = value;
        else if (name == QLatin1String("--transparent"))
            transparent = true;
        else if (name == QLatin1String("--header"))
            header = true;
        else if (name == QLatin1String("--sharp"))
            sharp = true;
        else if (name == QLatin1String("--dpi"))
            dpi = value;
        else if (name == QLatin1String("--background"))
            background = value;
        else if (name == QLatin1String("--wreath-color"))
            color = value;
    }
    if (helpRequested)
        return true;

    if (positional.isEmpty())
        return fail(QStringLiteral("no project file given"));
    if (positional.size() > 1)
        return fail(QStringLiteral("one project file at a time (also got %1)").arg(positional.at(1)));
    projectFile = positional.first();
    if (projectFile.isEmpty())
        return fail(QStringLiteral("the project file's name is empty"));
    if (output.isEmpty())
        return fail(QStringLiteral("no output file given (-o OUT)"));
    const bool oldFormat = formatForName(output, &options.format);
    if (!printFormatForName(output, &printOptions.format) && !oldFormat)
        return fail(QStringLiteral("cannot tell the format of %1: the name must end in .png, .svg, .pdf, .jpg, .jpeg, "
                                   ".bmp or .gif")
                        .arg(output));
    printExport = !oldFormat || (sharp && printOptions.format == TPrintFormat::Jpeg);
    if (sharp && !printExport)
        return fail(QStringLiteral("--sharp applies to JPEG output only (PNG, SVG and PDF are always drawn afresh)"));

    RenderNamePattern pattern;
    if (!pattern.setPattern(output))
        return fail(pattern.errorString());
    if (rowsFile.isEmpty() && pattern.hasPlaceholders())
        return fail(QStringLiteral("placeholders in the output name need a table (--rows TABLE.csv)"));
    if (!rowsFile.isEmpty() && !pattern.hasPlaceholders())
        return fail(QStringLiteral("with --rows every row needs its own name: put {row} or {N} in the output name"));
    if (header && rowsFile.isEmpty())
        return fail(QStringLiteral("--header goes with --rows"));

    if (jobCount.isEmpty())
        jobs = qBound(1, QThread::idealThreadCount(), MaxJobs);
    else if (!parseNumber(jobCount, 1, MaxJobs, &jobs))
        return fail(QStringLiteral("bad job count %1: expected 1 to %2").arg(jobCount).arg(MaxJobs));

    if (printExport) {
        if (transparent)
            return fail(QStringLiteral("--transparent applies to GIF output only (use --background transparent)"));
        if (!depth.isEmpty())
            return fail(QStringLiteral("--bmp-depth applies to BMP output only"));
        return parsePrintOptions(size, width, height, quality, dpi, background, color);
    }
    // The enlarged capture takes none of the print options; a JPEG takes them with --sharp.
    const bool unitSize = !size.isEmpty() && !pixelSizeForm().match(size).hasMatch() && ParsePrintSize(size).ok();
    for (const auto &[given, option] :
        {std::pair(!dpi.isEmpty(), "--dpi"), std::pair(!background.isEmpty(), "--background"),
            std::pair(!color.isEmpty(), "--wreath-color"), std::pair(unitSize, "--size with a unit")}) {
        if (!given)
            continue;
        if (options.format == TExportOptions::Jpeg)
            return fail(QStringLiteral("%1 needs --sharp for JPEG output").arg(QLatin1String(option)));
        return fail(QStringLiteral("%1 applies to PNG, SVG, PDF and --sharp JPEG output").arg(QLatin1String(option)));
    }

    if (!size.isEmpty()) {
        if (!width.isEmpty() || !height.isEmpty())
            return fail(QStringLiteral("give either --size or --width/--height"));
        const QRegularExpressionMatch match = pixelSizeForm().match(size);
        if (!match.hasMatch() || !parseNumber(match.captured(1), 1, SizeLimit, &options.width)
            || !parseNumber(match.captured(2), 1, SizeLimit, &options.height))
            return fail(QStringLiteral("bad size %1: expected WxH with both from 1 to %2").arg(size).arg(SizeLimit));
    }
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
        if (options.format != TExportOptions::Jpeg)
            return fail(QStringLiteral("--quality applies to JPEG output only"));
        if (!parseNumber(quality, 1, 100, &options.jpegQuality))
            return fail(QStringLiteral("bad quality %1: expected 1 to 100").arg(quality));
    }
    if (!depth.isEmpty()) {
        if (options.format != TExportOptions::Bmp)
            return fail(QStringLiteral("--bmp-depth applies to BMP output only"));
        if (!parseNumber(depth, 1, 24, &options.bmpBits)
            || (options.bmpBits != 1 && options.bmpBits != 4 && options.bmpBits != 8 && options.bmpBits != 24))
            return fail(QStringLiteral("bad BMP depth %1: expected 1, 4, 8 or 24").arg(depth));
    }
    if (transparent) {
        if (options.format != TExportOptions::Gif)
            return fail(QStringLiteral("--transparent applies to GIF output only"));
        options.gifTransparent = true;
    }
    return true;
}

QString RenderCommandLine::helpText()
{
    return QStringLiteral("Usage: corvanta-render PROJECT.cva -o OUT [options]\n"
                          "\n"
                          "Renders a Corvanta project without a window. The format follows OUT's extension:\n"
                          "  .jpg or .jpeg, .bmp, .gif  as the export dialog saves it: the 800 x 443 picture,\n"
                          "                             enlarged or reduced to the size\n"
                          "  .png, .svg, .pdf           drawn afresh at the size for print and web: sharp\n"
                          "                             edges, the wreath in any colour, a transparent\n"
                          "                             background; SVG and PDF hold outlines only\n"
                          "  .jpg with --sharp          a JPEG drawn afresh in the same way\n"
                          "\n"
                          "Options:\n"
                          "  -o, --output OUT   the picture to write; with --rows a name pattern (below)\n"
                          "  --size WxH         output size in pixels, each side 1 to 9999 (default 800x443)\n"
                          "  --size WxHmm, --size WxHin\n"
                          "                     PNG, SVG, PDF, --sharp JPEG: a size in millimetres or\n"
                          "                     inches, such as 120x66.5mm or 5x2.77in, taken at --dpi;\n"
                          "                     at most 9999 pixels a side at that dpi\n"
                          "  --width W          output width; the height keeps the proportion 800:443\n"
                          "  --height H         output height; the width keeps the proportion 800:443\n"
                          "                     (--width and --height together give that exact size)\n"
                          "  --quality Q        JPEG quality, 1 to 100 (default 100)\n"
                          "  --bmp-depth D      BMP bits per pixel: 1, 4, 8 or 24 (default 24)\n"
                          "  --transparent      GIF: the colour of the picture's pixel 1,1 becomes transparent\n"
                          "  --sharp            JPEG: draw the picture afresh at its size instead of\n"
                          "                     enlarging the 800 x 443 capture\n"
                          "  --dpi N            PNG, SVG, PDF, --sharp JPEG: resolution, 72 to 1200\n"
                          "                     (default 300); written into PNG and JPEG files\n"
                          "  --background B     PNG, SVG, PDF, --sharp JPEG: transparent, white, black or\n"
                          "                     picture (the wreath picture's own paper); default\n"
                          "                     transparent, picture for JPEG (which has no transparency)\n"
                          "  --wreath-color C   PNG, SVG, PDF, --sharp JPEG: the wreath's colour, a name of\n"
                          "                     the program's colour table (Black, Navy, Yellow, White, ...)\n"
                          "                     or #RRGGBB (default: the wreath style's own)\n"
                          "  --rows TABLE.csv   render one picture per row of a CSV table (UTF-8, RFC 4180):\n"
                          "                     column N replaces the text of line N; an empty cell keeps\n"
                          "                     the project's text\n"
                          "  --header           the table's first row is a header and is skipped\n"
                          "  --jobs N           render N rows at a time (default: one per processor); fewer\n"
                          "                     when large pictures would need more than 192 MB or half\n"
                          "                     of the available memory\n"
                          "  -h, --help         show this help\n"
                          "\n"
                          "In a batch, OUT's file name takes placeholders: {row} is the row number (1 for\n"
                          "the first data row) and {N} the text of column N, made safe for a file name.\n"
                          "\n"
                          "Examples:\n"
                          "  corvanta-render award.cva -o award.jpg --width 1600\n"
                          "  corvanta-render award.cva -o award.png --size 150x83mm --dpi 300 \\\n"
                          "      --wreath-color '#D4AF37'\n"
                          "  corvanta-render award.cva -o award.pdf --size 5x2.77in --background white\n"
                          "  corvanta-render award.cva --rows winners.csv --header -o 'out/{row}-{1}.jpg'\n"
                          "\n"
                          "Exit status: 0 when every picture was written, 1 when something failed, 2 for bad usage.\n");
}
