#include "render/CsvReader.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

// The length of the longest prefix of data that does not end inside a UTF-8 sequence.
qsizetype completeUtf8Length(const QByteArray &data)
{
    qsizetype end = data.size();
    // A sequence is at most four bytes: look back over at most three continuation bytes for its lead byte.
    for (qsizetype i = end - 1; i >= 0 && i >= end - 4; --i) {
        const auto byte = static_cast<unsigned char>(data.at(i));
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return i + length > end ? i : end;
    }
    return end;
}

} // namespace

CsvReader::CsvReader() = default;
CsvReader::~CsvReader() = default;

void CsvReader::restart()
{
    m_text.clear();
    m_position = 0;
    m_pending.clear();
    m_atStart = true;
    m_exhausted = false;
    m_failed = false;
    m_lastWasCr = false;
    m_line = 1;
    m_errorString.clear();
}

bool CsvReader::open(const QString &fileName)
{
    auto file = std::make_unique<QFile>(fileName);
    m_device = nullptr;
    m_name = fileName;
    restart();
    if (!file->open(QIODevice::ReadOnly)) {
        m_errorString = QStringLiteral("cannot read %1: %2").arg(fileName, file->errorString());
        m_failed = true;
        return false;
    }
    m_ownDevice = std::move(file);
    m_device = m_ownDevice.get();
    return true;
}

void CsvReader::setDevice(QIODevice *device)
{
    m_ownDevice.reset();
    m_device = device;
    m_name.clear();
    restart();
}

bool CsvReader::canRewind() const
{
    return m_device && !m_device->isSequential();
}

bool CsvReader::rewind()
{
    if (!canRewind() || !m_device->seek(0))
        return false;
    restart();
    return true;
}

CsvReader::Result CsvReader::fail(int line, const QString &message)
{
    m_failed = true;
    m_text.clear();
    m_position = 0;
    QString text = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(message) : message;
    m_errorString = m_name.isEmpty() ? text : QStringLiteral("%1: %2").arg(m_name, text);
    return Error;
}

// Decodes the next chunk onto the unread text. False at the end of the input or on an error (m_failed).
bool CsvReader::fill()
{
    if (m_exhausted || m_failed || !m_device)
        return false;
    QByteArray data = m_pending + m_device->read(ChunkSize);
    if (const auto *file = qobject_cast<const QFileDevice *>(m_device); file && file->error() != QFileDevice::NoError) {
        fail(0, QString());
        m_errorString = QStringLiteral("cannot read %1: %2").arg(m_name, file->errorString());
        return false;
    }
    const bool last = data.size() == m_pending.size();
    const qsizetype complete = last ? data.size() : completeUtf8Length(data);
    m_pending = data.mid(complete);
    data.truncate(complete);
    if (last)
        m_exhausted = true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(data);
    if (decoder.hasError()) {
        fail(0, QStringLiteral("the table is not UTF-8 text"));
        return false;
    }
    if (m_atStart && !text.isEmpty()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        m_atStart = false;
    }
    m_text = m_text.mid(m_position) + text;
    m_position = 0;
    return !text.isEmpty() || !last;
}

CsvReader::Result CsvReader::readRow(QStringList *row)
{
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
    };

    for (;;) {
        while (m_position >= m_text.size()) {
            if (fill())
                continue;
            if (m_failed)
                return Error;
            // The end of the input.
            if (state == Quoted)
                return fail(rowLine, QStringLiteral("a quoted field is never closed"));
            if (!rowHasContent)
                return End;
            endRow();
            *row = cells;
            return Row;
        }
        const QChar c = m_text.at(m_position++);
        const bool afterCr = m_lastWasCr;
        m_lastWasCr = false;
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
        if (c == QLatin1Char('\n') && afterCr) {
            // The LF of a CR LF whose CR ended the previous line.
            --rowLength;
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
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
            rowLine = m_line;
            rowLength = 0;
            continue;
        }
        rowHasContent = true;
        if (c == QLatin1Char(',')) {
            cells.append(field);
            field.clear();
            state = FieldStart;
        } else if (state == QuoteInQuoted) {
            return fail(m_line, QStringLiteral("unexpected text after a closing quote"));
        } else if (c == QLatin1Char('"') && state == FieldStart) {
            state = Quoted;
        } else if (c == QLatin1Char('"')) {
            return fail(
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
    setDevice(&buffer);
    QStringList row;
    Result result;
    while ((result = readRow(&row)) == Row)
        m_rows.append(row);
    m_device = nullptr;
    if (result == Error) {
        m_rows.clear();
        return false;
    }
    return true;
}
