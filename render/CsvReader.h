#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

// Reads a comma-separated table as RFC 4180 writes it, one row at a time: fields may be quoted, and a quoted field
// may hold commas, line breaks and doubled quotes. The text is UTF-8 with or without a byte order mark; lines end in
// CR LF, LF or a lone CR. Lines with no characters at all are skipped, so a table that ends in a line break (or a
// few) has no empty last row. A row longer than MaxRowLength characters is refused, so that no input (an endless
// line from a device, say) can take more than a few megabytes.
class CsvReader
{
public:
    static constexpr int MaxRowLength = 1 << 20;

    enum Result { Row, End, Error };

    CsvReader();
    ~CsvReader();
    CsvReader(const CsvReader &) = delete;
    CsvReader &operator=(const CsvReader &) = delete;

    // Starts reading a file; false with errorString ("cannot read FILE: ...") when it cannot be opened. Messages about
    // its contents name the file.
    bool open(const QString &fileName);
    // Starts reading an open device, which stays the caller's.
    void setDevice(QIODevice *device);
    // True when the input can be read again from its start (a regular file, not a pipe or a device).
    bool canRewind() const;
    // Goes back to the start of the input; false when it cannot.
    bool rewind();

    // The next row, or End when the input is exhausted, or Error with errorString set ("line 4: ...").
    Result readRow(QStringList *row);

    // Parses a whole text into rows(). On failure returns false and sets errorString; rows is then empty.
    bool parse(const QByteArray &data);
    const QList<QStringList> &rows() const { return m_rows; }

    const QString &errorString() const { return m_errorString; }

private:
    bool fill();
    Result fail(int line, const QString &message);
    void restart();

    std::unique_ptr<QIODevice> m_ownDevice;
    QIODevice *m_device = nullptr;
    QString m_name; // prefixed to messages about the contents
    QString m_text; // decoded characters not yet consumed, from m_position
    int m_position = 0;
    QByteArray m_pending; // the start of a UTF-8 sequence that the last read cut off
    bool m_atStart = true;
    bool m_exhausted = false;
    bool m_failed = false;
    bool m_lastWasCr = false; // a CR ended the last line: a LF right after it belongs to it
    int m_line = 1;
    QList<QStringList> m_rows;
    QString m_errorString;
};
