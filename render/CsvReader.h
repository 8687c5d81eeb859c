#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads a comma-separated table as RFC 4180 writes it: fields may be quoted, and a quoted field may hold commas,
// line breaks and doubled quotes. The text is UTF-8 with or without a byte order mark; lines end in CR LF or LF.
// Lines with no characters at all are skipped, so a table that ends in a line break (or a few) has no empty last
// row.
class CsvReader
{
public:
    // Parses the whole text. On failure returns false and sets errorString ("line 4: ..."); rows is then empty.
    bool parse(const QByteArray &data);
    // Reads and parses a file.
    bool read(const QString &fileName);

    const QList<QStringList> &rows() const { return m_rows; }
    const QString &errorString() const { return m_errorString; }

private:
    bool fail(int line, const QString &message);

    QList<QStringList> m_rows;
    QString m_errorString;
};
