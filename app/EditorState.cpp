/*
 * Compares editor states and names the change between two of them for the Edit menu.
 * DescribeEditStep checks the composition-wide settings first, then the line edits, then each
 * line's formatting, and then band heights. It returns the first difference it meets, so the order
 * of the checks decides the name. The kind and line it returns tell which steps may merge.
 */
#include "app/EditorState.h"

bool TEditorState::Line::operator==(const Line &other) const
{
    return caption == other.caption && fontName == other.fontName && fontSize == other.fontSize
        && fontColor == other.fontColor && fontStyle == other.fontStyle && underline == other.underline
        && height == other.height;
}

bool TEditorState::operator==(const TEditorState &other) const
{
    // currentLine is left out, so moving the selection alone makes no undo step.
    return lineCount == other.lineCount && masterFontOn == other.masterFontOn
        && masterFontIndex == other.masterFontIndex && masterColorOn == other.masterColorOn
        && masterColor == other.masterColor && loadedMasterColor == other.loadedMasterColor
        && wreathStyle == other.wreathStyle && wreathColor == other.wreathColor && paperColor == other.paperColor
        && wreathFinish == other.wreathFinish && textFinish == other.textFinish && editTexts == other.editTexts
        && lines == other.lines;
}

TEditStep DescribeEditStep(const TEditorState &before, const TEditorState &after)
{
    // Line count is checked first because a new count also changes the lines vector. Checking it
    // first means that change is named "Number of Lines" rather than something per line.
    if (before.lineCount != after.lineCount)
        return {QStringLiteral("Number of Lines"), TEditStep::Other, 0};
    if (before.masterFontOn != after.masterFontOn)
        return {after.masterFontOn ? QStringLiteral("Master Font On") : QStringLiteral("Master Font Off"),
            TEditStep::Other, 0};
    if (before.masterColorOn != after.masterColorOn)
        return {after.masterColorOn ? QStringLiteral("Master Color On") : QStringLiteral("Master Color Off"),
            TEditStep::Other, 0};
    if (before.masterFontIndex != after.masterFontIndex)
        return {QStringLiteral("Master Font"), TEditStep::Other, 0};
    if (before.masterColor != after.masterColor || before.loadedMasterColor != after.loadedMasterColor)
        return {QStringLiteral("Master Color"), TEditStep::Other, 0};
    if (before.wreathStyle != after.wreathStyle)
        return {QStringLiteral("Wreath Style"), TEditStep::Other, 0};
    if (before.wreathColor != after.wreathColor || before.paperColor != after.paperColor
        || before.wreathFinish != after.wreathFinish)
        return {QStringLiteral("Wreath Colors"), TEditStep::Other, 0};
    if (before.textFinish != after.textFinish)
        return {QStringLiteral("Text Finish"), TEditStep::Other, 0};
    for (size_t k = 0; k < before.editTexts.size(); ++k) {
        if (before.editTexts[k] != after.editTexts[k])
            return {QStringLiteral("Typing"), TEditStep::Typing, int(k) + 1};
    }
    // The two states may have different numbers of lines, so only the lines they share are
    // compared.
    const size_t count = qMin(before.lines.size(), after.lines.size());
    for (size_t k = 0; k < count; ++k) {
        const TEditorState::Line &from = before.lines[k];
        const TEditorState::Line &to = after.lines[k];
        const int line = int(k) + 1;
        if (from.caption != to.caption)
            return {QStringLiteral("Typing"), TEditStep::Typing, line};
        if (from.fontName != to.fontName)
            return {QStringLiteral("Font"), TEditStep::Other, line};
        if (from.fontSize != to.fontSize)
            return {QStringLiteral("Font Size"), TEditStep::FontSize, line};
        if (from.fontColor != to.fontColor)
            return {QStringLiteral("Color"), TEditStep::Other, line};
        // The underline is seen either as the flag or as fsUnderline in the style. It is tested
        // before the whole style, so toggling it is named "Underline" rather than "Font Style".
        if (from.underline != to.underline
            || from.fontStyle.testFlag(fsUnderline) != to.fontStyle.testFlag(fsUnderline))
            return {QStringLiteral("Underline"), TEditStep::Other, line};
        if (from.fontStyle != to.fontStyle)
            return {QStringLiteral("Font Style"), TEditStep::Other, line};
    }
    // Heights get a pass of their own after all formatting, so a formatting change on any line is
    // named before a height change on any line.
    for (size_t k = 0; k < count; ++k) {
        if (before.lines[k].height != after.lines[k].height)
            return {QStringLiteral("Band Height"), TEditStep::BandHeight, int(k) + 1};
    }
    // Reached when nothing compared differs, for example states that differ only in lines beyond
    // the shared count.
    return {QStringLiteral("Edit"), TEditStep::Other, 0};
}
