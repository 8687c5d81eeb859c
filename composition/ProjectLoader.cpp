/*
 * Reads a project file, or its bytes, into the general values in `image` and into line records
 * made by the caller. Both entry points meet in loadRead, which checks the line count before any
 * record is made and then replaces fonts that are not installed, recording a warning for each
 * change. Only the master font's fallback reaches shownWarnings. composition builds a preview
 * composition from records that have already been loaded.
 */
#include "composition/ProjectLoader.h"

#include "composition/FontNames.h"
#include "composition/WreathLooks.h"

bool ProjectLoader::load(const QString &fileName, const QStringList &fonts, const LineMaker &makeLines)
{
    // ReadFile returns error text, and empty text means success; on failure loadRead never runs.
    failure = image.ReadFile(fileName);
    if (!failure.isEmpty())
        return false;
    return loadRead(fileName, fonts, makeLines);
}

bool ProjectLoader::loadData(const QByteArray &data, const QStringList &fonts, const LineMaker &makeLines)
{
    // The bytes are stored under this fixed name, which the count and record reads then use as
    // they would a path.
    const QString name = QStringLiteral("project.cva");
    image.ReadData(name, data);
    return loadRead(name, fonts, makeLines);
}

bool ProjectLoader::loadRead(const QString &fileName, const QStringList &fonts, const LineMaker &makeLines)
{
    lineCount = image.ReadLineCount(fileName);
    // A count outside 3 to 10 returns false before makeLines is called, so no records are made.
    if (!lineCountInRange())
        return false;

    const QList<TLineRecord *> lines = makeLines(lineCount);
    image.LoadFromFile(fileName, lines);

    // A missing font is replaced by the family the system matches for it, which the window then shows.
    if (IndexOfFontName(fonts, image.MasterFontName) == -1) {
        const QString replacement = FallbackFontName(image.MasterFontName, fonts);
        warnings.append(
            {ProjectWarning::Kind::MasterFontFallback, FontFallbackMessage(image.MasterFontName, replacement)});
        image.MasterFontName = replacement;
    }
    // The style is kept only when WreathLookOf finds a look for it; otherwise it becomes -1 and a
    // warning is added.
    wreathStyle = WreathLookOf(image.LaurelLeavesStyle) ? image.LaurelLeavesStyle : -1;
    if (wreathStyle == -1) {
        warnings.append({ProjectWarning::Kind::UnknownWreath,
            QStringLiteral("The wreath style %1 is not known; no wreath is shown.").arg(image.LaurelLeavesStyle)});
    }
    // Each line's font is replaced as the master font was, but its warning is not shown.
    for (TLineRecord *record : lines) {
        if (IndexOfFontName(fonts, record->FontName) != -1)
            continue;
        const QString replacement = FallbackFontName(record->FontName, fonts);
        warnings.append({ProjectWarning::Kind::LineFontFallback, FontFallbackMessage(record->FontName, replacement)});
        record->FontName = replacement;
    }
    return true;
}

QStringList ProjectLoader::shownWarnings() const
{
    QStringList shown;
    for (const ProjectWarning &warning : warnings) {
        // Line font fallbacks and unknown wreath warnings stay in `warnings` without being shown.
        if (warning.kind == ProjectWarning::Kind::MasterFontFallback)
            shown.append(warning.text);
    }
    return shown;
}

Composition ProjectLoader::composition(const QList<TLineRecord *> &lines) const
{
    Composition result;
    result.wreathStyle = wreathStyle;
    result.setWreathColors(image.WreathColor, image.PaperColor, image.WreathFinish);
    result.setTextFinish(image.TextFinish);
    result.setFoot(image.WreathFoot);
    result.layout = Composition::Layout::Preview;
    result.topMargin = image.TopMargin;
    for (const TLineRecord *record : lines)
        result.lines.append(CompositionLine::fromRecord(*record));
    return result;
}
