#pragma once

#include "model/CorvantaType.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class TIniFile;

// Reads and writes a project file: the document-wide values live here, the values of each line go straight
// between the file and the caller's line records.
class TCorvantaImage
{
public:
    bool UseMasterColor = false;
    bool UseMasterFont = false;
    qint32 NumberOfLines = 0;
    qint32 LaurelLeavesStyle = 0;
    QString MasterFontName;
    TColor MasterColor = 0;
    // The wreath's colours and finish; clNone and 0 (flat) leave the look's own. Written only when they differ from
    // these defaults or the file already holds them, so that a project using the classic looks keeps its bytes.
    TColor WreathColor = clNone;
    TColor PaperColor = clNone;
    qint32 WreathFinish = 0;
    // The text's finish, 0 (flat: each line in its own colour) or a metal as for the wreath; written as those above.
    qint32 TextFinish = 0;
    // Space above the first line's band, in pixels of the 800 x 443 composition; written as those above.
    qint32 TopMargin = 0;
    // Where the wreath's branches end under its middle: 0 apart, 1 crossed, 2 in a shared bow; written as those above.
    qint32 WreathFoot = 0;
    // The lines SaveToFile writes; not owned.
    QList<TLineRecord *> Lines;

    TCorvantaImage();
    ~TCorvantaImage();

    // Reads the project's bytes once, for the ReadLineCount and LoadFromFile that follow with the same name.
    // Returns why the file cannot be opened ("no such file", "it is not a regular file", the system's reason, ...),
    // or an empty string.
    QString ReadFile(const QString &fileName);

    // Takes bytes already read as the contents of fileName, for the ReadLineCount and LoadFromFile that follow.
    void ReadData(const QString &fileName, const QByteArray &data);

    // "NumberOfLines" of the file, 3 when missing; the range is the caller's to check.
    int ReadLineCount(const QString &fileName);
    // Reads the general values into the fields and the line sections Line0, Line1... into the records, up to the
    // first missing section or the last record.
    void LoadFromFile(const QString &fileName, const QList<TLineRecord *> &lines);
    // Writes the fields and one section per record of Lines, keeping everything else the file held. Throws
    // ECorvantaError "Unable to write to <file>. <reason>" when the file cannot be written; the old file then stays as
    // it was. False when the file was written without the lines it held that are not read (comments, unknown keys,
    // repeated sections), which would have made it larger than a project file may be.
    bool SaveToFile(const QString &fileName);
    // What SaveToFile would write over a file holding old.
    QByteArray SaveToData(const QByteArray &old);

private:
    void write(TIniFile &iniFile) const;
    const TIniFile &source(const QString &fileName);

    std::unique_ptr<TIniFile> m_source;
};

// The largest space above the first band: the composition's height.
constexpr int MaxTopMargin = 443;
// The letter spacing and capitals a project may give a line, clamped to what the program draws.
constexpr int MinLetterSpacing = -100;
constexpr int MaxLetterSpacing = 1000;
constexpr int MaxCapitals = 2;

// The "FontStyle" code of a style set: 1 for italic plus 2 for bold; underline has its own key.
int FontStyleCode(TFontStyles style);
// The style set of a code 0..3; false for any other code.
bool FontStyleFromCode(int code, TFontStyles *style);
