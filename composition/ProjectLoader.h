#pragma once

#include "composition/Composition.h"
#include "model/CorvantaImageUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What opening a project found that the user may need to know, with the text the program shows for it.
struct ProjectWarning
{
    enum class Kind {
        MasterFontFallback, // the master font is not installed: the system's match for it stands in (shown)
        LineFontFallback, // a line's font is not installed: the system's match stands in without a word
        UnknownWreath, // the wreath style names no wreath look: none is shown
    };
    Kind kind;
    QString text;
};

// One way from a project file to its values, for the window and for the batch renderer: reads the file once, makes
// the line records for its count through the caller (a fresh window's lines, or plain records), loads the general
// values and the lines into them and replaces fonts that are not installed by the system's match (FallbackFontName).
// Needs no widget.
class ProjectLoader
{
public:
    // The file's general values (master font and colour, wreath style, ...), as TCorvantaImage read them.
    TCorvantaImage image;
    // Why the file cannot be opened, or empty.
    QString failure;
    // The file's line count; the records are made and loaded only for 3 to 10.
    int lineCount = 0;
    // The wreath style of the file, or -1 when it names no wreath look.
    int wreathStyle = -1;
    QList<ProjectWarning> warnings;

    // makeLines(count) returns the records the lines are read into, top line first.
    using LineMaker = std::function<QList<TLineRecord *>(int count)>;

    // fonts: the names the font pickers offer (ScreenFontNames), among which a missing font's stand-in is chosen.
    bool load(const QString &fileName, const QStringList &fonts, const LineMaker &makeLines);
    // The same from a project file's bytes already in memory.
    bool loadData(const QByteArray &data, const QStringList &fonts, const LineMaker &makeLines);

    bool lineCountInRange() const { return lineCount >= 3 && lineCount <= 10; }
    // The warnings the user is shown, in order.
    QStringList shownWarnings() const;

    // The composition of loaded records in the preview layout.
    Composition composition(const QList<TLineRecord *> &lines) const;

private:
    bool loadRead(const QString &fileName, const QStringList &fonts, const LineMaker &makeLines);
};
