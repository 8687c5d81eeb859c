#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Value rules shared by both INI flavours. They are free functions so that a test can reach them without a file.

// Blanks are every character up to and including the space, as the files of other tools may hold tabs or NULs.
bool isIniBlank(QChar c);
QStringView iniTrimmed(QStringView text);

// A decimal integer with an optional sign, or hexadecimal after "0x"/"0X" (read as the 32-bit pattern, so
// "0xFF00000F" is a system colour). Anything else, or a number beyond 32 bits, is not an integer.
bool parseIniInteger(QStringView text, int *value);

// Bytes 0x80..0x9F through the Windows-1252 table, every other byte as Latin-1.
QString decodeWindows1252(QByteArrayView bytes);
// One line of a file: UTF-8 when it is valid UTF-8, Windows-1252 otherwise. A BOM inside the file is kept.
QString decodeIniLine(QByteArrayView bytes);
// The lines of a whole file (CR LF, LF or CR), each decoded by decodeIniLine; leading UTF-8 BOMs are dropped.
QStringList splitIniLines(const QByteArray &data);

// Project and settings files are a few kilobytes; anything larger than this is refused rather than parsed.
constexpr qint64 MaxIniFileSize = 4 * 1024 * 1024;

// How reading a whole INI file went.
struct IniFileRead
{
    enum Status { Read, Missing, Failed };
    Status status = Missing;
    QByteArray data;
    // Why the file could not be read, for Failed: "it is not a regular file", "Permission denied", ...
    QString reason;
};
// Reads a regular file of at most MaxIniFileSize bytes in one go, without ever blocking on a FIFO or device.
IniFileRead readIniFile(const QString &fileName);

// Strings that would lose blanks or quotes when read back get one extra pair of double quotes.
QString quoteIniValue(const QString &value);
// Removes one pair of enclosing double or single quotes.
QStringView unquoteIniValue(QStringView value);

// The parsed text of an INI file, indexed by case-folded section and key names. The normalised layout keeps only
// sections and entries (the settings document); the preserved layout keeps every line as it was, so that writing
// a few keys leaves the rest of the file untouched (the project file).
class IniDocument
{
public:
    enum class Layout { Normalised, Preserved };

    explicit IniDocument(Layout layout)
        : m_layout(layout)
    {
    }

    void parse(const QByteArray &data);
    QByteArray serialize() const;

    // The value of the first entry of the key in the first section of that name, trimmed, or null.
    const QString *value(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    bool hasKeys(const QString &section) const;
    QStringList sectionNames() const;
    QStringList keys(const QString &section) const;

    // Replaces the key's first entry, or appends an entry after the section's last one, or appends the section.
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Line
    {
        QString text; // the line as read (preserved layout), or the lines of a block joined by CR LF
        QString key;
        QString value; // of an indexed entry
        bool isEntry = false;
        bool indexed = false; // the first entry of its key: the one read and written
        bool isBlock = false; // lines that are no entries
    };
    struct Section
    {
        QString header;
        QString name;
        std::vector<Line> lines;
        QHash<QString, qsizetype> keyIndex;
        qsizetype lastEntry = -1;
    };

    const Section *findSection(const QString &name) const;
    Section &openSection(const QString &header, const QString &name);
    void addText(Section *section, QStringView text);
    void addEntry(Section &section, QStringView raw, QStringView key, QStringView value);

    Layout m_layout;
    QString m_preamble;
    bool m_hasPreamble = false;
    std::vector<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex;
};

// The in-memory settings document: read whole when created (a missing file gives an empty document) and rewritten
// whole by UpdateFile. Comments, blank lines and lines outside sections are not carried over; a line inside a
// section without "=" and a repeated section are kept where they stand.
class TMemIniFile
{
public:
    // An empty file name gives a document bound to no file, which UpdateFile never writes.
    explicit TMemIniFile(const QString &fileName);

    const QString &FileName() const { return m_fileName; }
    // Set when the file exists but could not be read (unreadable, not a regular file, too large): the document
    // then starts empty, and UpdateFile leaves the file alone rather than replace it with that.
    bool ReadFailed() const { return m_readFailed; }
    const QString &ReadFailure() const { return m_readFailure; }

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;

    // Replaces the document with the parsed text, and gives the text UpdateFile would write.
    void SetText(const QByteArray &data);
    QByteArray GetText() const;

    // Throws ECorvantaError naming the file when it cannot be written, or when it existed but could not be read
    // (it is then not written); the old file stays as it was.
    void UpdateFile();

private:
    QString m_fileName;
    IniDocument m_document;
    bool m_readFailed = false;
    QString m_readFailure;
};

// The project file's reader and writer: reads the file when created and answers every read from that parse;
// writes change only the lines they concern, and UpdateFile puts the result on disk in one step.
class TIniFile
{
public:
    // A file that is missing or cannot be read reads as empty.
    explicit TIniFile(const QString &fileName);
    // The parse of bytes already read from fileName, which UpdateFile would write.
    TIniFile(const QString &fileName, const QByteArray &data);

    const QString &FileName() const { return m_fileName; }

    // At most this many characters of a string are read.
    static constexpr qsizetype MaxValueLength = 2047;

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;
    // Strings are quoted by quoteIniValue so that ReadString gives them back unchanged.
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value);

    // A section counts as present only when it holds at least one key.
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;

    // Writes the file when anything was written; throws ECorvantaError "Unable to write to <file>" on failure,
    // leaving the old file as it was.
    void UpdateFile();

private:
    QString m_fileName;
    IniDocument m_document;
    bool m_modified = false;
};
