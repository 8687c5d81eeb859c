#pragma once

#include "model/CorvantaType.h"

#include <QString>

#include <array>
#include <vector>

// Everything of the composition the editor shows, as one value: what an undo step goes back to. Band heights are
// those of the editing layout, whether Preview is on or not.
struct TEditorState
{
    struct Line
    {
        QString caption;
        QString fontName;
        int fontSize = 0;
        TColor fontColor = 0;
        TFontStyles fontStyle;
        bool underline = false;
        int height = 0;

        bool operator==(const Line &other) const;
        bool operator!=(const Line &other) const { return !(*this == other); }
    };

    int lineCount = 0;
    bool masterFontOn = false;
    int masterFontIndex = -1;
    bool masterColorOn = false;
    // The master picker's colour (loadedMasterColor while it shows none).
    TColor masterColor = 0;
    TColor loadedMasterColor = 0;
    int wreathStyle = 0;
    // The wreath's colours and finish as the project stores them (clNone: the look's own; finish 0: flat).
    TColor wreathColor = clNone;
    TColor paperColor = clNone;
    int wreathFinish = 0;
    // The text's finish as the project stores it (0: each line in its own colour).
    int textFinish = 0;
    // The texts of all ten line edits: the lines beyond the count keep theirs for when the count grows again.
    std::array<QString, 10> editTexts;
    std::vector<Line> lines;
    // The line the Individual Font Options showed; not part of the composition, so not compared.
    int currentLine = 1;

    bool operator==(const TEditorState &other) const;
    bool operator!=(const TEditorState &other) const { return !(*this == other); }
};

// What a change from one state to the next is called in the Edit menu ("Undo Font Size"), and what it may merge with.
struct TEditStep
{
    enum Kind { Other = 1, Typing, FontSize, BandHeight };
    QString name;
    Kind kind = Other;
    int line = 0; // 1-based line the step concerns, 0 for the whole composition
};

TEditStep DescribeEditStep(const TEditorState &before, const TEditorState &after);
