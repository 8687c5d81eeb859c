#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <memory>

class QIODevice;

// Reads a table as RFC 4180 writes it, one row at a time: fields may be quoted, and a quoted field may hold
// separators, line breaks and doubled quotes. The separator is a comma, a semicolon or a tab, given or detected from
// the table's first lines. The text is UTF-8 with or without a byte order mark, or a single-byte encoding given by
// name; lines end in CR LF, LF or a lone CR. Lines with no characters at all are skipped, so a table that ends in a
// line break (or a few) has no empty last row. A row longer than MaxRowLength characters is refused, so that no input
// (an endless line from a device, say) can take more than a few megabytes.
class CsvReader
{
public:
    static constexpr int MaxRowLength = 1 << 20;
    // A table from a pipe is kept in memory as it is read, so that it can be read again; at most this much.
    static constexpr qint64 MaxPipedTable = qint64(64) * 1024 * 1024;
    // How much of the table's start the separator is detected from: its first lines, at most this many characters.
    static constexpr int SampleLength = 64 * 1024;
    static constexpr int SampleLines = 50;

    enum Result { Row, End, Error };

    CsvReader();
    ~CsvReader();
    CsvReader(const CsvReader &) = delete;
    CsvReader &operator=(const CsvReader &) = delete;

    // The separator, or QChar() (the default) to detect it when the first row is read.
    void setSeparator(QChar separator);
    // The separator in use: the given one, or the detected one once the first row is read.
    QChar separator() const { return m_separator; }
    // True when the detection found more than one separator splitting every sampled row alike.
    bool separatorAmbiguous() const { return m_ambiguous; }
    // The encoding by a name QStringDecoder knows ("windows-1252"); empty for UTF-8, the default.
    void setEncoding(const QByteArray &name);
    // With a header, messages number the rows from the record after it, and call the first record the header.
    void setHeader(bool header) { m_header = header; }

    // Starts reading a file; false with errorString ("cannot read FILE: ...") when it cannot be opened. Messages about
    // its contents name the file.
    bool open(const QString &fileName);
    // Starts reading an open device, which stays the caller's.
    void setDevice(QIODevice *device);
    // True when the input can be read again from its start: a regular file, or a pipe read to its end (it is kept).
    bool canRewind() const;
    // Goes back to the start of the input; false when it cannot.
    bool rewind();

    // The next row, or End when the input is exhausted, or Error with errorString set ("line 4: ... (row 3)"). After
    // an error in one row (a stray quote), canContinue() is true and the next call reads the row after it.
    Result readRow(QStringList *row);
    bool canContinue() const { return !m_failed; }

    // Parses a whole text into rows(). On failure returns false and sets errorString; rows is then empty.
    bool parse(const QByteArray &data);
    const QList<QStringList> &rows() const { return m_rows; }

    const QString &errorString() const { return m_errorString; }

    // The separator a table's start suggests: the one of comma, semicolon and tab that splits most of the sample's
    // rows (outside quotes) into the same number of more than one field, comma first on a tie; a comma when none
    // splits any. *ambiguous is set when another one splits every row as evenly into as many fields.
    static QChar detectSeparator(const QString &sample, bool *ambiguous = nullptr);
    // "comma", "semicolon" or "tab".
    static QString separatorName(QChar separator);

private:
    bool fill();
    void detect();
    void setError(int line, const QString &message, const QString &advice = QString());
    Result fail(int line, const QString &message, const QString &advice = QString());
    Result failRow(int line, const QString &message);
    void skipRestOfLine();
    QString rowSuffix() const;
    void restart();

    std::unique_ptr<QIODevice> m_ownDevice;
    QIODevice *m_device = nullptr;
    QString m_name; // prefixed to messages about the contents
    QChar m_givenSeparator;
    QChar m_separator = QLatin1Char(',');
    bool m_ambiguous = false;
    bool m_detected = false;
    QByteArray m_encoding;
    std::unique_ptr<QStringDecoder> m_decoder; // for another encoding than UTF-8
    bool m_header = false;
    QString m_text; // decoded characters not yet consumed, from m_position
    int m_position = 0;
    QByteArray m_pending; // the start of a UTF-8 sequence that the last read cut off
    int m_badByte = -1; // the first byte that is not UTF-8, once the text before it is decoded
    QByteArray m_copy; // a sequential input as read so far, to read it again
    bool m_copying = false;
    bool m_copyComplete = false;
    bool m_atStart = true;
    bool m_exhausted = false;
    bool m_failed = false;
    bool m_lastWasCr = false; // a CR ended the last line: a LF right after it belongs to it
    int m_line = 1;
    int m_records = 0; // records read, good and bad, the header among them
    QList<QStringList> m_rows;
    QString m_errorString;
};
