/*
 * Checks a table's rows before any picture is rendered. It collects errors (text past the header's
 * columns, rows the reader could not parse) and warnings (a one-column table, text past the usual
 * width, empty cells that keep the project's text, columns nothing uses). Each row given to addRow
 * joins a run: consecutive rows with the same cell count, last text column and empty lines are
 * kept as one entry with a count, so a long uniform table takes little memory. The header check
 * applies only to rows added after addHeader, and warnings() and columns() read the runs once
 * every row is in.
 */
#include "render/TableCheck.h"

#include "render/CsvReader.h"

#include <map>

namespace {

// Groups of rows past which a list gives the count instead.
constexpr int ListedGroups = 10;
// Columns past the lines that are named in a warning at most.
constexpr int ListedColumns = 20;

// The 1-based number of the last non-empty cell, or 0 when every cell is empty or there are none,
// so trailing empty cells never count as text.
int lastTextColumn(const QStringList &cells)
{
    for (qsizetype k = cells.size(); k > 0; --k) {
        if (!cells.at(k - 1).isEmpty())
            return int(k);
    }
    return 0;
}

// Extends the last range when first directly follows it, else starts a new one; e.g. [(3,5)] with
// first 6 and count 2 becomes [(3,7)]. Callers pass runs in row order, so the ranges stay sorted.
void addToRanges(QList<QPair<int, int>> *ranges, int first, int count)
{
    if (!ranges->isEmpty() && ranges->last().second + 1 == first)
        ranges->last().second = first + count - 1;
    else
        ranges->append({first, first + count - 1});
}

// "3", "3 and 5", "3, 5 and 7".
QString joinedList(const QStringList &items)
{
    // No items give an empty string through value(0); one item gives that item alone.
    if (items.size() < 2)
        return items.value(0);
    return items.mid(0, items.size() - 1).join(QLatin1String(", ")) + QLatin1String(" and ") + items.last();
}

QString plural(qsizetype count, const char *one, const char *more)
{
    return QLatin1String(count == 1 ? one : more);
}

} // namespace

TableCheck::TableCheck(const Setup &setup)
    : m_setup(setup)
{
}

void TableCheck::addHeader(const QStringList &cells)
{
    m_headerCells = int(cells.size());
    m_headerNames = cells;
}

void TableCheck::addRow(const QStringList &cells)
{
    // Bad rows also advance m_rows, so row numbers here count every data row, bad ones included.
    const int row = ++m_rows;
    const int lines = int(m_setup.projectTexts.size());
    Run run;
    run.first = row;
    run.count = 1;
    run.cells = int(cells.size());
    run.lastText = lastTextColumn(cells);
    // The mask is built from 1u shifts, so only the first 32 lines are tracked; a missing cell
    // counts as empty.
    for (int k = 0; k < lines && k < 32; ++k) {
        if (k >= cells.size() || cells.at(k).isEmpty())
            run.emptyLines |= 1u << k;
    }
    if (m_setup.header && m_headerCells >= 0 && run.lastText > m_headerCells) {
        m_errors.append(QStringLiteral("row %1: text in column %2, but the header names %3 %4 (a separator inside "
                                       "a cell? quote that cell)")
                            .arg(row)
                            .arg(run.lastText)
                            .arg(m_headerCells)
                            .arg(plural(m_headerCells, "column", "columns")));
    }
    // Text past the project's lines in a column that no name placeholder uses is recorded once per
    // column, at most ListedColumns columns.
    for (int column = lines + 1; column <= run.lastText && m_unusedColumns.size() < ListedColumns; ++column) {
        if (!cells.at(column - 1).isEmpty() && !m_setup.nameColumns.contains(column)
            && !m_unusedColumns.contains(column))
            m_unusedColumns.append(column);
    }
    if (!m_runs.isEmpty()) {
        Run &last = m_runs.last();
        if (last.first + last.count == row && last.cells == run.cells && last.lastText == run.lastText
            && last.emptyLines == run.emptyLines) {
            ++last.count;
            return;
        }
    }
    m_runs.append(run);
}

void TableCheck::addBadRow(const QString &message)
{
    ++m_rows;
    m_errors.append(message);
}

int TableCheck::columns() const
{
    if (m_setup.header && m_headerCells >= 0)
        return m_headerCells;
    // Without a header the width is the cell count most rows have; the map ascends and >=
    // replaces, so a tie goes to the larger count: 5 rows of 3 cells and 5 of 4 give 4. No rows
    // give 0.
    std::map<int, qint64> rows; // cells -> rows with that many
    for (const Run &run : m_runs)
        rows[run.cells] += run.count;
    int best = 0;
    qint64 bestRows = 0;
    for (const auto &[cells, count] : rows) {
        if (count >= bestRows) {
            best = cells;
            bestRows = count;
        }
    }
    return best;
}

QStringList TableCheck::errors() const
{
    return m_errors;
}

QString TableCheck::rowList(const QList<QPair<int, int>> &ranges)
{
    QStringList groups;
    qint64 rows = 0;
    bool all = true;
    // The total counts every range even after the list stops growing; a two-row range is listed as
    // two numbers. E.g. (1,1), (3,4), (7,9) give "rows 1, 3, 4 and 7-9".
    for (const auto &[first, last] : ranges) {
        rows += last - first + 1;
        if (groups.size() >= ListedGroups)
            all = false;
        else if (last - first == 1)
            groups << QString::number(first) << QString::number(last);
        else
            groups.append(first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
    }
    const QString noun = rows == 1 ? QStringLiteral("row ") : QStringLiteral("rows ");
    if (!all)
        return noun + groups.join(QLatin1String(", ")) + QStringLiteral(", ... (%1 rows)").arg(rows);
    return noun + joinedList(groups);
}

QStringList TableCheck::warnings() const
{
    QStringList found;
    const int lines = int(m_setup.projectTexts.size());
    const int width = columns();
    const auto columnName = [this](int column) {
        const QString name = m_headerNames.value(column - 1).simplified();
        return name.isEmpty() ? QStringLiteral("column %1").arg(column)
                              : QStringLiteral("column %1 (\"%2\")").arg(column).arg(name);
    };

    // One column only when there are rows and neither the header nor any run has more than one
    // cell.
    bool oneColumn = !m_runs.isEmpty() && m_headerCells <= 1;
    for (const Run &run : m_runs)
        oneColumn = oneColumn && run.cells <= 1;
    if (oneColumn && lines > 1) {
        found.append(QStringLiteral("every row of the table has one column, and the project has %1 lines: only line 1 "
                                    "changes (cells are read as separated by a %2; give --separator if they are not)")
                         .arg(lines)
                         .arg(CsvReader::separatorName(m_setup.separator)));
    }

    // With a header, text past it is already an error in addRow, so this warning is for tables
    // without one.
    if (!m_setup.header) {
        QList<QPair<int, int>> beyond;
        for (const Run &run : m_runs) {
            if (run.lastText > width)
                addToRanges(&beyond, run.first, run.count);
        }
        if (!beyond.isEmpty()) {
            found.append(QStringLiteral("%1 %2 text past column %3, where the other rows end (a separator inside a "
                                        "cell? quote that cell)")
                             .arg(rowList(beyond))
                             .arg(beyond.size() == 1 && beyond.first().first == beyond.first().second ? "has" : "have")
                             .arg(width));
        }
    }

    if (!m_setup.clearEmptyCells) {
        // Lines past the usual width or the 32-line mask are skipped, as are lines whose project
        // text is empty, where an empty cell changes nothing.
        for (int k = 0; k < lines && k < width && k < 32; ++k) {
            const QString &kept = m_setup.projectTexts.at(k);
            if (kept.isEmpty())
                continue;
            QList<QPair<int, int>> empty;
            for (const Run &run : m_runs) {
                if (run.emptyLines & (1u << k))
                    addToRanges(&empty, run.first, run.count);
            }
            if (empty.isEmpty())
                continue;
            QString shown = kept.simplified();
            // A text over 40 characters is cut to 39 and an ellipsis.
            if (shown.size() > 40)
                shown = shown.left(39) + QChar(0x2026);
            found.append(QStringLiteral("%1 is empty in %2: line %3 keeps the project's text \"%4\" (--empty-cells "
                                        "clear leaves it empty)")
                             .arg(columnName(k + 1), rowList(empty))
                             .arg(k + 1)
                             .arg(shown));
        }
    }

    if (!m_unusedColumns.isEmpty()) {
        QStringList names;
        QStringList placeholders;
        for (const int column : m_unusedColumns) {
            names.append(QString::number(column));
            placeholders.append(QStringLiteral("{%1}").arg(column));
        }
        const bool one = names.size() == 1;
        // The placeholders are joined with "or" rather than "and", e.g. "{4} or {5}".
        found.append(
            QStringLiteral("%1 %2 %3 text, but the project has %4 lines and the output name no %5: %6 not used")
                .arg(one ? "column" : "columns", joinedList(names), one ? "holds" : "hold")
                .arg(lines)
                .arg(joinedList(placeholders).replace(QLatin1String(" and "), QLatin1String(" or ")),
                    one ? QStringLiteral("it is") : QStringLiteral("they are")));
    }
    return found;
}
