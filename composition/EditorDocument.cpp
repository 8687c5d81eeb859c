/*
 * Holds a laurel project's editable state and moves it between three forms: a Composition for
 * drawing, a TCorvantaImage for saving, and the records a ProjectLoader fills when reading. The
 * document has no labels, so saving and loading go through DocumentLineRecord objects made from
 * its lines; TCorvantaImage::Lines holds raw pointers into them, so the owning vector must outlive
 * every call that reads the image. DescribeEditStep compares two documents and names the first
 * difference it finds, checking document-wide settings first, then each line's text and format,
 * and band heights last.
 */
#include "composition/EditorDocument.h"

#include "composition/BandLayout.h"
#include "composition/FontNames.h"
#include "composition/ProjectLoader.h"
#include "model/CorvantaImageUnit.h"

#include <memory>
#include <vector>

namespace {

// A line of the project file with no window behind it: the label's height and caption are plain values.
class DocumentLineRecord : public TLineRecord
{
public:
    // Stands in for a window label: the record's caption and height live here instead of in a
    // widget.
    int LabelHeight() const override { return m_height; }
    // A label's height is a widget's, which is never negative nor taller than a widget can be.
    void SetLabelHeight(int height) override { m_height = qBound(0, height, Composition::MaxBandHeight); }
    QString LabelCaption() const override { return m_caption; }
    void SetLabelCaption(const QString &caption) override { m_caption = caption; }

private:
    int m_height = 0;
    QString m_caption;
};

using DocumentLineRecords = std::vector<std::unique_ptr<DocumentLineRecord>>;

// The pointers stay owned by the vector, so the list is only valid while the records it came from
// live.
QList<TLineRecord *> recordsOf(const DocumentLineRecords &records)
{
    QList<TLineRecord *> lines;
    for (const auto &record : records)
        lines.append(record.get());
    return lines;
}

// The height goes through SetLabelHeight, so an out-of-range bandHeight comes back clamped;
// formatRecord then adds font, colour and style.
DocumentLineRecords recordsFor(const QList<CompositionLine> &lines)
{
    DocumentLineRecords records;
    for (const CompositionLine &line : lines) {
        auto record = std::make_unique<DocumentLineRecord>();
        record->SetLabelCaption(line.text);
        record->SetLabelHeight(line.bandHeight);
        line.formatRecord(record.get());
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace

bool EditorDocument::operator==(const EditorDocument &other) const
{
    return masterFontOn == other.masterFontOn && masterFontName == other.masterFontName
        && masterColorOn == other.masterColorOn && masterColor == other.masterColor && wreathStyle == other.wreathStyle
        && wreathColor == other.wreathColor && paperColor == other.paperColor && wreathFinish == other.wreathFinish
        && wreathFoot == other.wreathFoot && textFinish == other.textFinish && topMargin == other.topMargin
        && editTexts == other.editTexts && lines == other.lines;
}

WreathChoice EditorDocument::wreath() const
{
    return {wreathStyle, wreathColor, paperColor, wreathFinish, textFinish, wreathFoot};
}

void EditorDocument::setWreath(const WreathChoice &choice)
{
    wreathStyle = choice.style;
    wreathColor = choice.wreathColor;
    paperColor = choice.paperColor;
    wreathFinish = choice.finish;
    textFinish = choice.textFinish;
    wreathFoot = choice.foot;
}

// Lines for a new project of count lines; zero or a negative count gives none.
QList<CompositionLine> EditorDocument::freshLines(int count, const QString &fontName, TColor color)
{
    QList<CompositionLine> lines;
    if (count <= 0)
        return lines;
    const int band = BandHeightForLineCount(count);
    // The canvas less every band but the fill line's, and their bars: what the fill line is left.
    const int fill = qMax(0, Composition::Canvas.height() - (count - 1) * (band + Composition::BarHeight));
    for (int k = 1; k <= count; ++k) {
        CompositionLine line;
        line.fontName = fontName;
        line.fontSize = FontSizeForLineCount(count);
        line.color = color;
        // The last line gets the mean of fill and band, (239 + 100) / 2 = 169 in that example;
        // every other line gets band.
        line.bandHeight = k == count ? (fill + band) / 2 : band;
        lines.append(line);
    }
    return lines;
}

// Stores the fill line's docked height for the given layout, so the saved value matches what
// places() gives. Fewer than two lines leaves no line as the fill line, so nothing changes.
void EditorDocument::layOutFillLine(Composition::Layout layout)
{
    const int count = lineCount();
    if (count < 2)
        return;
    // A scratch Composition is used only for its places(); wreath, dpi and palette are left at
    // their defaults.
    Composition laidOut;
    laidOut.layout = layout;
    laidOut.topMargin = topMargin;
    laidOut.lines = lines;
    lines[count - 2].bandHeight = laidOut.places().bands.at(count - 2).height();
}

Composition EditorDocument::composition(Composition::Layout layout, int dpi, const QPalette &palette) const
{
    Composition result;
    result.wreathStyle = wreathStyle;
    result.layout = layout;
    result.dpi = dpi;
    // The palette first: it resolves the system colours the wreath may be given.
    result.palette = palette;
    result.setWreathColors(wreathColor, paperColor, wreathFinish);
    result.setTextFinish(textFinish);
    result.setFoot(wreathFoot);
    result.topMargin = topMargin;
    result.lines = lines;
    return result;
}

// Only the document-wide settings; the caller attaches the line records, and NumberOfLines is set
// from lineCount() to match them.
void EditorDocument::writeProject(TCorvantaImage &image) const
{
    image.UseMasterFont = masterFontOn;
    image.MasterFontName = masterFontName;
    image.MasterColor = masterColor;
    image.UseMasterColor = masterColorOn;
    image.NumberOfLines = lineCount();
    image.LaurelLeavesStyle = wreathStyle;
    image.WreathColor = wreathColor;
    image.PaperColor = paperColor;
    image.WreathFinish = wreathFinish;
    image.TextFinish = textFinish;
    image.TopMargin = topMargin;
    image.WreathFoot = wreathFoot;
}

// records must stay alive until SaveToData returns, because image.Lines points into them; old is
// passed on unchanged.
QByteArray EditorDocument::projectData(const QByteArray &old) const
{
    TCorvantaImage image;
    writeProject(image);
    const DocumentLineRecords records = recordsFor(lines);
    image.Lines = recordsOf(records);
    return image.SaveToData(old);
}

bool EditorDocument::saveProject(const QString &fileName) const
{
    TCorvantaImage image;
    writeProject(image);
    const DocumentLineRecords records = recordsFor(lines);
    image.Lines = recordsOf(records);
    return image.SaveToFile(fileName);
}

// Returns false and leaves *document untouched if the loader fails. The callback builds records
// for the line count the file asks for and hands out their pointers; records is captured by
// reference, so the records the loader filled are still here afterwards.
bool EditorDocument::load(ProjectLoader &loader, const QString &fileName, const QStringList &fonts,
    const QString &freshFont, TColor freshColor, EditorDocument *document, const EditorDocument *previous)
{
    DocumentLineRecords records;
    const bool loaded = loader.load(fileName, fonts, [&records, &freshFont, freshColor](int count) {
        records = recordsFor(freshLines(count, freshFont, freshColor));
        return recordsOf(records);
    });
    if (!loaded)
        return false;
    const TCorvantaImage &image = loader.image;
    EditorDocument result;
    result.masterFontOn = image.UseMasterFont;
    // The loader has put the stand-in for a master font that is not installed in its place.
    result.masterFontName = fonts.value(qMax(0, IndexOfFontName(fonts, image.MasterFontName)));
    result.masterColorOn = image.UseMasterColor;
    result.masterColor = image.MasterColor;
    result.setWreath({loader.wreathStyle, image.WreathColor, image.PaperColor, image.WreathFinish, image.TextFinish,
        image.WreathFoot});
    result.topMargin = image.TopMargin;
    // Edit texts of lines past the loaded count are taken from the previous document; each loaded
    // line then overwrites its own slot.
    if (previous)
        result.editTexts = previous->editTexts;
    for (const auto &record : records) {
        CompositionLine line = CompositionLine::fromRecord(*record);
        // The caption is cut to MaxLineLength before it becomes both the line's text and its edit
        // text, so the two agree.
        line.text.truncate(MaxLineLength);
        result.editTexts[size_t(result.lines.size())] = line.text;
        result.lines.append(line);
    }
    *document = std::move(result);
    return true;
}

// Names an undo step by the first difference in a fixed order, so the order of the checks decides
// the name. A change of line count returns at once, so the per-line loops compare lines of equal
// count. Line numbers are 1-based; 0 means a document-wide change.
EditStep DescribeEditStep(const EditorDocument &before, const EditorDocument &after)
{
    if (before.lineCount() != after.lineCount())
        return {QStringLiteral("Number of Lines"), EditStep::Other, 0};
    if (before.masterFontOn != after.masterFontOn)
        return {after.masterFontOn ? QStringLiteral("Master Font On") : QStringLiteral("Master Font Off"),
            EditStep::Other, 0};
    if (before.masterColorOn != after.masterColorOn)
        return {after.masterColorOn ? QStringLiteral("Master Color On") : QStringLiteral("Master Color Off"),
            EditStep::Other, 0};
    if (before.masterFontName != after.masterFontName)
        return {QStringLiteral("Master Font"), EditStep::Other, 0};
    if (before.masterColor != after.masterColor)
        return {QStringLiteral("Master Color"), EditStep::Other, 0};
    if (before.wreathStyle != after.wreathStyle)
        return {QStringLiteral("Wreath Style"), EditStep::Other, 0};
    if (before.wreathColor != after.wreathColor || before.paperColor != after.paperColor
        || before.wreathFinish != after.wreathFinish)
        return {QStringLiteral("Wreath Colors"), EditStep::Other, 0};
    if (before.wreathFoot != after.wreathFoot)
        return {QStringLiteral("Wreath Feet"), EditStep::Other, 0};
    if (before.textFinish != after.textFinish)
        return {QStringLiteral("Text Finish"), EditStep::Other, 0};
    // Edit texts are compared before the lines' own text, so typing is found even where it has not
    // reached a line yet.
    for (size_t k = 0; k < before.editTexts.size(); ++k) {
        if (before.editTexts[k] != after.editTexts[k])
            return {QStringLiteral("Typing"), EditStep::Typing, int(k) + 1};
    }
    const int count = qMin(before.lineCount(), after.lineCount());
    for (int k = 0; k < count; ++k) {
        const CompositionLine &from = before.lines.at(k);
        const CompositionLine &to = after.lines.at(k);
        const int line = k + 1;
        if (from.text != to.text)
            return {QStringLiteral("Typing"), EditStep::Typing, line};
        if (from.fontName != to.fontName)
            return {QStringLiteral("Font"), EditStep::Other, line};
        if (from.fontSize != to.fontSize)
            return {QStringLiteral("Font Size"), EditStep::FontSize, line};
        if (from.color != to.color)
            return {QStringLiteral("Color"), EditStep::Other, line};
        // Underline is checked on its own before the whole style: toggling underline together with
        // bold is named Underline.
        if (from.style.testFlag(fsUnderline) != to.style.testFlag(fsUnderline))
            return {QStringLiteral("Underline"), EditStep::Other, line};
        if (from.style != to.style)
            return {QStringLiteral("Font Style"), EditStep::Other, line};
        if (from.letterSpacing != to.letterSpacing)
            return {QStringLiteral("Letter Spacing"), EditStep::LetterSpacing, line};
        if (from.capitals != to.capitals)
            return {QStringLiteral("Capitals"), EditStep::Other, line};
    }
    // Checked after every line's format, so a step that changes a font size and the margin is
    // named Font Size.
    if (before.topMargin != after.topMargin)
        return {QStringLiteral("Top Margin"), EditStep::Other, 0};
    // Band heights come last: a margin drag that also moves bands is named Top Margin.
    for (int k = 0; k < count; ++k) {
        if (before.lines.at(k).bandHeight != after.lines.at(k).bandHeight)
            return {QStringLiteral("Band Height"), EditStep::BandHeight, k + 1};
    }
    // Reached when no compared field differs, for example for two equal documents.
    return {QStringLiteral("Edit"), EditStep::Other, 0};
}
