// The CSV reader over bytes in memory, read row by row through a device and parsed whole: both give the same rows
// or both fail, and no row is longer than the reader allows.
#include "FuzzCheck.h"
#include "render/CsvReader.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader;
    reader.setDevice(&buffer);
    QList<QStringList> rows;
    QStringList row;
    CsvReader::Result result;
    while ((result = reader.readRow(&row)) == CsvReader::Row) {
        qsizetype length = 0;
        for (const QString &cell : row)
            length += cell.size();
        check(length <= CsvReader::MaxRowLength, "row within the limit");
        rows.append(row);
    }
    check(result == CsvReader::End || !reader.errorString().isEmpty(), "an error has a message");
    if (result == CsvReader::End || !reader.canContinue())
        check(reader.readRow(&row) != CsvReader::Row, "nothing after the end");

    CsvReader whole;
    const bool parsed = whole.parse(bytes);
    check(parsed == (result == CsvReader::End), "both ways agree on success");
    if (parsed)
        check(whole.rows() == rows, "both ways give the same rows");
    if (reader.canRewind() && reader.rewind()) {
        QList<QStringList> again;
        while (reader.readRow(&row) == CsvReader::Row)
            again.append(row);
        check(again == rows, "a rewound table reads the same rows");
    }
    return 0;
}
