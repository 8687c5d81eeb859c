#pragma once

#include "composition/Composition.h"
#include "model/CorvantaType.h"

#include <QByteArray>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <array>

class ProjectLoader;
class TCorvantaImage;

// The wreath of a composition as the project stores it: the look (an index of WreathLooks), the ink and paper
// colours (clNone: the look's own) and the finish (0 flat, 1 gold, 2 silver, 3 bronze, 4 rose gold), and the text's
// finish in the same codes (0: each line in its own colour), and where a drawn look's branches end (0 apart, 1
// crossed, 2 in a shared bow).
struct WreathChoice
{
    int style = 0;
    TColor wreathColor = clNone;
    TColor paperColor = clNone;
    int finish = 0;
    int textFinish = 0;
    int foot = 0;

    bool operator==(const WreathChoice &other) const
    {
        return style == other.style && wreathColor == other.wreathColor && paperColor == other.paperColor
            && finish == other.finish && textFinish == other.textFinish && foot == other.foot;
    }
    bool operator!=(const WreathChoice &other) const { return !(*this == other); }
};

// A laurel as the editor holds it and a project file stores it, as one value: the window shows it, every edit makes
// the next one, the undo history keeps them, and the project file, the recovery file and the batch tool read and
// write it. Needs no widget. Band heights are those of the editing layout; the fill line's is what the layout leaves.
struct EditorDocument
{
    // The line edits the window offers, and with them the largest line count.
    static constexpr int MaxLines = 10;
    // A line edit holds at most this many characters, and a line's text is what its edit holds.
    static constexpr int MaxLineLength = 32767;

    bool masterFontOn = true;
    // The master font as its picker shows it (a font that is not installed has already given way to its stand-in).
    QString masterFontName;
    bool masterColorOn = true;
    // The master colour as the project stores it.
    TColor masterColor = 0;
    // An index of WreathLooks, or -1 for a style that names no look.
    int wreathStyle = 0;
    // The wreath's colours and finish as the project stores them (clNone: the look's own; finish 0: flat).
    TColor wreathColor = clNone;
    TColor paperColor = clNone;
    int wreathFinish = 0;
    // Where the wreath's branches end, as the project stores it (0: apart).
    int wreathFoot = 0;
    // The text's finish as the project stores it (0: each line in its own colour).
    int textFinish = 0;
    // Space above the first band, in pixels at 800 x 443 (0: the first band starts at the top).
    int topMargin = 0;
    // The texts of all line edits: those beyond the count keep theirs for when the count grows again.
    std::array<QString, MaxLines> editTexts;
    // The lines top first; text, font, size, colour, style (with underline) and band height.
    QList<CompositionLine> lines;
    // The 1-based line the Individual Font Options show; not part of the laurel, so not compared.
    int currentLine = 1;

    int lineCount() const { return int(lines.size()); }
    // The wreath's values as one, and the document with them.
    WreathChoice wreath() const;
    void setWreath(const WreathChoice &choice);
    bool operator==(const EditorDocument &other) const;
    bool operator!=(const EditorDocument &other) const { return !(*this == other); }

    // The lines a fresh window (or a new line count) builds: every line in the given font and colour at the count's
    // size and band height, the bottom band the mean of its own and what the fill line is left.
    static QList<CompositionLine> freshLines(int count, const QString &fontName, TColor color);
    // Gives the fill line (the last but one) the band height a layout leaves it, as the canvas docks it: the project
    // file keeps the height the canvas shows.
    void layOutFillLine(Composition::Layout layout);

    // The laurel in a layout, at the dpi and with the palette that resolve its sizes and system colours.
    Composition composition(Composition::Layout layout, int dpi, const QPalette &palette) const;

    // The project file's values: the general ones into the image, one record per line.
    void writeProject(TCorvantaImage &image) const;
    // The bytes of the project file written over one holding old.
    QByteArray projectData(const QByteArray &old = QByteArray()) const;
    // Writes the project file; throws ECorvantaError and returns as TCorvantaImage::SaveToFile does.
    bool saveProject(const QString &fileName) const;

    // Opens a project as the window does: lines the file leaves out keep the fresh lines' values (freshFont and
    // freshColor), fonts that are not installed give way to the system's match for them (FallbackFontName), texts are
    // cut to MaxLineLength. Texts of
    // edits beyond the file's count come from previous, where given. False when the loader failed or the count is out
    // of range; loader then says why.
    static bool load(ProjectLoader &loader, const QString &fileName, const QStringList &fonts, const QString &freshFont,
        TColor freshColor, EditorDocument *document, const EditorDocument *previous = nullptr);
};

// What a change from one document to the next is called in the Edit menu ("Undo Font Size"), and what it may merge
// with.
struct EditStep
{
    enum Kind { Other = 1, Typing, FontSize, BandHeight, LetterSpacing };
    QString name;
    Kind kind = Other;
    int line = 0; // 1-based line the step concerns, 0 for the whole composition
};

EditStep DescribeEditStep(const EditorDocument &before, const EditorDocument &after);
