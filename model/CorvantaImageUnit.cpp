/*
 * Moves a project between an INI document and this object's fields and the caller's line records.
 * ReadFile or ReadData caches a TIniFile in m_source. ReadLineCount and LoadFromFile then get it
 * through source() when they pass the same name, so the bytes are read once; any other name reads
 * afresh. Loading reads [General] into the fields and the sections Line0, Line1... into the
 * records, keeping values in range. Saving runs write over a TIniFile bound to the file or to
 * given bytes.
 */
#include "model/CorvantaImageUnit.h"
#include "model/IniFiles.h"

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kNumberOfLines = QStringLiteral("NumberOfLines");
const QString kUseMasterFont = QStringLiteral("UseMasterFont");
const QString kMasterFontName = QStringLiteral("MasterFontName");
const QString kUseMasterColor = QStringLiteral("UseMasterColor");
const QString kMasterColor = QStringLiteral("MasterColor");
const QString kLaurelLeavesStyle = QStringLiteral("LaurelLeavesStyle");
const QString kWreathColor = QStringLiteral("WreathColor");
const QString kPaperColor = QStringLiteral("PaperColor");
const QString kWreathFinish = QStringLiteral("WreathFinish");
const QString kTextFinish = QStringLiteral("TextFinish");
const QString kTopMargin = QStringLiteral("TopMargin");
const QString kWreathFoot = QStringLiteral("WreathFoot");
const QString kLetterSpacing = QStringLiteral("LetterSpacing");
const QString kCapitals = QStringLiteral("Capitals");
const QString kHeight = QStringLiteral("Height");
const QString kText = QStringLiteral("Text");
const QString kFontName = QStringLiteral("FontName");
const QString kFontSize = QStringLiteral("FontSize");
const QString kFontColor = QStringLiteral("FontColor");
const QString kFontStyle = QStringLiteral("FontStyle");
const QString kUnderline = QStringLiteral("Underline");
const QString kArial = QStringLiteral("Arial");

// Section name of a line index: 0 gives "Line0", 12 gives "Line12".
QString lineSection(qsizetype index)
{
    return QStringLiteral("Line%1").arg(index);
}
} // namespace

// Bold plus italic gives 2 + 1 = 3; underline and any other flag add nothing.
int FontStyleCode(TFontStyles style)
{
    return (style.testFlag(fsItalic) ? 1 : 0) + (style.testFlag(fsBold) ? 2 : 0);
}

// For a code outside 0..3, *style is left untouched, so the caller keeps whatever it held.
bool FontStyleFromCode(int code, TFontStyles *style)
{
    if (code < 0 || code > 3)
        return false;
    TFontStyles result;
    if (code & 1)
        result |= fsItalic;
    if (code & 2)
        result |= fsBold;
    *style = result;
    return true;
}

TCorvantaImage::TCorvantaImage() = default;
TCorvantaImage::~TCorvantaImage() = default;

QString TCorvantaImage::ReadFile(const QString &fileName)
{
    // Dropped first, so after a failed read source() hands out no earlier bytes, not even those
    // cached under the same name.
    m_source.reset();
    IniFileRead read = readIniFile(fileName);
    if (read.status == IniFileRead::Missing)
        return QStringLiteral("no such file");
    if (read.status == IniFileRead::Failed)
        return read.reason;
    m_source = std::make_unique<TIniFile>(fileName, read.data);
    return QString();
}

void TCorvantaImage::ReadData(const QString &fileName, const QByteArray &data)
{
    m_source = std::make_unique<TIniFile>(fileName, data);
}

const TIniFile &TCorvantaImage::source(const QString &fileName)
{
    // Reused only for the same name; otherwise, or with nothing cached, a TIniFile is built from
    // the name alone and kept for the next call.
    if (!m_source || m_source->FileName() != fileName)
        m_source = std::make_unique<TIniFile>(fileName);
    return *m_source;
}

int TCorvantaImage::ReadLineCount(const QString &fileName)
{
    return source(fileName).ReadInteger(kGeneral, kNumberOfLines, 3);
}

void TCorvantaImage::LoadFromFile(const QString &fileName, const QList<TLineRecord *> &lines)
{
    const TIniFile &iniFile = source(fileName);
    // Taken as stored, without a range check here.
    NumberOfLines = iniFile.ReadInteger(kGeneral, kNumberOfLines, 3);
    UseMasterFont = iniFile.ReadBool(kGeneral, kUseMasterFont, true);
    MasterFontName = iniFile.ReadString(kGeneral, kMasterFontName, kArial);
    UseMasterColor = iniFile.ReadBool(kGeneral, kUseMasterColor, true);
    MasterColor = iniFile.ReadInteger(kGeneral, kMasterColor, 0);
    LaurelLeavesStyle = iniFile.ReadInteger(kGeneral, kLaurelLeavesStyle, 0);
    WreathColor = iniFile.ReadInteger(kGeneral, kWreathColor, clNone);
    PaperColor = iniFile.ReadInteger(kGeneral, kPaperColor, clNone);
    WreathFinish = iniFile.ReadInteger(kGeneral, kWreathFinish, 0);
    TextFinish = iniFile.ReadInteger(kGeneral, kTextFinish, 0);
    // Clamped to 0..MaxTopMargin: a stored 500 loads as 443, and -5 as 0.
    TopMargin = qBound(0, iniFile.ReadInteger(kGeneral, kTopMargin, 0), MaxTopMargin);
    WreathFoot = iniFile.ReadInteger(kGeneral, kWreathFoot, 0);

    // Stops at the first missing LineN section, so records past it keep their current values;
    // sections beyond lines.size() are never read.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString section = lineSection(i);
        if (!iniFile.SectionExists(section))
            break;
        TLineRecord *record = lines.at(i);
        record->SetLabelHeight(iniFile.ReadInteger(section, kHeight, 147));
        record->SetLabelCaption(iniFile.ReadString(section, kText, QString()));
        record->FontName = iniFile.ReadString(section, kFontName, kArial);
        record->FontSize = iniFile.ReadInteger(section, kFontSize, 50);
        record->FontColor = iniFile.ReadInteger(section, kFontColor, 0);
        // The result is ignored, so a stored code outside 0..3 leaves the record's FontStyle as it
        // was.
        FontStyleFromCode(iniFile.ReadInteger(section, kFontStyle, 0), &record->FontStyle);
        record->Underline = iniFile.ReadBool(section, kUnderline, false);
        // Clamped: a stored 2000 loads as 1000, and -300 as -100.
        record->LetterSpacing
            = qBound(MinLetterSpacing, iniFile.ReadInteger(section, kLetterSpacing, 0), MaxLetterSpacing);
        const int capitals = iniFile.ReadInteger(section, kCapitals, 0);
        // Out-of-range values are reset rather than clamped: a stored 5 loads as 0 (as typed), not
        // 2.
        record->Capitals = capitals >= 0 && capitals <= MaxCapitals ? capitals : 0;
    }
}

bool TCorvantaImage::SaveToFile(const QString &fileName)
{
    // Dropped so that a later read of this name rereads what was just written instead of the bytes
    // cached before.
    m_source.reset();
    TIniFile iniFile(fileName);
    write(iniFile);
    // The whole file reaches the disk in one step, so a failed save leaves the old file whole.
    iniFile.UpdateFile();
    return iniFile.KeptWhole();
}

QByteArray TCorvantaImage::SaveToData(const QByteArray &old)
{
    // Bound to no file name, the document works only on old's bytes, so nothing touches the disk.
    TIniFile iniFile(QString(), old);
    write(iniFile);
    return iniFile.Text();
}

void TCorvantaImage::write(TIniFile &iniFile) const
{
    // Written from the field, not from Lines.size().
    iniFile.WriteInteger(kGeneral, kNumberOfLines, NumberOfLines);
    iniFile.WriteBool(kGeneral, kUseMasterFont, UseMasterFont);
    iniFile.WriteString(kGeneral, kMasterFontName, MasterFontName);
    iniFile.WriteBool(kGeneral, kUseMasterColor, UseMasterColor);
    iniFile.WriteInteger(kGeneral, kMasterColor, MasterColor);
    iniFile.WriteInteger(kGeneral, kLaurelLeavesStyle, LaurelLeavesStyle);
    // Keys newer than the original format: a default value is written only over one the file already holds.
    const auto writeUnlessDefault
        = [&iniFile](const QString &section, const QString &key, int value, int defaultValue) {
              // Example: a WreathColor of clNone in a file without that key writes nothing. If an
              // earlier save stored WreathColor, clNone is written over it, so the old colour does
              // not return on the next load.
              if (value != defaultValue || iniFile.ValueExists(section, key))
                  iniFile.WriteInteger(section, key, value);
          };
    writeUnlessDefault(kGeneral, kWreathColor, WreathColor, clNone);
    writeUnlessDefault(kGeneral, kPaperColor, PaperColor, clNone);
    writeUnlessDefault(kGeneral, kWreathFinish, WreathFinish, 0);
    writeUnlessDefault(kGeneral, kTextFinish, TextFinish, 0);
    writeUnlessDefault(kGeneral, kTopMargin, TopMargin, 0);
    writeUnlessDefault(kGeneral, kWreathFoot, WreathFoot, 0);

    // Sections come from Lines, not from the list LoadFromFile was given. No section is erased, so
    // LineN sections past Lines.size() that the file held stay in it.
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const QString section = lineSection(i);
        const TLineRecord *record = Lines.at(i);
        iniFile.WriteInteger(section, kHeight, record->LabelHeight());
        iniFile.WriteString(section, kText, record->LabelCaption());
        iniFile.WriteString(section, kFontName, record->FontName);
        iniFile.WriteInteger(section, kFontSize, record->FontSize);
        iniFile.WriteInteger(section, kFontColor, record->FontColor);
        iniFile.WriteInteger(section, kFontStyle, FontStyleCode(record->FontStyle));
        iniFile.WriteBool(section, kUnderline, record->Underline);
        writeUnlessDefault(section, kLetterSpacing, record->LetterSpacing, 0);
        writeUnlessDefault(section, kCapitals, record->Capitals, 0);
    }
}
