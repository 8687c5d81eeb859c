/*
 * Reads, edits and writes INI-style project and settings files while leaving every byte it does
 * not change as it was. IniDocument keeps the raw bytes and indexes, by case-folded name, the
 * first section of each name and the first entry of each key in two open-addressed hash tables. It
 * holds edits apart from the bytes, in m_changed for existing lines and in m_added and
 * m_newSections for new ones, until serialize splices them in. Lines decode as UTF-8 when the
 * whole file is valid UTF-8; otherwise each line decodes on its own, with Windows-1252 used for
 * the lines that are not UTF-8. TMemIniFile keeps its writes pending, then re-reads the file under
 * a lock and merges only those keys into what is on disk. TIniFile quotes and trims values and
 * writes its whole document back; both keep files within MaxIniFileSize when reading and when
 * writing.
 */
#include "model/IniFiles.h"
#include "model/AtomicFile.h"
#include "model/CorvantaError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Windows-1252 characters for 0x80..0x9F; the five unassigned bytes keep their C1 control code as Windows does.
constexpr char16_t kWindows1252High[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Unicode case folding, so "Key", "KEY" and "key" give one text. That text is the lookup key for
// both hash tables and for the Added list.
QString foldName(const QString &name)
{
    return name.toCaseFolded();
}

// A hash of a case-folded name, computed alike from the folded text and from ASCII bytes folded on the fly.
size_t foldedHash(QStringView folded, size_t seed)
{
    // A multiply-xor hash over UTF-16 code units. For an ASCII name each unit equals the byte that
    // asciiFoldedHash sees, so a lookup by QString finds a name indexed straight from the file's
    // bytes.
    size_t hash = 14695981039346656037ull ^ seed;
    for (const QChar c : folded)
        hash = (hash ^ c.unicode()) * 1099511628211ull;
    return hash;
}

// Only A to Z change. Bytes from 0x80 up are left alone, so names holding them fail isAscii and
// take the decoding path instead.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// An empty view counts as ASCII.
bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Must stay step for step in line with foldedHash: same start value, same mixing, with A to Z
// lowered here. In ASCII that is all that case folding changes, so both functions agree on every
// ASCII name.
size_t asciiFoldedHash(QByteArrayView ascii, size_t seed)
{
    size_t hash = 14695981039346656037ull ^ seed;
    for (const char c : ascii)
        hash = (hash ^ static_cast<unsigned char>(asciiLower(c))) * 1099511628211ull;
    return hash;
}

// Integer division rounds the megabytes down.
QString sizeLimitText()
{
    return QStringLiteral("it is larger than %1 MB, more than any project or settings file holds")
        .arg(MaxIniFileSize / (1024 * 1024));
}

// A file larger than the limit could not be opened again, so it is never written.
QString tooLargeToReadAgain()
{
    return QStringLiteral("It would be larger than %1 MB, more than any project or settings file may hold.")
        .arg(MaxIniFileSize / (1024 * 1024));
}

// Writes the file in one step; a failure is the system's reason alone (or that the file would be too large), which
// the callers put in their own sentence.
Result<> writeWholeFile(const QString &fileName, const QByteArray &data)
{
    // Checked before anything is written, so an oversized document leaves the file on disk
    // untouched.
    if (data.size() > MaxIniFileSize)
        return Result<>::failure(tooLargeToReadAgain());
    // The callback drops the stage and file name and keeps only the system's reason, which callers
    // wrap in their own sentence.
    return WriteBytesAtomically(
        fileName, data, [](AtomicWriteStage, const QString &, const QString &reason) { return reason; });
}

// Returns -1 for anything that is not a hex digit, and the caller rejects the whole number on it.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Calls onLine(start, length) for each line, without its line end. "\r\n" counts as one break, and
// a lone "\r" or "\n" each end a line. "a\r\n\nb" gives "a", "" and "b"; a trailing line end adds
// no empty last line.
template <typename Text, typename Emit> void forEachLine(const Text &text, Emit onLine)
{
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        onLine(start, i - start);
        if (c == '\r' && i + 1 < size && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        onLine(start, size - start);
}

} // namespace

// Returns status Read with the bytes, or status Failed with a reason. An empty name or a missing
// file returns the default result with empty data, which callers parse as an empty document.
IniFileRead readIniFile(const QString &fileName)
{
    IniFileRead result;
    if (fileName.isEmpty())
        return result;
    const QFileInfo info(fileName);
    if (!info.exists())
        return result;
    // From here on, every early return reports a failure with a reason.
    result.status = IniFileRead::Failed;
    // Only regular files are opened: a FIFO or device named by mistake would block or never end.
    if (info.isDir()) {
        result.reason = QStringLiteral("it is a folder");
        return result;
    }
    if (!info.isFile()) {
        result.reason = QStringLiteral("it is not a regular file");
        return result;
    }
    if (info.size() > MaxIniFileSize) {
        result.reason = sizeLimitText();
        return result;
    }
    // The size check above only says what the file held a moment ago; the bounded read below is
    // what keeps memory within the limit.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.reason = file.errorString();
        return result;
    }
    // One byte more than allowed tells a file that grew after the size was checked.
    QByteArray data = file.read(MaxIniFileSize + 1);
    // A read error after a successful open is reported like a failed open, with the system's text.
    if (file.error() != QFileDevice::NoError) {
        result.reason = file.errorString();
        return result;
    }
    if (data.size() > MaxIniFileSize) {
        result.reason = sizeLimitText();
        return result;
    }
    result.status = IniFileRead::Read;
    result.data = std::move(data);
    return result;
}

// Every code unit up to and including space counts as blank, tabs and control characters among
// them.
bool isIniBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Trims blanks as isIniBlank defines them at both ends. An all-blank text gives an empty view.
QStringView iniTrimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isIniBlank(text.at(begin)))
        ++begin;
    while (end > begin && isIniBlank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

// Accepts decimal with an optional sign, or hex after "0x" or "0x" in capitals with no sign.
// Stores into *value only on success. "42", "-7" and "0x1F" parse; " 5", "1.0" and "0x" do not.
bool parseIniInteger(QStringView text, int *value)
{
    const qsizetype size = text.size();
    // The hex form needs at least one digit after the prefix. "0x" alone falls through to decimal
    // and fails on the "x".
    if (size > 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X')) {
        quint64 result = 0;
        for (qsizetype i = 2; i < size; ++i) {
            const int digit = hexDigit(text.at(i).unicode());
            if (digit < 0)
                return false;
            result = result * 16 + quint64(digit);
            // Stops at anything above 32 bits: "0x100000000" is rejected.
            if (result > 0xFFFFFFFFu)
                return false;
        }
        *value = int(quint32(result));
        // The 32 bits are read as a signed int, so "0xFFFFFFFF" gives -1 and "0x80000000" gives
        // the smallest int.
        return true;
    }

    qsizetype i = 0;
    bool negative = false;
    if (i < size && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // A lone sign, or an empty text, is not a number.
    if (i == size)
        return false;
    qint64 result = 0;
    for (; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c - u'0');
        // Allowing 2^31 here lets "-2147483648" through. The positive "2147483648" is rejected
        // after the sign is applied.
        if (result > qint64(1) << 31)
            return false;
    }
    if (negative)
        result = -result;
    if (result > std::numeric_limits<int>::max())
        return false;
    *value = int(result);
    return true;
}

// One character per byte. Bytes outside 0x80..0x9F become the code point of the same value; those
// 32 come from the table.
QString decodeWindows1252(QByteArrayView bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kWindows1252High[b - 0x80]) : QChar(b);
    }
    return result;
}

// Decodes a single line as UTF-8 and falls back to Windows-1252 for the whole line when any of its
// bytes is not valid UTF-8.
QString decodeIniLine(QByteArrayView bytes)
{
    // Stateless keeps no partial sequence between calls, so each decode stands alone.
    // ConvertInitialBom keeps a leading byte order mark as a character instead of dropping it.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return decodeWindows1252(bytes);
    return text;
}

// Hands onLine each line of a file as text, with its line end removed, in file order. Decoding
// follows the same rules as IniDocument::lineText.
template <typename OnLine> void forEachIniLine(const QByteArray &data, OnLine onLine)
{
    QByteArrayView bytes(data);
    // Every BOM at the start goes: a second one kept as text would hide the first line until the file is saved,
    // whose first bytes are then read as the BOM.
    while (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    // Most files are valid UTF-8 throughout: decode once and hand out views of the text.
    QStringDecoder whole(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = whole.decode(bytes);
    if (!whole.hasError()) {
        // The views point into the local text and are valid only during the call, so onLine must
        // copy anything it keeps.
        forEachLine(text, [&](qsizetype start, qsizetype length) { onLine(QStringView(text).sliced(start, length)); });
        return;
    }
    // The file is not UTF-8 throughout, so each line decodes on its own. A UTF-8 file with one
    // line holding a lone 0xE9 byte gets only that line read as Windows-1252.
    forEachLine(bytes, [&](qsizetype start, qsizetype length) {
        const QString line = decodeIniLine(bytes.sliced(start, length));
        onLine(QStringView(line));
    });
}

// Copies each view into the list, which stays valid after the decoded text is gone.
QStringList splitIniLines(const QByteArray &data)
{
    QStringList lines;
    forEachIniLine(data, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

// Adds double quotes when the value would otherwise lose something on reading. Leading or trailing
// blanks would be trimmed, so " a" becomes "\" a\"". A value already wrapped in matching quotes
// would be unwrapped, so "\"x\"" becomes "\"\"x\"\"", and unquoteIniValue turns that back into
// "\"x\"".
QString quoteIniValue(const QString &value)
{
    if (value.isEmpty())
        return value;
    const QChar first = value.front();
    const QChar last = value.back();
    const bool blanks = isIniBlank(first) || isIniBlank(last);
    const bool quoted = value.size() >= 2 && (first == u'"' || first == u'\'') && last == first;
    if (blanks || quoted)
        return u'"' + value + u'"';
    return value;
}

// Removes one pair of matching single or double quotes at both ends. "'a\"" and a lone "\"" stay
// as they are.
QStringView unquoteIniValue(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Calls onLine(begin, length, next) for every line of bytes from offset start, until it returns false: length
// leaves out the line end, next is where the following line begins.
template <typename OnLine> void forEachRawLine(QByteArrayView bytes, qsizetype start, OnLine onLine)
{
    const qsizetype size = bytes.size();
    const char *data = bytes.data();
    qsizetype begin = start;
    while (begin < size) {
        qsizetype end = begin;
        while (end < size && !isLineEnd(data[end]))
            ++end;
        qsizetype next = end;
        if (end < size) {
            next = end + 1;
            if (data[end] == '\r' && next < size && data[next] == '\n')
                ++next;
        }
        if (!onLine(begin, end - begin, next))
            return;
        begin = next;
    }
}

// What a line is, judged on its bytes: blanks, brackets, "=" and ";" are the same characters in either decoding.
enum class LineKind { Text, Header, Entry };

// The tests run in this order. Blank lines and lines whose first non-blank is ";" are Text. A line
// wrapped in brackets is a Header even if it holds "=", so "[a]=b" is a header. Any other line
// with "=" is an Entry; "key" alone is Text. *equals is set only for Entry, as an offset into
// line.
LineKind lineKind(QByteArrayView line, qsizetype *equals)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && static_cast<unsigned char>(line[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 0x20)
        --end;
    if (begin == end || line[begin] == ';')
        return LineKind::Text;
    if (end - begin >= 2 && line[begin] == '[' && line[end - 1] == ']')
        return LineKind::Header;
    const qsizetype at = line.sliced(begin, end - begin).indexOf('=');
    if (at < 0)
        return LineKind::Text;
    *equals = begin + at;
    return LineKind::Entry;
}

// Precondition: the line is one lineKind judged a Header. Gives the trimmed text between the
// brackets, so "  [ Main ] " gives "Main".
QStringView headerName(QStringView text)
{
    const QStringView line = iniTrimmed(text);
    return iniTrimmed(line.sliced(1, line.size() - 2));
}

// Precondition: an Entry line. The key is the trimmed text before the first "=", so "a = b = c"
// gives "a".
QStringView entryKeyOf(QStringView text)
{
    const QStringView line = iniTrimmed(text);
    return iniTrimmed(line.first(line.indexOf(u'=')));
}

// The value is the trimmed text after the first "=", so "a = b = c" gives "b = c", and "a=" gives
// an empty value.
QStringView entryValueOf(QStringView text)
{
    const QStringView line = iniTrimmed(text);
    return iniTrimmed(line.sliced(line.indexOf(u'=') + 1));
}

} // namespace

// Linear probing over a power-of-two table. Slots hold id + 1 so that 0 marks an empty slot. equal
// confirms a candidate, because different names can share a hash. Returns -1 at the first empty
// slot.
template <typename Equal> qint32 IniDocument::NameIndex::find(size_t hash, Equal equal) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    // The loop always meets an empty slot, because insert keeps the table at most half full.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint32 slot = m_slots[i];
        if (slot == 0)
            return -1;
        if (equal(qint32(slot - 1)))
            return qint32(slot - 1);
    }
}

// Precondition: id is not in the table yet, and hashOf must already work for it and for every id
// stored, since growing rehashes them all. Callers therefore add the name to their arrays before
// calling this.
template <typename HashOf> void IniDocument::NameIndex::insert(qint32 id, size_t hash, HashOf hashOf)
{
    const auto place = [this](quint32 slot, size_t at) {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = at & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == 0) {
                m_slots[i] = slot;
                return;
            }
        }
    };
    // At most half full; growing recomputes the hashes from the names rather than keeping them.
    if (size_t(m_count + 1) * 2 > m_slots.size()) {
        // Starts at 16 slots and doubles, keeping the size a power of two so that the mask works.
        std::vector<quint32> old(std::max<size_t>(16, m_slots.size() * 2), 0);
        old.swap(m_slots);
        for (const quint32 slot : old) {
            if (slot != 0)
                place(slot, hashOf(qint32(slot - 1)));
        }
    }
    place(quint32(id) + 1, hash);
    ++m_count;
}

void IniDocument::NameIndex::clear()
{
    // Assigning a fresh vector frees the slots; find then returns -1 until the next insert.
    m_slots = std::vector<quint32>();
    m_count = 0;
}

QByteArrayView IniDocument::bytes() const
{
    return QByteArrayView(m_data);
}

// When the whole file is UTF-8 each line decodes directly. Otherwise the line's own bytes choose
// between UTF-8 and Windows-1252, as forEachIniLine does.
QString IniDocument::lineText(Span line) const
{
    const QByteArrayView text = bytes().sliced(line.begin, line.length);
    if (m_utf8) {
        QStringDecoder decoder(
            QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(text);
    }
    return decodeIniLine(text);
}

// Precondition: line is a Header if header is true and an Entry otherwise, as lineKind judged it.
// Gives the trimmed raw bytes of the name, between the brackets or before the first "=".
QByteArrayView IniDocument::nameBytes(Span line, bool header) const
{
    QByteArrayView text = bytes().sliced(line.begin, line.length);
    const auto trim = [](QByteArrayView view) {
        qsizetype begin = 0;
        qsizetype end = view.size();
        while (begin < end && static_cast<unsigned char>(view[begin]) <= 0x20)
            ++begin;
        while (end > begin && static_cast<unsigned char>(view[end - 1]) <= 0x20)
            --end;
        return view.sliced(begin, end - begin);
    };
    text = trim(text);
    return trim(header ? text.sliced(1, text.size() - 2) : text.first(text.indexOf('=')));
}

// Decodes the name the way lineText decodes its whole line, so a name decoded here matches the
// text that readers see.
QString IniDocument::decodeName(Span line, QByteArrayView name) const
{
    if (m_utf8 || bytes().sliced(line.begin, line.length).isValidUtf8()) {
        QStringDecoder decoder(
            QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(name);
    }
    return decodeWindows1252(name);
}

// ASCII names hash straight from the bytes without any decoding. Other names are decoded and
// folded first; both ways give the hash that foldedHash gives for the folded text.
size_t IniDocument::nameHash(Span line, bool header, size_t seed) const
{
    const QByteArrayView name = nameBytes(line, header);
    if (isAscii(name))
        return asciiFoldedHash(name, seed);
    return foldedHash(foldName(decodeName(line, name)), seed);
}

// Compares a name in the file with a name that is already folded. The ASCII path lowers each byte;
// it fails on any length difference, so "Key" matches "key" but not "kéy".
bool IniDocument::nameIs(Span line, bool header, QStringView folded) const
{
    const QByteArrayView name = nameBytes(line, header);
    if (!isAscii(name))
        return foldName(decodeName(line, name)) == folded;
    if (name.size() != folded.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (char16_t(asciiLower(name[i])) != folded[i].unicode())
            return false;
    }
    return true;
}

// Used only while parsing, to tell whether a header or key repeats one already indexed.
bool IniDocument::sameName(Span a, Span b, bool header) const
{
    const QByteArrayView first = nameBytes(a, header);
    const QByteArrayView second = nameBytes(b, header);
    if (isAscii(first) && isAscii(second)) {
        if (first.size() != second.size())
            return false;
        for (qsizetype i = 0; i < first.size(); ++i) {
            if (asciiLower(first[i]) != asciiLower(second[i]))
                return false;
        }
        return true;
    }
    return foldName(decodeName(a, first)) == foldName(decodeName(b, second));
}

// Ids from m_sections.size() up name sections added by setValue. Their names come from
// m_newSections, and both branches hash the same folded text.
size_t IniDocument::sectionHash(qint32 section) const
{
    if (size_t(section) >= m_sections.size())
        return foldedHash(foldName(m_newSections.at(section - qint32(m_sections.size()))), 0);
    return nameHash(m_sections[size_t(section)].header, true, 0);
}

// Gives each section its own seed, so one key name in two sections lands in different places in
// the shared entry table. Section 0 gives seed 1.
size_t IniDocument::entrySeed(qint32 section)
{
    return size_t(section) * 0x9E3779B97F4A7C15ull + 1;
}

QString IniDocument::sectionName(qint32 section) const
{
    if (size_t(section) >= m_sections.size())
        return m_newSections.at(section - qint32(m_sections.size()));
    return headerName(lineText(m_sections[size_t(section)].header)).toString();
}

// Finds the last section whose header starts at or before the entry. With headers at offsets 0 and
// 40, an entry at 25 gives section 0. Parsing records entries only under a header, so the result
// is never -1.
qint32 IniDocument::sectionOf(qint32 entry) const
{
    const qint32 begin = m_entries[size_t(entry)].begin;
    const auto after = std::upper_bound(m_sections.begin(), m_sections.end(), begin,
        [](qint32 offset, const Section &section) { return offset < section.header.begin; });
    return qint32(after - m_sections.begin()) - 1;
}

// Returns an id below m_sections.size() for a section read from the file, the id of an added
// section above that, or -1.
qint32 IniDocument::findSection(const QString &name) const
{
    const QString folded = foldName(name);
    return m_sectionIndex.find(foldedHash(folded, 0), [&](qint32 id) {
        if (size_t(id) >= m_sections.size())
            return foldName(m_newSections.at(id - qint32(m_sections.size()))) == folded;
        return nameIs(m_sections[size_t(id)].header, true, folded);
    });
}

// Keys of added sections are only ever in m_added, never in the entry index, so those give -1. The
// section check is needed because all sections share the entry table.
qint32 IniDocument::findEntry(qint32 section, const QString &folded) const
{
    if (size_t(section) >= m_sections.size())
        return -1;
    return m_entryIndex.find(foldedHash(folded, entrySeed(section)),
        [&](qint32 id) { return sectionOf(id) == section && nameIs(m_entries[size_t(id)], false, folded); });
}

// A linear scan, since m_added holds only the keys written since the last parse.
const IniDocument::Added *IniDocument::findAdded(qint32 section, const QString &folded) const
{
    for (const Added &added : m_added) {
        if (added.section == section && added.folded == folded)
            return &added;
    }
    return nullptr;
}

// Replaces all state, edits included, with the given bytes. Indexes the first section of each name
// and the first entry of each key in it by byte offsets into m_data.
void IniDocument::parse(const QByteArray &data)
{
    m_data = data;
    m_skip = 0;
    m_sections = std::vector<Section>();
    m_entries = std::vector<Span>();
    m_sectionIndex.clear();
    m_entryIndex.clear();
    m_changed.clear();
    m_added.clear();
    m_newSections.clear();
    // Used when the file has no line end at all, for instance when it is empty.
    m_lineEnd = QByteArrayLiteral("\r\n");

    // Every BOM at the start goes: a second one kept as text would hide the first line until the file is saved,
    // whose first bytes are then read as the BOM.
    const QByteArrayView all = bytes();
    while (all.sliced(m_skip).startsWith("\xEF\xBB\xBF"))
        m_skip += 3;
    // One check over the whole text picks the fast decoding path in lineText.
    m_utf8 = all.sliced(m_skip).isValidUtf8();
    // New lines take the line end of the first line that has one, so "a\nb" makes new lines end in
    // "\n".
    const char *end = std::find_if(all.begin() + m_skip, all.end(), isLineEnd);
    if (end != all.end())
        m_lineEnd = (*end == '\r' && end + 1 != all.end() && end[1] == '\n') ? QByteArrayLiteral("\r\n")
                                                                             : QByteArray(1, *end);

    const auto hashOfSection = [this](qint32 id) { return sectionHash(id); };
    const auto hashOfEntry
        = [this](qint32 id) { return nameHash(m_entries[size_t(id)], false, entrySeed(sectionOf(id))); };
    // The first section of a name being read; the entries of a repeated one are kept as text only. Names are
    // compared on their bytes where they are ASCII, so that most lines are never decoded.
    qint32 current = -1;
    forEachRawLine(all, m_skip, [&](qsizetype begin, qsizetype length, qsizetype next) {
        qsizetype equals = -1;
        const LineKind kind = lineKind(all.sliced(begin, length), &equals);
        // Skips entries before any header and entries under a repeated section header (current is
        // -1 then), so only the first occurrence counts.
        if (kind == LineKind::Text || (kind == LineKind::Entry && current < 0))
            return true;
        const Span line {qint32(begin), qint32(length)};
        if (kind == LineKind::Header) {
            const size_t hash = nameHash(line, true, 0);
            if (m_sectionIndex.find(
                    hash, [&](qint32 id) { return sameName(m_sections[size_t(id)].header, line, true); })
                >= 0) {
                // A repeated section is not indexed; its lines stay in the bytes and reach the
                // output unchanged.
                current = -1;
                return true;
            }
            current = qint32(m_sections.size());
            // insertAt starts just after the header line, so keys added to a section without
            // entries follow its header.
            m_sections.push_back(Section {line, qint32(next), false});
            m_sectionIndex.insert(current, hash, hashOfSection);
            return true;
        }
        Section &section = m_sections[size_t(current)];
        section.hasKeys = true;
        // After each entry line of this section, duplicates included, insertAt moves past it, so
        // added keys follow the section's last entry.
        section.insertAt = qint32(next);
        const size_t hash = nameHash(line, false, entrySeed(current));
        if (m_entryIndex.find(hash,
                [&](qint32 id) { return sectionOf(id) == current && sameName(m_entries[size_t(id)], line, false); })
            >= 0)
            return true;
        const qint32 id = qint32(m_entries.size());
        // Pushed before insert, because growing the index calls hashOfEntry on this id.
        m_entries.push_back(line);
        m_entryIndex.insert(id, hash, hashOfEntry);
        return true;
    });
}

// Copies the bytes after the leading BOMs and splices in the edits. Added keys of read sections go
// after their section's last entry, changed entries replace their line, and new sections with
// their keys go at the end.
QByteArray IniDocument::serialize() const
{
    const QByteArrayView all = bytes();
    // The changes in file order: new entries at their section's place, then changed lines.
    struct Edit
    {
        qint32 at;
        qint32 length; // bytes replaced
        QByteArray text;
    };
    std::vector<Edit> edits;
    std::vector<const Added *> added;
    for (const Added &entry : m_added)
        added.push_back(&entry);
    // A stable sort groups the added keys by section and keeps, within a section, the order in
    // which they were added.
    std::stable_sort(
        added.begin(), added.end(), [](const Added *a, const Added *b) { return a->section < b->section; });
    QByteArray tail;
    const auto entryLine = [](const QString &key, const QString &value) { return (key + u'=' + value).toUtf8(); };
    for (auto it = added.begin(); it != added.end();) {
        const qint32 section = (*it)->section;
        QByteArray text;
        if (size_t(section) >= m_sections.size())
            text += ('[' + sectionName(section) + ']').toUtf8() + m_lineEnd;
        for (; it != added.end() && (*it)->section == section; ++it)
            text += entryLine((*it)->key, (*it)->value) + m_lineEnd;
        // New sections have no place in the bytes, so they are appended after everything else.
        if (size_t(section) >= m_sections.size())
            tail += text;
        else
            edits.push_back(Edit {m_sections[size_t(section)].insertAt, 0, text});
    }
    // A change replaces the entry's bytes without its line end, so the line end that follows stays
    // as it was.
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        const Span line = m_entries[size_t(it.key())];
        edits.push_back(Edit {line.begin, line.length, entryLine(it->key, it->value)});
    }
    // Edits must be in file order for the copy below. No two edits share a span, because insertAt
    // always lies after the section's entry lines.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at < b.at; });

    QByteArray out;
    out.reserve(all.size() - m_skip + tail.size() + 64);
    // Starts after the skipped BOMs, so the saved text begins without one.
    qsizetype at = m_skip;
    // A line added after the last one needs that line ended first.
    const auto endLine = [&] {
        if (!out.isEmpty() && !isLineEnd(out.back()))
            out += m_lineEnd;
    };
    for (const Edit &edit : edits) {
        out += all.sliced(at, edit.at - at);
        // Only insertions need the line before them ended. "[a]\nx=1" with no final line end gains
        // "\n" before "y=2\n".
        if (edit.length == 0)
            endLine();
        out += edit.text;
        // The copy resumes after the replaced bytes, or at the same place after an insertion.
        at = edit.at + edit.length;
    }
    out += all.sliced(at);
    if (!tail.isEmpty()) {
        endLine();
        out += tail;
    }
    return out;
}

// Gives the full text when it fits within limit. Otherwise it gives the shorter form from
// serializeReadParts and sets *whole to false.
QByteArray IniDocument::serializeWithin(qint64 limit, bool *whole) const
{
    QByteArray all = serialize();
    const bool fits = all.size() <= limit;
    if (whole)
        *whole = fits;
    return fits ? all : serializeReadParts();
}

// Rebuilds the text from the indexed parts alone. Each read section's header is followed by its
// first-occurrence entries, with changes applied, then its added keys; the new sections come last.
// Comments, blank lines and repeated sections are not written.
QByteArray IniDocument::serializeReadParts() const
{
    const QByteArrayView all = bytes();
    const auto entryLine = [](const QString &key, const QString &value) { return (key + u'=' + value).toUtf8(); };
    QByteArray out;
    const auto addAdded = [&](qint32 section) {
        for (const Added &added : m_added) {
            if (added.section == section)
                out += entryLine(added.key, added.value) + m_lineEnd;
        }
    };
    size_t entry = 0;
    for (size_t section = 0; section < m_sections.size(); ++section) {
        const Span header = m_sections[section].header;
        out += all.sliced(header.begin, header.length);
        out += m_lineEnd;
        // The entries are in file order, so each section's entries are the ones before the next
        // indexed header.
        const qint32 next = section + 1 < m_sections.size() ? m_sections[section + 1].header.begin : qint32(all.size());
        for (; entry < m_entries.size() && m_entries[entry].begin < next; ++entry) {
            const auto changed = m_changed.constFind(qint32(entry));
            if (changed != m_changed.cend())
                out += entryLine(changed->key, changed->value);
            else
                out += all.sliced(m_entries[entry].begin, m_entries[entry].length);
            out += m_lineEnd;
        }
        addAdded(qint32(section));
    }
    for (qsizetype i = 0; i < m_newSections.size(); ++i) {
        out += ('[' + m_newSections.at(i) + ']').toUtf8() + m_lineEnd;
        addAdded(qint32(m_sections.size() + size_t(i)));
    }
    return out;
}

// Looks first at the indexed entry, with any change to it, then at the keys added since parsing.
// Sets *value and returns true only when the key is found.
bool IniDocument::value(const QString &section, const QString &key, QString *value) const
{
    const qint32 found = findSection(section);
    if (found < 0)
        return false;
    const QString folded = foldName(key);
    const qint32 entry = findEntry(found, folded);
    if (entry >= 0) {
        const auto changed = m_changed.constFind(entry);
        *value = changed != m_changed.cend() ? changed->value
                                             : entryValueOf(lineText(m_entries[size_t(entry)])).toString();
        return true;
    }
    if (const Added *added = findAdded(found, folded)) {
        *value = added->value;
        return true;
    }
    return false;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

// True for a read section with at least one entry line, or for any section with a key added since
// parsing. A header with no keys under it gives false.
bool IniDocument::hasKeys(const QString &section) const
{
    const qint32 found = findSection(section);
    if (found < 0)
        return false;
    if (size_t(found) < m_sections.size() && m_sections[size_t(found)].hasKeys)
        return true;
    return std::any_of(m_added.begin(), m_added.end(), [&](const Added &added) { return added.section == found; });
}

// Lists each header in the file in order, repeated names included, and then the sections added
// since parsing.
QStringList IniDocument::sectionNames() const
{
    QStringList names;
    const QByteArrayView all = bytes();
    forEachRawLine(all, m_skip, [&](qsizetype begin, qsizetype length, qsizetype) {
        qsizetype equals = -1;
        if (lineKind(all.sliced(begin, length), &equals) == LineKind::Header)
            names.append(headerName(lineText(Span {qint32(begin), qint32(length)})).toString());
        return true;
    });
    return names + m_newSections;
}

// Lists a section's keys in file order, then its added keys. Only the first section of that name
// is read.
QStringList IniDocument::keys(const QString &section) const
{
    QStringList names;
    const qint32 found = findSection(section);
    if (found < 0)
        return names;
    if (size_t(found) < m_sections.size()) {
        const QByteArrayView all = bytes();
        const Span header = m_sections[size_t(found)].header;
        // The section's lines run from its header to the next header.
        forEachRawLine(all, header.begin, [&](qsizetype begin, qsizetype length, qsizetype) {
            qsizetype equals = -1;
            const LineKind kind = lineKind(all.sliced(begin, length), &equals);
            if (kind == LineKind::Header)
                return begin == header.begin;
            if (kind != LineKind::Entry)
                return true;
            const QString key = entryKeyOf(lineText(Span {qint32(begin), qint32(length)})).toString();
            const qint32 entry = findEntry(found, foldName(key));
            // A changed key shows its new spelling only on the indexed line itself; a repeated key
            // line shows its text as in the file.
            const bool changed = entry >= 0 && m_entries[size_t(entry)].begin == begin && m_changed.contains(entry);
            names.append(changed ? m_changed.value(entry).key : key);
            return true;
        });
    }
    for (const Added &added : m_added) {
        if (added.section == found)
            names.append(added.key);
    }
    return names;
}

// Adds the section if it is new. Then it records a change for an indexed entry, updates a key
// added before, or adds the key. Matching ignores case, and the spelling written is the latest
// given.
void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    qint32 found = findSection(section);
    if (found < 0) {
        // A new section's id follows all read sections and all sections added before it.
        found = qint32(m_sections.size()) + qint32(m_newSections.size());
        // Appended before the index insert, because a rehash while inserting calls sectionHash for
        // this id.
        m_newSections.append(section);
        m_sectionIndex.insert(found, foldedHash(foldName(section), 0), [this](qint32 id) { return sectionHash(id); });
    }
    const QString folded = foldName(key);
    const qint32 entry = findEntry(found, folded);
    if (entry >= 0) {
        m_changed.insert(entry, Change {key, value});
        return;
    }
    for (Added &added : m_added) {
        if (added.section == found && added.folded == folded) {
            added.key = key;
            added.value = value;
            return;
        }
    }
    m_added.push_back(Added {found, key, folded, value});
}

// A read failure is kept, and the document starts empty. A missing file counts as empty, not as
// failed.
TMemIniFile::TMemIniFile(const QString &fileName)
    : m_fileName(fileName)
{
    const IniFileRead read = readIniFile(fileName);
    if (read.status == IniFileRead::Failed) {
        m_readFailed = true;
        m_readFailure = read.reason;
    }
    m_document.parse(read.data);
}

QString TMemIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    QString value;
    return m_document.value(section, ident, &value) ? value : defaultValue;
}

// Gives defaultValue when the key is missing or its text is not a whole number that
// parseIniInteger accepts.
int TMemIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    QString text;
    int value = 0;
    return m_document.value(section, ident, &text) && parseIniInteger(text, &value) ? value : defaultValue;
}

// Any nonzero integer is true. A text such as "yes" is not a number, so the default decides.
bool TMemIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

// Changes the document and records the key as pending, for UpdateFile to merge into the file on
// disk.
void TMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    // Writing what the document already holds changes nothing, and a flush leaves that key in the file alone.
    QString current;
    if (m_document.value(section, ident, &current) && current == value)
        return;
    m_document.setValue(section, ident, value);
    // The newline cannot occur in a section name read from a line, so the pair "a","bc" cannot
    // collide with "ab","c".
    const QString folded = section.toCaseFolded() + u'\n' + ident.toCaseFolded();
    for (PendingWrite &pending : m_pending) {
        if (pending.folded == folded) {
            pending.section = section;
            pending.ident = ident;
            pending.value = value;
            return;
        }
    }
    m_pending.push_back(PendingWrite {folded, section, ident, value});
}

void TMemIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TMemIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMemIniFile::SectionExists(const QString &section) const
{
    return m_document.hasSection(section);
}

bool TMemIniFile::ValueExists(const QString &section, const QString &ident) const
{
    QString value;
    return m_document.value(section, ident, &value);
}

QStringList TMemIniFile::ReadSections() const
{
    return m_document.sectionNames();
}

QStringList TMemIniFile::ReadSection(const QString &section) const
{
    return m_document.keys(section);
}

// The pending writes are cleared together with the document they belonged to.
void TMemIniFile::SetText(const QByteArray &data)
{
    m_document.parse(data);
    m_pending.clear();
}

QByteArray TMemIniFile::GetText() const
{
    return m_document.serialize();
}

// The keys written here are applied over the file's current bytes, so other keys keep the values
// on disk. If the merged text exceeds the limit, the shortened form is returned.
QByteArray TMemIniFile::MergeInto(const QByteArray &disk) const
{
    IniDocument document;
    document.parse(disk);
    for (const PendingWrite &pending : m_pending)
        document.setValue(pending.section, pending.ident, pending.value);
    return document.serializeWithin(MaxIniFileSize);
}

// Does nothing without a file name or without pending writes. On success the pending list is
// cleared; after a throw the writes stay pending.
void TMemIniFile::UpdateFile()
{
    if (m_fileName.isEmpty() || m_pending.empty())
        return;
    // Another window of the program may have written the file since it was read: the keys written here go into
    // the file as it is now, under a lock, and every other key keeps the value on disk.
    QLockFile lock(m_fileName + QStringLiteral(".lock"));
    // A lock left by a crashed process counts as stale after 10 seconds and may be taken over.
    lock.setStaleLockTime(10000);
    // A lock that cannot be made at all (a missing or read-only folder) leaves the write itself to fail and say why.
    if (!lock.tryLock(5000) && lock.error() == QLockFile::LockFailedError)
        throw ECorvantaError(QStringLiteral("Cannot create file \"%1\". Another program holds its lock \"%2\".")
                                 .arg(QDir::toNativeSeparators(m_fileName),
                                     QDir::toNativeSeparators(m_fileName + QStringLiteral(".lock"))));
    // Re-read under the lock, so the merge sees anything written since construction.
    const IniFileRead read = readIniFile(m_fileName);
    // Writing into a file that cannot be read would replace whatever it holds with only what the program knows.
    if (read.status == IniFileRead::Failed)
        throw ECorvantaError(QStringLiteral("The file \"%1\" was left as it is: it exists but could not be read (%2).")
                                 .arg(QDir::toNativeSeparators(m_fileName), read.reason));
    const QByteArray text = MergeInto(read.data);
    const Result<> written = writeWholeFile(m_fileName, text);
    if (!written)
        throw ECorvantaError(QStringLiteral("Cannot create file \"%1\". %2")
                                 .arg(QDir::toNativeSeparators(m_fileName), written.message()));
    m_pending.clear();
}

// A read failure is not kept here: the document simply starts empty.
TIniFile::TIniFile(const QString &fileName)
    : TIniFile(fileName, readIniFile(fileName).data)
{
}

TIniFile::TIniFile(const QString &fileName, const QByteArray &data)
    : m_fileName(fileName)
{
    m_document.parse(data);
}

// Removes one pair of surrounding quotes and cuts the text at MaxValueLength characters.
QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    QString value;
    if (!m_document.value(section, ident, &value))
        return defaultValue;
    QStringView text = unquoteIniValue(value);
    if (text.size() > MaxValueLength) {
        text = text.first(MaxValueLength);
        // Never keep half of a surrogate pair, which could not be written back.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text.toString();
}

// Unquotes and cuts the text the way ReadString does before parsing it, and gives defaultValue
// when either step fails.
int TIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    QString text;
    int value = 0;
    if (!m_document.value(section, ident, &text)
        || !parseIniInteger(unquoteIniValue(text).left(MaxValueLength), &value))
        return defaultValue;
    return value;
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

// Quoted, so that blanks at either end and surrounding quotes survive a read.
void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    m_document.setValue(section, ident, quoteIniValue(value));
    m_modified = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    m_document.setValue(section, ident, QString::number(value));
    m_modified = true;
}

void TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    m_document.setValue(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
    m_modified = true;
}

// Only a section with keys counts; a header alone gives false.
bool TIniFile::SectionExists(const QString &section) const
{
    return m_document.hasKeys(section);
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    QString value;
    return m_document.value(section, ident, &value);
}

QByteArray TIniFile::Text(bool *whole) const
{
    return m_document.serializeWithin(MaxIniFileSize, whole);
}

// Writes the whole document over the file, without any lock or merge. m_keptWhole records whether
// the full text fitted the limit or only the shortened form was written.
void TIniFile::UpdateFile()
{
    if (!m_modified)
        return;
    bool whole = true;
    const QByteArray text = Text(&whole);
    const Result<> written = writeWholeFile(m_fileName, text);
    if (!written)
        throw ECorvantaError(QStringLiteral("Unable to write to %1. %2").arg(m_fileName, written.message()));
    m_modified = false;
    m_keptWhole = whole;
}
