#include "model/IniFiles.h"
#include "model/CorvantaError.h"
#include "model/DeviceWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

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

QString foldName(const QString &name)
{
    return name.toCaseFolded();
}

QString sizeLimitText()
{
    return QStringLiteral("it is larger than %1 MB, more than any project or settings file holds")
        .arg(MaxIniFileSize / (1024 * 1024));
}

bool writeWholeFile(const QString &fileName, const QByteArray &data, QString *error)
{
    QSaveFile file(fileName);
    // Unbuffered, so that a full disk or a size limit shows in write() itself: QSaveFile::commit() in Qt 6.4 can
    // miss a failure of the final flush and replace the old file with a cut one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    if (!writeAll(file, data.constData(), data.size()) || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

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

IniFileRead readIniFile(const QString &fileName)
{
    IniFileRead result;
    if (fileName.isEmpty())
        return result;
    const QFileInfo info(fileName);
    if (!info.exists())
        return result;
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.reason = file.errorString();
        return result;
    }
    // One byte more than allowed tells a file that grew after the size was checked.
    QByteArray data = file.read(MaxIniFileSize + 1);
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

bool isIniBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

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

bool parseIniInteger(QStringView text, int *value)
{
    const qsizetype size = text.size();
    if (size > 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X')) {
        quint64 result = 0;
        for (qsizetype i = 2; i < size; ++i) {
            const int digit = hexDigit(text.at(i).unicode());
            if (digit < 0)
                return false;
            result = result * 16 + quint64(digit);
            if (result > 0xFFFFFFFFu)
                return false;
        }
        *value = int(quint32(result));
        return true;
    }

    qsizetype i = 0;
    bool negative = false;
    if (i < size && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == size)
        return false;
    qint64 result = 0;
    for (; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c - u'0');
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

QString decodeIniLine(QByteArrayView bytes)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return decodeWindows1252(bytes);
    return text;
}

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
        forEachLine(text, [&](qsizetype start, qsizetype length) { onLine(QStringView(text).sliced(start, length)); });
        return;
    }
    forEachLine(bytes, [&](qsizetype start, qsizetype length) {
        const QString line = decodeIniLine(bytes.sliced(start, length));
        onLine(QStringView(line));
    });
}

QStringList splitIniLines(const QByteArray &data)
{
    QStringList lines;
    forEachIniLine(data, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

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

QStringView unquoteIniValue(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

void IniDocument::parse(const QByteArray &data)
{
    m_preamble.clear();
    m_hasPreamble = false;
    m_sections.clear();
    m_sectionIndex.clear();

    const bool preserve = m_layout == Layout::Preserved;
    Section *current = nullptr;
    forEachIniLine(data, [&](QStringView raw) {
        const QStringView line = iniTrimmed(raw);
        if (line.isEmpty() || line.front() == u';') {
            if (preserve)
                addText(current, raw);
            return;
        }
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            current = &openSection(raw.toString(), iniTrimmed(line.sliced(1, line.size() - 2)).toString());
            return;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals < 0) {
            // The settings document drops what lies before the first section, but keeps a line without "=" in
            // its place, so that a flush changes only what the program wrote.
            if (preserve || current)
                addText(current, preserve ? raw : line);
            return;
        }
        addEntry(*current, raw, iniTrimmed(line.first(equals)), iniTrimmed(line.sliced(equals + 1)));
    });
}

IniDocument::Section &IniDocument::openSection(const QString &header, const QString &name)
{
    const QString folded = foldName(name);
    // A repeated section is kept where it stands; only its first occurrence is read or written.
    if (!m_sectionIndex.contains(folded))
        m_sectionIndex.insert(folded, qsizetype(m_sections.size()));
    Section section;
    section.header = header;
    section.name = name;
    m_sections.push_back(std::move(section));
    return m_sections.back();
}

void IniDocument::addText(Section *section, QStringView text)
{
    // Lines that are no entries are gathered into one block each run: a file of blank lines costs one string.
    if (!section) {
        if (m_hasPreamble)
            m_preamble += QLatin1StringView("\r\n");
        m_preamble += text;
        m_hasPreamble = true;
        return;
    }
    if (!section->lines.empty() && section->lines.back().isBlock && !section->lines.back().isEntry) {
        QString &block = section->lines.back().text;
        block += QLatin1StringView("\r\n");
        block += text;
        return;
    }
    Line line;
    line.text = text.toString();
    line.isBlock = true;
    section->lines.push_back(std::move(line));
}

void IniDocument::addEntry(Section &section, QStringView raw, QStringView key, QStringView value)
{
    const QString folded = foldName(key.toString());
    // A repeated key is kept in the file, but only its first entry is read or written: the others keep just their
    // text, gathered like the lines that are no entries, so that new keys still go after the last of them.
    if (section.keyIndex.contains(folded)) {
        const QString text = m_layout == Layout::Preserved ? raw.toString() : key.toString() + u'=' + value.toString();
        if (!section.lines.empty() && section.lines.back().isBlock && section.lines.back().isEntry) {
            QString &block = section.lines.back().text;
            block += QLatin1StringView("\r\n");
            block += text;
        } else {
            Line line;
            line.text = text;
            line.isEntry = true;
            line.isBlock = true;
            section.lines.push_back(std::move(line));
        }
        section.lastEntry = qsizetype(section.lines.size()) - 1;
        return;
    }
    const qsizetype index = qsizetype(section.lines.size());
    section.keyIndex.insert(folded, index);
    Line line;
    line.isEntry = true;
    line.indexed = true;
    line.key = key.toString();
    line.value = value.toString();
    if (m_layout == Layout::Preserved)
        line.text = raw.toString();
    section.lastEntry = index;
    section.lines.push_back(std::move(line));
}

QByteArray IniDocument::serialize() const
{
    QString text;
    const QLatin1StringView eol("\r\n");
    if (m_layout == Layout::Normalised) {
        for (const Section &section : m_sections) {
            text += u'[' + section.name + u']' + eol;
            for (const Line &line : section.lines)
                text += (line.indexed ? line.key + u'=' + line.value : line.text) + eol;
            text += eol;
        }
    } else {
        if (m_hasPreamble)
            text += m_preamble + eol;
        for (const Section &section : m_sections) {
            text += section.header + eol;
            for (const Line &line : section.lines)
                text += line.text + eol;
        }
    }
    return text.toUtf8();
}

const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    const auto found = m_sectionIndex.constFind(foldName(name));
    return found == m_sectionIndex.constEnd() ? nullptr : &m_sections[size_t(*found)];
}

const QString *IniDocument::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return nullptr;
    const auto entry = found->keyIndex.constFind(foldName(key));
    return entry == found->keyIndex.constEnd() ? nullptr : &found->lines[size_t(*entry)].value;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniDocument::hasKeys(const QString &section) const
{
    const Section *found = findSection(section);
    return found && !found->keyIndex.isEmpty();
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names.append(section.name);
    return names;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList names;
    if (const Section *found = findSection(section)) {
        for (const Line &line : found->lines) {
            if (line.indexed) {
                names.append(line.key);
            } else if (line.isEntry) {
                for (const QStringView entry : QStringView(line.text).split(u"\r\n")) {
                    const QStringView trimmed = iniTrimmed(entry);
                    names.append(iniTrimmed(trimmed.first(trimmed.indexOf(u'='))).toString());
                }
            }
        }
    }
    return names;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const auto foundSection = m_sectionIndex.constFind(foldName(section));
    Section &target = foundSection == m_sectionIndex.constEnd() ? openSection(u'[' + section + u']', section)
                                                                : m_sections[size_t(*foundSection)];
    const QString text = key + u'=' + value;
    const QString foldedKey = foldName(key);
    const auto entry = target.keyIndex.constFind(foldedKey);
    if (entry != target.keyIndex.constEnd()) {
        Line &line = target.lines[size_t(*entry)];
        line.key = key;
        line.value = value;
        if (m_layout == Layout::Preserved)
            line.text = text;
        return;
    }

    // New keys go right after the section's last entry, ahead of any blank or comment lines that follow it.
    const qsizetype position = target.lastEntry + 1;
    if (position < qsizetype(target.lines.size())) {
        for (auto it = target.keyIndex.begin(); it != target.keyIndex.end(); ++it) {
            if (*it >= position)
                ++*it;
        }
    }
    Line line;
    line.text = m_layout == Layout::Preserved ? text : QString();
    line.key = key;
    line.value = value;
    line.isEntry = true;
    line.indexed = true;
    target.lines.insert(target.lines.begin() + position, std::move(line));
    target.keyIndex.insert(foldedKey, position);
    target.lastEntry = position;
}

TMemIniFile::TMemIniFile(const QString &fileName)
    : m_fileName(fileName)
    , m_document(IniDocument::Layout::Normalised)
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
    const QString *value = m_document.value(section, ident);
    return value ? *value : defaultValue;
}

int TMemIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    const QString *text = m_document.value(section, ident);
    int value = 0;
    return text && parseIniInteger(*text, &value) ? value : defaultValue;
}

bool TMemIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    m_document.setValue(section, ident, value);
}

void TMemIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    m_document.setValue(section, ident, QString::number(value));
}

void TMemIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    m_document.setValue(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMemIniFile::SectionExists(const QString &section) const
{
    return m_document.hasSection(section);
}

bool TMemIniFile::ValueExists(const QString &section, const QString &ident) const
{
    return m_document.value(section, ident) != nullptr;
}

QStringList TMemIniFile::ReadSections() const
{
    return m_document.sectionNames();
}

QStringList TMemIniFile::ReadSection(const QString &section) const
{
    return m_document.keys(section);
}

void TMemIniFile::SetText(const QByteArray &data)
{
    m_document.parse(data);
}

QByteArray TMemIniFile::GetText() const
{
    return m_document.serialize();
}

void TMemIniFile::UpdateFile()
{
    if (m_fileName.isEmpty())
        return;
    // Writing the document back would replace whatever the unread file holds with only what the program knows.
    if (m_readFailed)
        throw ECorvantaError(QStringLiteral("The file \"%1\" was left as it is: it exists but could not be read (%2).")
                                 .arg(QDir::toNativeSeparators(m_fileName), m_readFailure));
    QString error;
    if (!writeWholeFile(m_fileName, m_document.serialize(), &error))
        throw ECorvantaError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(m_fileName), error));
}

TIniFile::TIniFile(const QString &fileName)
    : TIniFile(fileName, readIniFile(fileName).data)
{
}

TIniFile::TIniFile(const QString &fileName, const QByteArray &data)
    : m_fileName(fileName)
    , m_document(IniDocument::Layout::Preserved)
{
    m_document.parse(data);
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    const QString *value = m_document.value(section, ident);
    if (!value)
        return defaultValue;
    QStringView text = unquoteIniValue(*value);
    if (text.size() > MaxValueLength) {
        text = text.first(MaxValueLength);
        // Never keep half of a surrogate pair, which could not be written back.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text.toString();
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    const QString *text = m_document.value(section, ident);
    int value = 0;
    if (!text || !parseIniInteger(unquoteIniValue(*text).left(MaxValueLength), &value))
        return defaultValue;
    return value;
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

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

bool TIniFile::SectionExists(const QString &section) const
{
    return m_document.hasKeys(section);
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    return m_document.value(section, ident) != nullptr;
}

void TIniFile::UpdateFile()
{
    if (!m_modified)
        return;
    QString error;
    if (!writeWholeFile(m_fileName, m_document.serialize(), &error))
        throw ECorvantaError(QStringLiteral("Unable to write to %1").arg(m_fileName));
    m_modified = false;
}
