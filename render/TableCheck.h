#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The whole table of a batch, looked over before the first picture is rendered: the rows are fed in order, as the
// reader reads them, and only a few numbers a row are kept, so a long table costs little. Errors are rows that must
// be mended (every one is named); warnings are what would quietly give another laurel than the table seems to ask
// for: a line that keeps the project's text beside an empty cell, a table of one column for a laurel of several
// lines, text that no line and no file name takes.
class TableCheck
{
public:
    struct Setup
    {
        QStringList projectTexts; // the project's lines, top first
        bool header = false; // the first record names the columns
        bool clearEmptyCells = false; // --empty-cells clear: an empty cell draws its line empty
        QList<int> nameColumns; // the columns the output name takes ({N})
        QChar separator = QLatin1Char(',');
    };

    explicit TableCheck(const Setup &setup);

    // The separator the reader took, once it has read the first row.
    void setSeparator(QChar separator) { m_setup.separator = separator; }
    void addHeader(const QStringList &cells);
    // The next data row (numbered from 1 in the order fed).
    void addRow(const QStringList &cells);
    // A row the reader could not read, with the reader's message; it counts as a row.
    void addBadRow(const QString &message);

    // The findings, once every row is fed: one line each, without "error: " or "warning: ".
    QStringList errors() const;
    QStringList warnings() const;

    int rowCount() const { return m_rows; }
    // The table's columns: the header's, or the number of cells most rows have (the larger on a tie).
    int columns() const;

    // Row numbers as a reader takes them in: "3", "3 and 5", "2-4, 7 and 9"; past ten groups, the first ten and the
    // count ("1, 3, 5, ... (40 rows)").
    static QString rowList(const QList<QPair<int, int>> &ranges);

private:
    struct Run
    {
        int first = 0; // the first row of a run of rows alike
        int count = 0;
        int cells = 0;
        int lastText = 0; // the last column holding text, 0 for none
        quint32 emptyLines = 0; // bit k: the cell of line k + 1 is empty or missing
    };

    Setup m_setup;
    int m_headerCells = -1;
    QStringList m_headerNames;
    int m_rows = 0;
    QList<Run> m_runs;
    QStringList m_errors;
    QList<int> m_unusedColumns; // columns past the project's lines, not in the name, that hold text somewhere
};
