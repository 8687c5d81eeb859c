#pragma once

#include <QFlags>
#include <QString>

// A colour as the project file stores it: 0x00BBGGRR for a plain colour, 0xFF000000 plus a desktop element index
// (0..24) for a system colour resolved when drawn, 0x1FFFFFFF for no colour.
using TColor = qint32;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);

enum TFontStyle {
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// The part of a line record that the project file reads and writes: the formatting fields, and the height and
// caption of the line's label, which the window behind the record provides.
class TLineRecord
{
public:
    virtual ~TLineRecord() = default;

    virtual int LabelHeight() const = 0;
    virtual void SetLabelHeight(int height) = 0;
    virtual QString LabelCaption() const = 0;
    virtual void SetLabelCaption(const QString &caption) = 0;

    QString FontName;
    int FontSize = 0;
    TColor FontColor = 0;
    TFontStyles FontStyle;
    bool Underline = false;
    // Extra space between letters in thousandths of the character height (-100..1000), and how the letters are set:
    // 0 as typed, 1 all capitals, 2 small capitals. Both 0 in a line the project file gives no value for.
    int LetterSpacing = 0;
    int Capitals = 0;
};

// The settings that outlive a run (section "General" of the settings file).
class TEnvOptions
{
public:
    bool OpenLastImage = false;
    QString LastImage;
    QString DefaultPath;
};

class TMemIniFile;

// The program's one settings record, and the in-memory settings document bound to the settings file. Both live
// from InitializeSettingsStore until FinalizeSettingsStore.
extern TEnvOptions EnvOptions;
extern TMemIniFile *EnvIniFile;

// The settings file of the running program: the file of its executable's name with the extension ".ini" in the
// user's configuration folder, or beside the executable where such a file already exists (a portable copy) or
// the executable lies in its build tree.
QString SettingsFilePath();
// The same choice for any executable and configuration folder; the configuration folder is created when chosen.
QString SettingsFilePathFor(const QString &executablePath, const QString &configFolder);
// Creates the settings document, reading the file (a missing or unreadable file gives an empty document); an
// empty path gives a document bound to no file, which is never written (for the headless renderer).
void InitializeSettingsStore(const QString &settingsPath);
// Flushes the document to its file once more and frees it; a failed flush is reported on stderr only.
void FinalizeSettingsStore();
// The settings file that belongs to an executable: its path with the extension replaced by ".ini", or ".ini"
// appended when the file name has none.
QString SettingsPathFor(const QString &executablePath);
