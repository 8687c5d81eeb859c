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

// An INI file as read, with an index of its section and key names (case-folded). The document keeps the file's
// bytes and, beside them, only a small record per section and per key, so that its memory stays a small multiple
// of the file's size whatever the file holds. Only the first section of a name and the first entry of a key in it
// are read or written; everything else is kept as text. Writing changes only the lines it concerns: every other
// line keeps its bytes and its line end, and new lines take the file's own line end, so that a file that was read
// is written back at the size it had, give or take the values that changed.
class IniDocument
{
public:
    void parse(const QByteArray &data);
    QByteArray serialize() const;
    // The text to save in a file that must stay within limit bytes to be read again: the whole text when it fits,
    // or else only what is read (the first section of each name and the first entry of each key), which may
    // still be larger than limit.
    QByteArray serializeWithin(qint64 limit, bool *whole = nullptr) const;

    // The value of the first entry of the key in the first section of that name, trimmed; false when absent.
    bool value(const QString &section, const QString &key, QString *value) const;
    bool hasSection(const QString &section) const;
    bool hasKeys(const QString &section) const;
    QStringList sectionNames() const;
    QStringList keys(const QString &section) const;

    // Replaces the key's first entry, or appends an entry after the section's last one, or appends the section.
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    // A line of the file: its first byte and its length without the line end.
    struct Span
    {
        qint32 begin = 0;
        qint32 length = 0;
    };
    struct Section
    {
        Span header;
        qint32 insertAt = 0; // where new entries go: after the last entry, or after the header
        bool hasKeys = false;
    };
    struct Change
    {
        QString key;
        QString value;
    };
    struct Added
    {
        qint32 section;
        QString key;
        QString folded;
        QString value;
    };

    // Open addressing over record numbers; the names themselves stay in the file's bytes.
    class NameIndex
    {
    public:
        template <typename Equal> qint32 find(size_t hash, Equal equal) const;
        template <typename HashOf> void insert(qint32 id, size_t hash, HashOf hashOf);
        void clear();

    private:
        std::vector<quint32> m_slots; // record number + 1, 0 when free
        qsizetype m_count = 0;
    };

    QByteArray serializeReadParts() const;
    QString lineText(Span line) const;
    // The bytes of a header's name or an entry's key, as they stand in the line.
    QByteArrayView nameBytes(Span line, bool header) const;
    QString decodeName(Span line, QByteArrayView name) const;
    size_t nameHash(Span line, bool header, size_t seed) const;
    bool nameIs(Span line, bool header, QStringView folded) const;
    bool sameName(Span a, Span b, bool header) const;
    size_t sectionHash(qint32 section) const;
    static size_t entrySeed(qint32 section);
    QString sectionName(qint32 section) const;
    qint32 sectionOf(qint32 entry) const;
    qint32 findSection(const QString &name) const;
    qint32 findEntry(qint32 section, const QString &folded) const;
    const Added *findAdded(qint32 section, const QString &folded) const;
    QByteArrayView bytes() const;

    QByteArray m_data;
    qint32 m_skip = 0; // leading byte-order marks, which are not written back
    bool m_utf8 = true; // the whole file is valid UTF-8
    QByteArray m_lineEnd;
    std::vector<Section> m_sections;
    std::vector<Span> m_entries;
    NameIndex m_sectionIndex;
    NameIndex m_entryIndex;
    QHash<qint32, Change> m_changed; // entry number -> its new text
    std::vector<Added> m_added;
    QStringList m_newSections; // numbered after m_sections
};

// The in-memory settings document: read whole when created (a missing file gives an empty document). UpdateFile
// writes only the keys this document changed since its last flush, into the file as it is on disk then, so that
// two programs sharing the file keep each other's keys; a document that changed nothing leaves the file alone.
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

    // Replaces the document with the parsed text (nothing left to flush), and gives the document's text.
    void SetText(const QByteArray &data);
    QByteArray GetText() const;

    // The text UpdateFile writes over a file that holds disk now: disk with the changes of this document.
    QByteArray MergeInto(const QByteArray &disk) const;

    // Throws ECorvantaError naming the file when it cannot be written, or when it exists but cannot be read (it is
    // then not written); the old file stays as it was, and the changes wait for the next flush.
    void UpdateFile();

private:
    struct PendingWrite
    {
        QString folded;
        QString section;
        QString ident;
        QString value;
    };

    QString m_fileName;
    IniDocument m_document;
    std::vector<PendingWrite> m_pending;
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

    // The text UpdateFile would write; whole, when given, tells whether it holds every line of the file.
    QByteArray Text(bool *whole = nullptr) const;

    // Writes the file when anything was written; throws ECorvantaError "Unable to write to <file>. <reason>" on
    // failure, leaving the old file as it was.
    void UpdateFile();
    // False when the last UpdateFile wrote only the lines that are read, the whole text being too large.
    bool KeptWhole() const { return m_keptWhole; }

private:
    QString m_fileName;
    IniDocument m_document;
    bool m_modified = false;
    bool m_keptWhole = true;
};
