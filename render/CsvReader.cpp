#include "render/CsvReader.h"

#include <QFile>
#include <QStringDecoder>

bool CsvReader::fail(int line, const QString &message)
{
    m_rows.clear();
    m_errorString = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(message) : message;
    return false;
}

bool CsvReader::read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(0, QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(0, QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    if (!parse(data)) {
        m_errorString = QStringLiteral("%1: %2").arg(fileName, m_errorString);
        return false;
    }
    return true;
}

bool CsvReader::parse(const QByteArray &data)
{
    m_rows.clear();
    m_errorString.clear();

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(data);
    if (decoder.hasError())
        return fail(0, QStringLiteral("the table is not UTF-8 text"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    enum State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    State state = FieldStart;
    QStringList row;
    QString field;
    bool rowHasContent = false; // false while the line holds no character at all
    int line = 1;
    int rowLine = 1; // where the row being read began, for the message about an unclosed quote

    const auto endRow = [&] {
        row.append(field);
        field.clear();
        if (rowHasContent)
            m_rows.append(row);
        row.clear();
        rowHasContent = false;
        state = FieldStart;
    };

    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const bool lineBreak
            = c == QLatin1Char('\n') || (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'));
        if (state == Quoted) {
            if (c == QLatin1Char('"')) {
                state = QuoteInQuoted;
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field.append(c);
            }
            continue;
        }
        if (state == QuoteInQuoted && c == QLatin1Char('"')) {
            field.append(c);
            state = Quoted;
            continue;
        }
        if (lineBreak) {
            if (c == QLatin1Char('\r'))
                ++i;
            endRow();
            ++line;
            rowLine = line;
            continue;
        }
        rowHasContent = true;
        if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
            state = FieldStart;
        } else if (state == QuoteInQuoted) {
            return fail(line, QStringLiteral("unexpected text after a closing quote"));
        } else if (c == QLatin1Char('"') && state == FieldStart) {
            state = Quoted;
        } else if (c == QLatin1Char('"')) {
            return fail(
                line, QStringLiteral("a quote inside an unquoted field (quote the field and double the quote)"));
        } else {
            field.append(c);
            state = Unquoted;
        }
    }
    if (state == Quoted)
        return fail(rowLine, QStringLiteral("a quoted field is never closed"));
    if (rowHasContent)
        endRow();
    return true;
}
