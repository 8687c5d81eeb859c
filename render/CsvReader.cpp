/*
 * Reads a delimited table one row at a time from a file or a device. fill decodes the input in 64
 * KiB chunks onto m_text, holds back a UTF-8 sequence that a chunk boundary cuts, and stops at the
 * first byte that is not well-formed UTF-8. readRow walks m_text with a four-state machine and
 * calls fill whenever it runs dry. Before the first row, detect reads a sample ahead without
 * consuming it and picks the separator through detectSeparator and fieldCounts. open or setDevice
 * must come before readRow; rewind replays a pipe from the copy kept in m_copy. An error from fail
 * ends reading, while failRow skips only the bad line.
 */
#include "render/CsvReader.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

// The length of the longest prefix of data that does not end inside a UTF-8 sequence.
qsizetype completeUtf8Length(const QByteArray &data)
{
    // If the input ends in E2 82, the loop meets the lead byte E2 two bytes from the end; it
    // announces three bytes, which do not fit, so end minus two is returned and those two bytes
    // wait in m_pending.
    qsizetype end = data.size();
    // A sequence is at most four bytes: look back over at most three continuation bytes for its lead byte.
    for (qsizetype i = end - 1; i >= 0 && i >= end - 4; --i) {
        const auto byte = static_cast<unsigned char>(data.at(i));
        if ((byte & 0xC0) == 0x80)
            continue;
        // A run of more than three continuation bytes ends the loop without a lead byte, so the
        // whole input is passed on and the decoder reports it.
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return i + length > end ? i : end;
    }
    return end;
}

// Where the first byte lies that does not belong to a well-formed UTF-8 sequence (an overlong form, a surrogate, a
// cut sequence), or -1.
qsizetype invalidUtf8At(const QByteArray &data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t lowest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            lowest = 0x10000;
        } else {
            return i;
        }
        if (i + length > size)
            return i;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        char32_t code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // A well-formed sequence must need its length; C0 80, for example, yields 0, which is
        // below 0x80, so it counts as an overlong form.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The number of fields of each record of a sample, split at a separator outside quotes; the last record is left out
// when the sample may have cut it.
QList<int> fieldCounts(const QString &sample, QChar separator)
{
    // Each counted record is the field count of a line that held at least one character. For
    // "a,b\nc,d\ne" with a comma, the result is [2, 2]: the unterminated "e" is dropped.
    QList<int> counts;
    int fields = 1;
    bool content = false;
    bool quoted = false;
    bool fieldStart = true;
    bool closed = false; // the last character closed a quoted field
    for (const QChar c : sample) {
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
                closed = true;
            }
            continue;
        }
        // After a closing quote, a second quote is a doubled quote, so the field goes back into
        // quoted mode; "a""b" stays a single field.
        if (closed && c == QLatin1Char('"')) {
            // A doubled quote inside the field.
            quoted = true;
            closed = false;
            continue;
        }
        closed = false;
        if (isLineBreak(c)) {
            if (content)
                counts.append(fields);
            fields = 1;
            content = false;
            fieldStart = true;
            continue;
        }
        content = true;
        if (c == separator) {
            ++fields;
            fieldStart = true;
            continue;
        }
        if (c == QLatin1Char('"') && fieldStart)
            quoted = true;
        fieldStart = false;
    }
    // A sample with no line break after its only record still yields that record's count, so a
    // one-line table can be detected.
    if (content && counts.isEmpty())
        counts.append(fields);
    return counts;
}

} // namespace

QChar CsvReader::detectSeparator(const QString &sample, bool *ambiguous)
{
    struct Score
    {
        QChar separator;
        int mode = 1; // the most common number of fields
        int rows = 0; // the records with that number
        int records = 0;
    };
    QList<Score> scores;
    // The candidates are tried comma first, and a later one replaces the best only when it scores
    // strictly higher, so an exact tie goes to the comma.
    for (const QChar candidate : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
        Score score;
        score.separator = candidate;
        const QList<int> counts = fieldCounts(sample, candidate);
        std::map<int, int> frequency;
        for (const int count : counts)
            ++frequency[count];
        // The map iterates counts in ascending order. The initial score of zero rows is beaten by
        // the first entry, and an equal number of rows prefers the larger count.
        for (const auto &[count, rows] : frequency) {
            if (rows > score.rows || (rows == score.rows && count > score.mode)) {
                score.mode = count;
                score.rows = rows;
            }
        }
        score.records = int(counts.size());
        scores.append(score);
    }
    const Score *best = nullptr;
    for (const Score &score : scores) {
        // A candidate that splits no row is skipped. For "a;b;c\n1;2;3\n", the semicolon scores
        // mode 3 over 2 rows, while comma and tab stay at mode 1, so the semicolon wins.
        if (score.mode < 2)
            continue;
        if (!best || score.rows > best->rows || (score.rows == best->rows && score.mode > best->mode))
            best = &score;
    }
    if (ambiguous) {
        *ambiguous = false;
        for (const Score &score : scores) {
            if (best && &score != best && score.mode == best->mode && score.rows == best->rows)
                *ambiguous = true;
        }
    }
    return best ? best->separator : QLatin1Char(',');
}

QString CsvReader::separatorName(QChar separator)
{
    if (separator == QLatin1Char(';'))
        return QStringLiteral("semicolon");
    if (separator == QLatin1Char('\t'))
        return QStringLiteral("tab");
    return QStringLiteral("comma");
}

CsvReader::CsvReader() = default;
CsvReader::~CsvReader() = default;

void CsvReader::setSeparator(QChar separator)
{
    m_givenSeparator = separator;
    // A null separator means detect: m_detected stays false, and the first readRow calls detect.
    // Until then, the comma is in use.
    m_separator = separator.isNull() ? QLatin1Char(',') : separator;
    m_detected = !separator.isNull();
}

void CsvReader::setEncoding(const QByteArray &name)
{
    m_encoding = name;
}

// The device, the separator, the detection result and m_copy are left alone. Because of this, a
// rewound read keeps the separator already detected. The decoder is rebuilt so that no state from
// the previous pass carries over.
void CsvReader::restart()
{
    m_text.clear();
    m_position = 0;
    m_pending.clear();
    m_badByte = -1;
    m_decoder.reset();
    if (!m_encoding.isEmpty())
        m_decoder = std::make_unique<QStringDecoder>(m_encoding.constData());
    m_atStart = true;
    m_exhausted = false;
    m_failed = false;
    m_lastWasCr = false;
    m_line = 1;
    m_records = 0;
    m_errorString.clear();
}

bool CsvReader::open(const QString &fileName)
{
    auto file = std::make_unique<QFile>(fileName);
    // The device is cleared before opening, so after a failed open, fill finds no device and
    // readRow keeps returning Error.
    m_device = nullptr;
    m_name = fileName;
    restart();
    // This re-arms detection for the new input unless a separator was given.
    setSeparator(m_givenSeparator);
    if (!file->open(QIODevice::ReadOnly)) {
        m_errorString = QStringLiteral("cannot read %1: %2").arg(fileName, file->errorString());
        m_failed = true;
        return false;
    }
    m_ownDevice = std::move(file);
    m_device = m_ownDevice.get();
    m_copy.clear();
    // Only a sequential input is copied; a regular file is rewound by seeking.
    m_copying = m_device->isSequential();
    m_copyComplete = false;
    return true;
}

void CsvReader::setDevice(QIODevice *device)
{
    m_ownDevice.reset();
    m_device = device;
    m_name.clear();
    restart();
    setSeparator(m_givenSeparator);
    m_copy.clear();
    m_copying = device && device->isSequential();
    m_copyComplete = false;
}

bool CsvReader::canRewind() const
{
    // A pipe can be rewound only once its copy holds everything up to the end.
    return m_device && (!m_device->isSequential() || (m_copying && m_copyComplete));
}

bool CsvReader::rewind()
{
    if (!canRewind())
        return false;
    if (m_device->isSequential()) {
        // The pipe read to its end is read again from its copy.
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_copy);
        buffer->open(QIODevice::ReadOnly);
        m_copy.clear();
        // The replacement buffer is not sequential, so it is neither copied nor capped again.
        m_copying = false;
        m_ownDevice = std::move(buffer);
        m_device = m_ownDevice.get();
    } else if (!m_device->seek(0)) {
        return false;
    }
    restart();
    return true;
}

QString CsvReader::rowSuffix() const
{
    // The row in error is the one after the m_records finished ones. For example, with a header
    // and two records read (the header and row 1), the row in error is row 2; with a header and
    // none read, it is the header.
    const int row = m_records + 1 - (m_header ? 1 : 0);
    return row > 0 ? QStringLiteral(" (row %1)").arg(row) : QStringLiteral(" (the header)");
}

void CsvReader::setError(int line, const QString &message, const QString &advice)
{
    // A line of 0 gives the bare message; fill uses this and then writes its own text.
    QString text = line > 0 ? QStringLiteral("line %1: %2%3").arg(line).arg(message, rowSuffix()) : message;
    if (!advice.isEmpty())
        text += QStringLiteral("; ") + advice;
    m_errorString = m_name.isEmpty() ? text : QStringLiteral("%1: %2").arg(m_name, text);
}

CsvReader::Result CsvReader::fail(int line, const QString &message, const QString &advice)
{
    setError(line, message, advice);
    m_failed = true;
    // The unread text is dropped and m_failed stops fill, so no later call reads past the error.
    m_text.clear();
    m_position = 0;
    return Error;
}

// A fault within one row: it is reported, the rest of its line is passed over, and reading can go on.
CsvReader::Result CsvReader::failRow(int line, const QString &message)
{
    setError(line, message);
    // The bad row counts as a record, so the numbering of later rows stays right.
    ++m_records;
    skipRestOfLine();
    return Error;
}

void CsvReader::skipRestOfLine()
{
    for (;;) {
        while (m_position >= m_text.size()) {
            if (!fill())
                return;
        }
        const QChar c = m_text.at(m_position++);
        if (isLineBreak(c)) {
            // A CR is remembered so that readRow skips the LF of a CR LF instead of taking it as
            // an empty line.
            m_lastWasCr = c == QLatin1Char('\r');
            ++m_line;
            return;
        }
    }
}

// Decodes the next chunk onto the unread text. False at the end of the input, at a byte that is not UTF-8 (the text
// before it is decoded) or on an error (m_failed).
bool CsvReader::fill()
{
    if (m_exhausted || m_failed || !m_device)
        return false;
    const QByteArray read = m_device->read(ChunkSize);
    // Read errors are detected only for file devices. The message from fail is then replaced by
    // one that names the file.
    if (const auto *file = qobject_cast<const QFileDevice *>(m_device); file && file->error() != QFileDevice::NoError) {
        fail(0, QString());
        m_errorString = QStringLiteral("cannot read %1: %2").arg(m_name, file->errorString());
        return false;
    }
    const bool last = read.isEmpty();
    if (m_copying) {
        // The cap is 64 MiB, checked before the chunk is appended, so the copy never grows past
        // it.
        if (m_copy.size() + read.size() > MaxPipedTable) {
            fail(0, QString());
            m_errorString = QStringLiteral("%1: a table read from a pipe may be at most %2 MiB; save it to a file")
                                .arg(m_name.isEmpty() ? QStringLiteral("the table") : m_name)
                                .arg(MaxPipedTable >> 20);
            return false;
        }
        m_copy += read;
        // The copy is complete once a read returns nothing.
        m_copyComplete = last;
    }
    if (last)
        m_exhausted = true;
    QString text;
    if (m_decoder) {
        // A named encoding goes through a stateful decoder, which itself carries a sequence cut
        // between chunks.
        text = (*m_decoder)(read);
    } else {
        QByteArray data = m_pending + read;
        // At the end, every pending byte is passed on, so a cut final sequence shows up as a
        // decoding error.
        const qsizetype complete = last ? data.size() : completeUtf8Length(data);
        m_pending = data.mid(complete);
        data.truncate(complete);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(data);
        if (decoder.hasError()) {
            // The text up to the first bad byte is read; readRow reports the byte where it meets it.
            const qsizetype bad = std::max<qsizetype>(0, invalidUtf8At(data));
            m_badByte = static_cast<unsigned char>(data.at(bad));
            // Nothing more is read: readRow consumes the good text and then reports m_badByte.
            m_exhausted = true;
            text = QString::fromUtf8(data.left(bad));
        }
    }
    // The byte order mark is removed only from the first non-empty text decoded.
    if (m_atStart && !text.isEmpty()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        m_atStart = false;
    }
    m_text = m_text.mid(m_position) + text;
    m_position = 0;
    // An empty chunk before the end still returns true, so the callers' loops keep reading.
    return !text.isEmpty() || !m_exhausted;
}

// Detects the separator from the table's first lines, read ahead as far as they go.
void CsvReader::detect()
{
    // This is set first, so detection never runs twice, even if fill fails.
    m_detected = true;
    const auto lines = [this] { return m_text.count(QLatin1Char('\n')) + m_text.count(QLatin1Char('\r')); };
    // CR and LF are each counted, so a CR LF file needs twice SampleLines breaks to reach that
    // many lines. Reading stops at SampleLength characters, at that count, or at the end.
    while (m_text.size() - m_position < SampleLength && lines() < 2 * SampleLines && fill()) { }
    // The sample starts at m_position and nothing is consumed, so readRow then parses from the
    // table's first character.
    m_separator = detectSeparator(m_text.mid(m_position, SampleLength), &m_ambiguous);
}

CsvReader::Result CsvReader::readRow(QStringList *row)
{
    if (m_failed)
        return Error;
    if (!m_detected)
        detect();
    if (m_failed)
        return Error;
    enum State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    State state = FieldStart;
    QStringList cells;
    QString field;
    bool rowHasContent = false; // false while the line holds no character at all
    int rowLine = m_line; // where the row began, for the message about an unclosed quote
    qsizetype rowLength = 0;

    const auto endRow = [&] {
        cells.append(field);
        field.clear();
        state = FieldStart;
        ++m_records;
    };

    for (;;) {
        while (m_position >= m_text.size()) {
            if (fill())
                continue;
            if (m_failed)
                return Error;
            // The bad byte is reported only after all the text before it has been returned as
            // rows. It ends reading.
            if (m_badByte >= 0) {
                const QString byte = QStringLiteral("%1").arg(m_badByte, 2, 16, QLatin1Char('0')).toUpper();
                return fail(m_line, QStringLiteral("byte 0x%1 is not UTF-8 text").arg(byte),
                    QStringLiteral("save the table as UTF-8, or give its encoding (such as --encoding cp1252)"));
            }
            // The end of the input.
            if (state == Quoted)
                return fail(rowLine, QStringLiteral("a quoted field is never closed"));
            // Input that held only blank lines ends without a row.
            if (!rowHasContent)
                return End;
            // A last row without a line break is still returned.
            endRow();
            *row = cells;
            return Row;
        }
        const QChar c = m_text.at(m_position++);
        const bool afterCr = m_lastWasCr;
        m_lastWasCr = false;
        // Every character counts, line breaks inside quotes among them, so one quoted field cannot
        // grow past 1048576 characters.
        if (++rowLength > MaxRowLength)
            return fail(
                rowLine, QStringLiteral("a row longer than %1 characters; is this a CSV table?").arg(MaxRowLength));
        if (state == Quoted) {
            if (c == QLatin1Char('"')) {
                state = QuoteInQuoted;
            } else {
                // Line breaks inside quotes are kept as written, and counted.
                if (c == QLatin1Char('\r') || (c == QLatin1Char('\n') && !afterCr))
                    ++m_line;
                m_lastWasCr = c == QLatin1Char('\r');
                field.append(c);
            }
            continue;
        }
        if (state == QuoteInQuoted && c == QLatin1Char('"')) {
            field.append(c);
            state = Quoted;
            continue;
        }
        // Skipping this LF also takes it out of rowLength, since it belongs to the previous line.
        if (c == QLatin1Char('\n') && afterCr) {
            // The LF of a CR LF whose CR ended the previous line.
            --rowLength;
            continue;
        }
        // A line break after a closing quote also ends the row, because the QuoteInQuoted state
        // reaches here.
        if (isLineBreak(c)) {
            m_lastWasCr = c == QLatin1Char('\r');
            ++m_line;
            if (rowHasContent) {
                endRow();
                *row = cells;
                return Row;
            }
            // A line without a character: skipped.
            cells.clear();
            field.clear();
            state = FieldStart;
            // After a blank line, the row's line moves to the next line, so a message about an
            // unclosed quote names the line where the quote began.
            rowLine = m_line;
            rowLength = 0;
            continue;
        }
        rowHasContent = true;
        // A separator right after a closing quote ends the field; "a""b",c gives the fields a"b
        // and c.
        if (c == m_separator) {
            cells.append(field);
            field.clear();
            state = FieldStart;
        } else if (state == QuoteInQuoted) {
            return failRow(m_line, QStringLiteral("unexpected text after a closing quote"));
        } else if (c == QLatin1Char('"') && state == FieldStart) {
            state = Quoted;
        } else if (c == QLatin1Char('"')) {
            return failRow(
                m_line, QStringLiteral("a quote inside an unquoted field (quote the field and double the quote)"));
        } else {
            field.append(c);
            state = Unquoted;
        }
    }
}

bool CsvReader::parse(const QByteArray &data)
{
    m_rows.clear();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // setDevice resets the reader for the temporary buffer, and detection runs again unless a
    // separator was given.
    setDevice(&buffer);
    QStringList row;
    Result result;
    while ((result = readRow(&row)) == Row)
        m_rows.append(row);
    // The buffer lives only in this call, so the reader drops it before returning.
    m_device = nullptr;
    // Any error, even one confined to a single row, stops the loop, and the rows read before it
    // are discarded.
    if (result == Error) {
        m_rows.clear();
        return false;
    }
    return true;
}
