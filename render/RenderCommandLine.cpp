#include "render/RenderCommandLine.h"

#include "render/RenderNamePattern.h"
#include "export/SaveImageUnit.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int SizeLimit = 9999;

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
    QStringLiteral("--rows")};
const QStringList FlagOptions
    = {QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("--transparent"), QStringLiteral("--header")};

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

bool RenderCommandLine::parse(const QStringList &arguments)
{
    QString size, width, height, quality, depth;
    bool transparent = false;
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
        else if (name == QLatin1String("--transparent"))
            transparent = true;
        else if (name == QLatin1String("--header"))
            header = true;
    }
    if (helpRequested)
        return true;

    if (positional.isEmpty())
        return fail(QStringLiteral("no project file given"));
    if (positional.size() > 1)
        return fail(QStringLiteral("one project file at a time (also got %1)").arg(positional.at(1)));
    projectFile = positional.first();
    if (output.isEmpty())
        return fail(QStringLiteral("no output file given (-o OUT)"));
    if (!formatForName(output, &options.format))
        return fail(
            QStringLiteral("cannot tell the format of %1: the name must end in .jpg, .jpeg, .bmp or .gif").arg(output));

    RenderNamePattern pattern;
    if (!pattern.setPattern(output))
        return fail(pattern.errorString());
    if (rowsFile.isEmpty() && pattern.hasPlaceholders())
        return fail(QStringLiteral("placeholders in the output name need a table (--rows TABLE.csv)"));
    if (!rowsFile.isEmpty() && !pattern.hasPlaceholders())
        return fail(QStringLiteral("with --rows every row needs its own name: put {row} or {N} in the output name"));
    if (header && rowsFile.isEmpty())
        return fail(QStringLiteral("--header goes with --rows"));

    if (!size.isEmpty()) {
        if (!width.isEmpty() || !height.isEmpty())
            return fail(QStringLiteral("give either --size or --width/--height"));
        static const QRegularExpression sizeForm(QStringLiteral("^(\\d+)[xX](\\d+)$"));
        const QRegularExpressionMatch match = sizeForm.match(size);
        if (!match.hasMatch() || !parseNumber(match.captured(1), 1, SizeLimit, &options.width)
            || !parseNumber(match.captured(2), 1, SizeLimit, &options.height))
            return fail(QStringLiteral("bad size %1: expected WxH with both from 1 to %2").arg(size).arg(SizeLimit));
    }
    if (!width.isEmpty() && !parseNumber(width, 1, SizeLimit, &options.width))
        return fail(QStringLiteral("bad width %1: expected 1 to %2").arg(width).arg(SizeLimit));
    if (!height.isEmpty() && !parseNumber(height, 1, SizeLimit, &options.height))
        return fail(QStringLiteral("bad height %1: expected 1 to %2").arg(height).arg(SizeLimit));
    // One side alone keeps the composition's proportion, as the dialog's aspect-ratio lock does; the other side may
    // then exceed the size limit, which the dialog would refuse too.
    if (!width.isEmpty() && height.isEmpty())
        options.height = HeightForWidth(options.width);
    if (width.isEmpty() && !height.isEmpty())
        options.width = WidthForHeight(options.height);
    if (options.width < 1 || options.width > SizeLimit || options.height < 1 || options.height > SizeLimit)
        return fail(QStringLiteral("the kept proportion gives %1 x %2, outside 1 to %3")
                        .arg(options.width)
                        .arg(options.height)
                        .arg(SizeLimit));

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
                          "Renders a Corvanta project as the export dialog would save it, without a window.\n"
                          "The format follows OUT's extension: .jpg or .jpeg, .bmp, .gif.\n"
                          "\n"
                          "Options:\n"
                          "  -o, --output OUT   the picture to write; with --rows a name pattern (below)\n"
                          "  --size WxH         output size, each side 1 to 9999 (default 800x443)\n"
                          "  --width W          output width; the height keeps the proportion 800:443\n"
                          "  --height H         output height; the width keeps the proportion 800:443\n"
                          "                     (--width and --height together give that exact size)\n"
                          "  --quality Q        JPEG quality, 1 to 100 (default 100)\n"
                          "  --bmp-depth D      BMP bits per pixel: 1, 4, 8 or 24 (default 24)\n"
                          "  --transparent      GIF: the colour of the picture's pixel 1,1 becomes transparent\n"
                          "  --rows TABLE.csv   render one picture per row of a CSV table (UTF-8, RFC 4180):\n"
                          "                     column N replaces the text of line N; an empty cell keeps\n"
                          "                     the project's text\n"
                          "  --header           the table's first row is a header and is skipped\n"
                          "  -h, --help         show this help\n"
                          "\n"
                          "In a batch, OUT's file name takes placeholders: {row} is the row number (1 for\n"
                          "the first data row) and {N} the text of column N, made safe for a file name.\n"
                          "\n"
                          "Examples:\n"
                          "  corvanta-render award.cva -o award.jpg --width 1600\n"
                          "  corvanta-render award.cva --rows winners.csv --header -o 'out/{row}-{1}.jpg'\n"
                          "\n"
                          "Exit status: 0 when every picture was written, 1 when something failed, 2 for bad usage.\n");
}
