/*
 * Unit tests, run by QtTest, for the batch renderer's helpers: the CSV reader and its separator
 * guess, the table check that compares a table with the project's lines, the output-name pattern
 * and its name cleaning, the command-line parser and the worker count for batch runs. Most checks
 * come in pairs: a *_data slot adds named rows of input and expected result, and QtTest runs the
 * slot of the same name once per row, reading the columns back with QFETCH. Each test builds its
 * own reader, checker or parser, so rows share no state. The one exception is the global message
 * handler, which headlessSinkTakesTheBoxes replaces and then puts back.
 */
#include "model/CorvantaError.h"
#include "model/CorvantaLib.h"
#include "render/CsvReader.h"
#include "render/RenderCommandLine.h"
#include "render/RenderNamePattern.h"
#include "render/RenderRunner.h"
#include "render/TableCheck.h"

#include "model/ColorTable.h"

#include <QBuffer>
#include <QtTest>

#include <unistd.h>

using Rows = QList<QStringList>;
// Registers the list of rows with Qt's meta-type system; without this, QTest::addColumn<Rows> and
// QFETCH(Rows, ...) would not compile.
Q_DECLARE_METATYPE(Rows)

class TestRenderUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each *_data slot declares its columns and adds named rows. QtTest then calls the slot of the
    // same name once for each of those rows.
    void csvReads_data();
    void csvReads();
    void csvRefuses_data();
    void csvRefuses();
    void separatorDetected_data();
    void separatorDetected();
    void csvNamesEveryBadRow();
    void csvEncodings();
    void tableCheck_data();
    void tableCheck();
    void safeNamePart_data();
    void safeNamePart();
    void webSafeNamePart_data();
    void webSafeNamePart();
    void patternExpands_data();
    void patternExpands();
    void patternRefuses_data();
    void patternRefuses();
    void commandLineOptions_data();
    void commandLineOptions();
    void printOptions_data();
    void printOptions();
    void commandLineRefuses_data();
    void commandLineRefuses();
    void animationOptions();
    void tableAndColorOptions();
    void headlessSinkTakesTheBoxes();
    void largePicturesRenderFewerRowsAtATime_data();
    void largePicturesRenderFewerRowsAtATime();
};

void TestRenderUnits::csvReads_data()
{
    // The raw bytes handed to CsvReader::parse, and the cells expected back, one string list per
    // row.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("plain, LF") << QByteArray("a,b\nc,d\n") << Rows {{"a", "b"}, {"c", "d"}};
    QTest::newRow("CRLF, no final break") << QByteArray("a,b\r\nc,d") << Rows {{"a", "b"}, {"c", "d"}};
    // The leading byte-order mark is dropped, so it does not end up in the first cell.
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFx,y\n") << Rows {{"x", "y"}};
    QTest::newRow("quoted comma and doubled quote")
        << QByteArray("\"Smith, \"\"Jo\"\"\",Gold\n") << Rows {{"Smith, \"Jo\"", "Gold"}};
    // A break inside quotes is cell content and is kept byte for byte, CR LF included, while the
    // break that ends the row is not kept.
    QTest::newRow("line breaks inside quotes kept as written")
        << QByteArray("\"one\r\ntwo\",\"a\nb\"\r\nz\r\n") << Rows {{"one\r\ntwo", "a\nb"}, {"z"}};
    QTest::newRow("empty cells") << QByteArray(",,x,\n\"\",y\n") << Rows {{"", "", "x", ""}, {"", "y"}};
    // Blank lines of either kind produce no row, even at the end of the data.
    QTest::newRow("blank lines skipped") << QByteArray("a\n\n\r\nb\n\n") << Rows {{"a"}, {"b"}};
    QTest::newRow("blanks are content") << QByteArray(" a , b \n") << Rows {{" a ", " b "}};
    QTest::newRow("UTF-8 text") << QByteArray("G\xC3\xBCnther,\xE2\x82\xAC\n")
                                << Rows {{QStringLiteral("Günther"), QStringLiteral("€")}};
    // Empty input parses successfully and yields no rows.
    QTest::newRow("empty text") << QByteArray() << Rows {};
    QTest::newRow("CR only") << QByteArray("a,b\rc,d\r") << Rows {{"a", "b"}, {"c", "d"}};
    // CR LF, LF and a lone CR each end a row, in any mix, and blank lines of each kind are
    // skipped.
    QTest::newRow("CR LF, LF and CR mixed, blank lines of each")
        << QByteArray("a\r\n\r\nb\n\nc\r\rd") << Rows {{"a"}, {"b"}, {"c"}, {"d"}};
    QTest::newRow("CR inside quotes kept") << QByteArray("\"x\ry\"\rz") << Rows {{"x\ry"}, {"z"}};
    // Read in chunks of 64 KiB: a character and a CR LF cut by a chunk's end still come out whole.
    const QByteArray filler(65536 - 2, 'f');
    // The filler is 65534 bytes, so the character's three bytes begin two bytes before the
    // 65536-byte chunk ends. The first two bytes fall in one chunk and the last byte falls in the
    // next, yet the cell must still hold the whole character.
    QTest::newRow("character across a chunk") << filler + "\xE2\x82\xAC\n"
                                              << Rows {{QString::fromLatin1(filler) + u'€'}};
    // Here x is byte 65534 and CR is byte 65535, the last byte of the first chunk, and LF opens
    // the second chunk. The pair must still be read as a single break before z.
    QTest::newRow("CR LF across a chunk") << filler + "x\r\nz" << Rows {{QString::fromLatin1(filler) + "x"}, {"z"}};
}

void TestRenderUnits::csvReads()
{
    QFETCH(QByteArray, data);
    QFETCH(Rows, rows);
    // A fresh reader for each data row, so nothing left over from an earlier row can affect this
    // one.
    CsvReader reader;
    // On failure the reader's own message is printed, which shows where the parse stopped.
    QVERIFY2(reader.parse(data), qPrintable(reader.errorString()));
    QCOMPARE(reader.rows(), rows);
}

void TestRenderUnits::csvRefuses_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");

    QTest::newRow("unclosed quote, reported where the row began")
        << QByteArray("a\n\"open,\nstill open\n") << QStringLiteral("line 2: a quoted field is never closed");
    QTest::newRow("text after closing quote")
        << QByteArray("\"a\"b,c\n") << QStringLiteral("line 1: unexpected text after a closing quote");
    QTest::newRow("stray quote") << QByteArray("x\nab\"c\n")
                                 << QStringLiteral("line 2: a quote inside an unquoted field");
    // A byte that is not valid UTF-8 fails the whole parse when no encoding is set.
    QTest::newRow("not UTF-8") << QByteArray("caf\xE9\n") << QStringLiteral("not UTF-8");
    QTest::newRow("cut UTF-8 at the end") << QByteArray("caf\xC3") << QStringLiteral("not UTF-8");
    QTest::newRow("lines counted at CR") << QByteArray("a\rb\r\"open") << QStringLiteral("line 3: a quoted field");
    // Row 2 has one character more than CsvReader::MaxRowLength, and the message shows that limit
    // as 1048576.
    QTest::newRow("row too long") << QByteArray("a\n") + QByteArray(CsvReader::MaxRowLength + 1, 'x')
                                  << QStringLiteral("line 2: a row longer than 1048576 characters");
    QTest::newRow("too long inside quotes")
        << QByteArray("\"") + QByteArray(CsvReader::MaxRowLength, '\n') << QStringLiteral("line 1: a row longer");
}

void TestRenderUnits::csvRefuses()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    CsvReader reader;
    QVERIFY(!reader.parse(data));
    QVERIFY2(reader.errorString().contains(message), qPrintable(reader.errorString()));
    // A failed parse keeps no rows at all, not even the rows read before the error.
    QVERIFY(reader.rows().isEmpty());
}

void TestRenderUnits::separatorDetected_data()
{
    // A text sample, the separator expected for it, and whether detectSeparator should report that
    // two separators split the rows equally well.
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("ambiguous");

    QTest::newRow("comma") << "Award,Title\nGold,Best Film\n"
                           << "," << false;
    QTest::newRow("semicolon, as European spreadsheets write") << "WINNER;Best Director\n;Best Picture\n"
                                                               << ";" << false;
    QTest::newRow("tab") << "a\tb\tc\nd\te\tf\n"
                         << "\t" << false;
    // Neither separator appears, so the comma is returned and the result is not flagged as
    // ambiguous.
    QTest::newRow("one column") << "Gold\nSilver\n"
                                << "," << false;
    QTest::newRow("commas inside quotes") << "\"Smith, Jo\";Gold\n\"Doe, Al\";Silver\n"
                                          << ";" << false;
    // The semicolons sit inside quotes, so each row has one field split by semicolons and two
    // split by commas.
    QTest::newRow("semicolons inside quotes") << "\"a;b\",c\n\"d;e\",f\n"
                                              << "," << false;
    // Semicolons give three fields in both rows, and commas give two in both. Both split every row
    // evenly, yet the semicolon is expected and the result is not ambiguous.
    QTest::newRow("decimal commas in a semicolon table") << "Gold;1,5;x\nSilver;2,5;y\n"
                                                         << ";" << false;
    // Semicolons split all three rows into two fields. Commas give two, then one, then one field,
    // an uneven count.
    QTest::newRow("commas in the cells of some rows") << "Gold;Smith, Jo\nSilver;Doe\nBronze;Roe\n"
                                                      << ";" << false;
    // Commas and semicolons each split both rows into two fields. The result is flagged as
    // ambiguous, and the comma is returned.
    QTest::newRow("the same split both ways") << "a,b;c\nd,e;f\n"
                                              << "," << true;
    // The quoted field spans a line break. If the sample were split into lines before quotes were
    // taken into account, the "y;z" part would look like a semicolon row.
    QTest::newRow("quoted line breaks") << "\"x\ny;z\",1\n\"q\",2\n"
                                        << "," << false;
    // The doubled quotes stay inside the quoted field, so its comma is not counted and the
    // semicolon wins.
    QTest::newRow("doubled quotes inside a quoted field") << "\"say \"\"a,b\"\"\";1\n\"c\";2\n"
                                                          << ";" << false;
}

// The separator is the one that splits the table's first rows into the same number of fields, outside quotes.
void TestRenderUnits::separatorDetected()
{
    QFETCH(QString, sample);
    QFETCH(QString, separator);
    QFETCH(bool, ambiguous);
    // The flag starts out as the opposite of the expected value, so the comparison below can pass
    // only if detectSeparator actually writes it.
    bool found = !ambiguous;
    QCOMPARE(QString(CsvReader::detectSeparator(sample, &found)), separator);
    QCOMPARE(found, ambiguous);
    // parse, given no separator, must settle on the same separator that detectSeparator returned.
    CsvReader reader;
    QVERIFY(reader.parse(sample.toUtf8()));
    QCOMPARE(QString(reader.separator()), separator);
}

// Every row with a stray quote is named with its line and its row (counted after the header), and the rows after it
// are still read; a given separator is used as given.
void TestRenderUnits::csvNamesEveryBadRow()
{
    QBuffer buffer;
    buffer.setData("Award;Title\n\"a\"b;x\nGold;Best\nq;w\"e\nSilver;\"Smith; Jo\"\n");
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader;
    reader.setHeader(true);
    reader.setDevice(&buffer);
    QStringList row;
    QStringList seen;
    CsvReader::Result result;
    // Reading goes on row by row until End. Each result is either a row or an error for one row.
    while ((result = reader.readRow(&row)) != CsvReader::End) {
        if (result == CsvReader::Error) {
            // A malformed row does not stop the reader, so the rows after it are still returned.
            QVERIFY(reader.canContinue());
            seen << reader.errorString();
        } else {
            seen << row.join(QLatin1Char('|'));
        }
    }
    QCOMPARE(seen,
        (QStringList {"Award|Title", "line 2: unexpected text after a closing quote (row 1)", "Gold|Best",
            "line 4: a quote inside an unquoted field (quote the field and double the quote) (row 3)",
            "Silver|Smith; Jo"}));

    // A separator set before parsing is used as is: this row splits on the comma, and "a;b" stays
    // one cell.
    CsvReader given;
    given.setSeparator(QLatin1Char(','));
    QVERIFY(given.parse("a;b,c\n"));
    QCOMPARE(given.rows(), (Rows {{"a;b", "c"}}));
}

// A table that is not UTF-8 is refused at its first bad byte, with that row; --encoding reads the usual single-byte
// encodings; a table from a pipe is kept as it is read, so that it can be read again.
void TestRenderUnits::csvEncodings()
{
    QBuffer buffer;
    // The last row holds a byte that is not UTF-8, so the first two reads succeed and the third
    // fails.
    buffer.setData("Award,Name\nGold,Ok\nSilver,Caf\xE9\n");
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader;
    reader.setHeader(true);
    reader.setDevice(&buffer);
    QStringList row;
    QCOMPARE(reader.readRow(&row), CsvReader::Row);
    QCOMPARE(reader.readRow(&row), CsvReader::Row);
    QCOMPARE(reader.readRow(&row), CsvReader::Error);
    // The message gives the line, the byte in hex, the row counted after the header, and the
    // --encoding option as a remedy.
    QCOMPARE(reader.errorString(),
        QStringLiteral("line 3: byte 0xE9 is not UTF-8 text (row 2); save the table as UTF-8, or give its encoding "
                       "(such as --encoding cp1252)"));
    // Unlike the syntax errors above, a decoding error ends the reading.
    QVERIFY(!reader.canContinue());

    // For each encoding name a user might type, some bytes and the text those bytes must decode
    // to.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString text;
    } encodings[] = {
        {"cp1252", "Caf\xE9 \x80 \x93x\x94", QStringLiteral("Café € “x”")},
        {"latin1", "Caf\xE9", QStringLiteral("Café")},
        {"latin9", "\xA4", QStringLiteral("€")},
        {"cp1250", "\xA3\xF3\x9F\xBE", QStringLiteral("Łóźľ")},
        {"cp1251", "\xCB\xF3\xF7\xF8\xE8\xE9", QStringLiteral("Лучший")},
        {"koi8-r", "\xEC\xD5\xDE", QStringLiteral("Луч")},
        {"mac-roman", "\x8E", QStringLiteral("é")},
        {"UTF-8", "Caf\xC3\xA9", QStringLiteral("Café")},
    };
    for (const auto &encoding : encodings) {
        // encodingFor turns a user's name into the reader's decoder name. An empty result means
        // the name is unknown, and that fails the check.
        const QByteArray decoder = RenderCommandLine::encodingFor(QLatin1String(encoding.name));
        QVERIFY2(!decoder.isEmpty(), encoding.name);
        CsvReader decoded;
        // For UTF-8 no encoding is set, so the reader's default decoding handles those bytes.
        if (decoder != "UTF-8")
            decoded.setEncoding(decoder);
        // The appended ",x" checks that the separator and the line break survive decoding, so each
        // case gives two cells in one row.
        QVERIFY2(decoded.parse(encoding.bytes + ",x\n"), qPrintable(decoded.errorString()));
        QCOMPARE(decoded.rows(), (Rows {{encoding.text, "x"}}));
    }

    // A pipe, which can be read only once.
    int ends[2];
    // A pipe cannot seek, so it stands in for a table read from standard input.
    QCOMPARE(::pipe(ends), 0);
    // All 8 bytes go in before the write end is closed, so the reader gets the two rows and then
    // end of file.
    QCOMPARE(::write(ends[1], "a,b\nc,d\n", 8), ssize_t(8));
    ::close(ends[1]);
    QFile once;
    // With AutoCloseHandle the QFile closes the read end when it is destroyed.
    QVERIFY(once.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    CsvReader fromPipe;
    fromPipe.setDevice(&once);
    // A pipe cannot be rewound before it has been read.
    QVERIFY(!fromPipe.canRewind());
    int rows = 0;
    while (fromPipe.readRow(&row) == CsvReader::Row)
        ++rows;
    QCOMPARE(rows, 2);
    // After a full read the reader has kept what it read, so it can rewind even though the pipe
    // cannot seek.
    QVERIFY(fromPipe.canRewind());
    QVERIFY(fromPipe.rewind());
    // After rewinding, reading starts again at the first row, served from the kept data.
    QCOMPARE(fromPipe.readRow(&row), CsvReader::Row);
    QCOMPARE(row, (QStringList {"a", "b"}));
}

void TestRenderUnits::tableCheck_data()
{
    QTest::addColumn<QString>("options"); // h: header, c: --empty-cells clear, n4: the name takes {4}
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("warnings");
    // The expected table width that check.columns() reports.
    QTest::addColumn<int>("columns");

    QTest::newRow("full rows say nothing")
        << "" << Rows {{"a", "b", "c"}, {"d", "e", "f"}} << QStringList() << QStringList() << 3;
    // Rows 1, 3 and 4 leave column 2 empty. That column feeds the project's second line, "Best
    // Documentary Feature", and the warning lists those rows.
    QTest::newRow("an empty cell keeps the project's line, with a warning")
        << "" << Rows {{"WINNER", "", "2026"}, {"x", "y", "z"}, {"a", "", "c"}, {"d", "", "f"}} << QStringList()
        << QStringList {"column 2 is empty in rows 1, 3 and 4: line 2 keeps the project's text \"Best Documentary "
                        "Feature\" (--empty-cells clear leaves it empty)"}
        << 3;
    // With empty cells cleared, an empty cell is an intended blank line, so no warning is given.
    QTest::newRow("cleared, the empty cells say nothing")
        << "c" << Rows {{"WINNER", "", "2026"}} << QStringList() << QStringList() << 3;
    // With a header row, the warning quotes the column's header name, and row numbers start after
    // the header.
    QTest::newRow("with a header, its names")
        << "h" << Rows {{"Award", "Category"}, {"Gold", ""}} << QStringList()
        << QStringList {"column 2 (\"Category\") is empty in row 1: line 2 keeps the project's text \"Best "
                        "Documentary Feature\" (--empty-cells clear leaves it empty)"}
        << 2;
    // Every row has only one cell, because the cells are split by semicolons while the reader used
    // commas. The warning suggests --separator.
    QTest::newRow("one column for three lines")
        << "" << Rows {{"WINNER;Best Director"}, {"GOLD;Best Picture"}} << QStringList()
        << QStringList {"every row of the table has one column, and the project has 3 lines: only line 1 changes "
                        "(cells are read as separated by a comma; give --separator if they are not)"}
        << 1;
    // Column 4 goes beyond the project's three lines, but the name pattern uses {4}, so nothing is
    // reported.
    QTest::newRow("an extra column used by the name")
        << "n4" << Rows {{"a", "b", "c", "note"}, {"d", "e", "f", "other"}} << QStringList() << QStringList() << 4;
    // Columns 4 and 6 hold text in some row. Column 5 is empty in every row, so it is not
    // mentioned. The width is the widest row, 6.
    QTest::newRow("an extra column used by nothing")
        << "" << Rows {{"a", "b", "c", "note", "", "x"}, {"d", "e", "f", "", "", ""}} << QStringList()
        << QStringList {"columns 4 and 6 hold text, but the project has 3 lines and the output name no {4} or {6}: "
                        "they are not used"}
        << 6;
    // The header names 3 columns. Rows 2 and 4, counted after the header, have a fourth cell, and
    // each gets its own error. The width stays 3 and the fourth column also draws the
    // unused-column warning.
    QTest::newRow("text past the header's columns, every such row")
        << "h"
        << Rows {{"A", "B", "C"}, {"a", "b", "c"}, {"Gold", "Smith", " Jo", "2026"}, {"x", "y", "z"},
               {"d", "e", "f", "g"}}
        << QStringList {"row 2: text in column 4, but the header names 3 columns (a separator inside a cell? quote "
                        "that cell)",
               "row 4: text in column 4, but the header names 3 columns (a separator inside a cell? quote that "
               "cell)"}
        << QStringList {"column 4 holds text, but the project has 3 lines and the output name no {4}: it is not used"}
        << 3;
    // Without a header, the longer row is only a warning, and the width stays 3, the length of the
    // other rows.
    QTest::newRow("without a header, a row longer than the others")
        << "n4" << Rows {{"a", "b", "c"}, {"Gold", "Smith", " Jo", "2026"}, {"x", "y", "z"}} << QStringList()
        << QStringList {"row 2 has text past column 3, where the other rows end (a separator inside a cell? quote "
                        "that cell)"}
        << 3;
}

void TestRenderUnits::tableCheck()
{
    QFETCH(QString, options);
    QFETCH(Rows, rows);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, warnings);
    QFETCH(int, columns);
    TableCheck::Setup setup;
    // Three project texts stand for a project with three lines, so column n feeds line n.
    setup.projectTexts = QStringList {"OFFICIAL SELECTION", "Best Documentary Feature", "2025"};
    setup.header = options.contains(QLatin1Char('h'));
    setup.clearEmptyCells = options.contains(QLatin1Char('c'));
    if (options.contains(QLatin1String("n4")))
        setup.nameColumns = {1, 4};
    TableCheck check(setup);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The first data row goes to addHeader only when the options ask for a header. Every other
        // row goes to addRow.
        if (i == 0 && setup.header)
            check.addHeader(rows.at(i));
        else
            check.addRow(rows.at(i));
    }
    QCOMPARE(check.errors(), errors);
    QCOMPARE(check.warnings(), warnings);
    QCOMPARE(check.columns(), columns);
    // rowCount counts data rows only, never the header.
    QCOMPARE(check.rowCount(), int(rows.size()) - (setup.header ? 1 : 0));

    // Long lists of rows give the first groups and the count.
    QList<QPair<int, int>> ranges;
    // Fifteen single-row ranges, rows 1, 3, ... 29. rowList writes out the first ten and sums up
    // the rest as a count.
    for (int row = 1; row <= 30; row += 2)
        ranges.append({row, row});
    QCOMPARE(TableCheck::rowList(ranges), QStringLiteral("rows 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, ... (15 rows)"));
}

void TestRenderUnits::safeNamePart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");

    QTest::newRow("plain") << QStringLiteral("Best Picture") << QStringLiteral("Best Picture");
    // The slash becomes '_', giving ".._x", and the leading dots are then stripped, which leaves
    // "_x".
    QTest::newRow("parent folder") << QStringLiteral("../x") << QStringLiteral("_x");
    // Stripping the dots leaves nothing, and an empty part becomes "_", the same as the empty and
    // blank rows below.
    QTest::newRow("only dots") << QStringLiteral("..") << QStringLiteral("_");
    QTest::newRow("separators") << QStringLiteral("a/b\\c") << QStringLiteral("a_b_c");
    QTest::newRow("hidden") << QStringLiteral(".hidden") << QStringLiteral("hidden");
    QTest::newRow("blanks and dots at the ends") << QStringLiteral("  . x .  ") << QStringLiteral("x");
    // Each of the four control characters, newline, tab, 0x01 and 0x7f, becomes its own '_'.
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01\x7f") << QStringLiteral("a_b_c__");
    // Seven reserved characters give seven underscores: two between the letters and five at the
    // end.
    QTest::newRow("reserved on some systems") << QStringLiteral("a:b*c?\"<>|") << QStringLiteral("a_b_c_____");
    // The direction-override character, which could make a name display in a misleading order, is
    // replaced like a control character.
    QTest::newRow("direction override") << QStringLiteral("abc\u202Etxt") << QStringLiteral("abc_txt");
    QTest::newRow("empty") << QString() << QStringLiteral("_");
    QTest::newRow("blank") << QStringLiteral(" \t ") << QStringLiteral("_");
    // A name with no space to cut at is cut hard at RenderNamePattern::MaxPartLength characters.
    QTest::newRow("long") << QString(100, QLatin1Char('x'))
                          << QString(RenderNamePattern::MaxPartLength, QLatin1Char('x'));
    // The kept words come to 59 characters, and the next word would take the name to 67. The cut
    // falls at the end of the last whole word that fits.
    QTest::newRow("long name cut at a word")
        << QStringLiteral("The Grand Jury Prize for the Best International Documentary Feature Film")
        << QStringLiteral("The Grand Jury Prize for the Best International Documentary");
    // 59 letters and a character outside the BMP, which must not be cut in half.
    QTest::newRow("surrogate pair at the cut")
        << QString(59, QLatin1Char('y')) + QString::fromUcs4(U"\U0001F3C6z") << QString(59, QLatin1Char('y'));
}

void TestRenderUnits::safeNamePart()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    // safeNamePart is a static function that depends only on its text.
    QCOMPARE(RenderNamePattern::safeNamePart(text), part);
}

void TestRenderUnits::webSafeNamePart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");

    QTest::newRow("spaces, apostrophe, comma")
        << QStringLiteral("Best Director's Cut, 2026") << QStringLiteral("Best_Directors_Cut_2026");
    QTest::newRow("letters with marks") << QStringLiteral("Günther Ørsted, Łódź")
                                        << QStringLiteral("Gunther_Orsted_Lodz");
    // Cyrillic is transliterated into Latin letters, and the space becomes '_'.
    QTest::newRow("other scripts") << QStringLiteral("Лучший фильм") << QStringLiteral("Lucsij_film");
    QTest::newRow("ligatures and sharp s") << QStringLiteral("Straße Æsir") << QStringLiteral("Strasse_AEsir");
    // A run of blanks and hyphens around a hyphen collapses into a single hyphen.
    QTest::newRow("hyphens kept") << QStringLiteral("Jean-Luc -- Godard") << QStringLiteral("Jean-Luc-Godard");
    // The leading dots and the slash disappear, so no part can point to another folder.
    QTest::newRow("folders and dots") << QStringLiteral("../etc/passwd") << QStringLiteral("etc_passwd");
    // When no character can be transliterated, the part falls back to "_".
    QTest::newRow("nothing left") << QStringLiteral("™ ’") << QStringLiteral("_");
    QTest::newRow("cut at a word") << QStringLiteral(
        "The Grand Jury Prize for the Best International Documentary Feature Film")
                                   << QStringLiteral("The_Grand_Jury_Prize_for_the_Best_International_Documentary");
}

void TestRenderUnits::webSafeNamePart()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QCOMPARE(RenderNamePattern::webSafeNamePart(text), part);
    // The pattern pads the row number to two digits and takes its name part from column 1.
    const Result<RenderNamePattern> parsed = RenderNamePattern::parse(QStringLiteral("out/{row:2}-{1}.png"));
    QVERIFY(parsed.ok());
    RenderNamePattern names = parsed.value();
    // With web-safe names turned on, expand cleans each cell with webSafeNamePart instead of
    // safeNamePart.
    names.setWebSafe(true);
    // Row 3 is padded to "03". The single cell is column 1, so it must come out as the same
    // cleaned part tested above.
    QCOMPARE(names.expand(3, {text}), QStringLiteral("out/03-") + part + QStringLiteral(".png"));
    // columns() lists the column numbers the pattern reads, here only {1}.
    QCOMPARE(names.columns(), QList<int> {1});
}

void TestRenderUnits::patternExpands_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("name");

    QTest::newRow("row and column") << QStringLiteral("out/{row}-{1}.jpg") << 7 << QStringList {"Gold", "x"}
                                    << QStringLiteral("out/7-Gold.jpg");
    // Row 1 has no column 2, so the empty value becomes "_".
    QTest::newRow("missing column") << QStringLiteral("{2}.gif") << 1 << QStringList {"a"} << QStringLiteral("_.gif");
    // Each slash becomes '_', giving ".._.._etc_passwd", and the leading dots are then stripped.
    // The file stays inside "out/".
    QTest::newRow("unsafe cell stays in the folder")
        << QStringLiteral("out/{1}.bmp") << 1 << QStringList {"../../etc/passwd"}
        << QStringLiteral("out/_.._etc_passwd.bmp");
    // Only the last part of the path is expanded. The backslash folders before it are kept as
    // written.
    QTest::newRow("backslash folder") << QStringLiteral("a\\b\\{row}.jpg") << 3 << QStringList {}
                                      << QStringLiteral("a\\b\\3.jpg");
    QTest::newRow("columns above 9") << QStringLiteral("{10}.jpg") << 1
                                     << QStringList {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}
                                     << QStringLiteral("ten.jpg");
    // A closing brace with no opening brace is copied into the name as text.
    QTest::newRow("lone closing brace is text")
        << QStringLiteral("a}{row}.jpg") << 2 << QStringList {} << QStringLiteral("a}2.jpg");
    QTest::newRow("row padded to 3") << QStringLiteral("out/{row:3}-{1}.png") << 37 << QStringList {"Best Director"}
                                     << QStringLiteral("out/037-Best Director.png");
    // The width is a minimum: 1234 has four digits and keeps all of them.
    QTest::newRow("padding never cuts") << QStringLiteral("{row:2}.jpg") << 1234 << QStringList {}
                                        << QStringLiteral("1234.jpg");
    QTest::newRow("padded and plain") << QStringLiteral("{row:9}_{row}.gif") << 5 << QStringList {}
                                      << QStringLiteral("000000005_5.gif");
    // {frame} and {frame:4} are left untouched here, to be expanded per frame when a clip is
    // written.
    QTest::newRow("frame placeholders stay for the clip")
        << QStringLiteral("out/{1}-{frame}-{frame:4}.png") << 2 << QStringList {"Gold"}
        << QStringLiteral("out/Gold-{frame}-{frame:4}.png");
}

void TestRenderUnits::patternExpands()
{
    QFETCH(QString, pattern);
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    QFETCH(QString, name);
    const Result<RenderNamePattern> parsed = RenderNamePattern::parse(pattern);
    QVERIFY2(parsed.ok(), qPrintable(parsed.message()));
    const RenderNamePattern &names = parsed.value();
    // Every pattern in these rows holds at least one placeholder.
    QVERIFY(names.hasPlaceholders());
    QCOMPARE(names.expand(row, cells), name);
}

void TestRenderUnits::patternRefuses_data()
{
    QTest::addColumn<QString>("pattern");
    // A placeholder is refused in the folder part of the path, so a cell can never choose the
    // folder.
    QTest::newRow("placeholder in folder") << QStringLiteral("{1}/x.jpg");
    QTest::newRow("unknown name") << QStringLiteral("{name}.jpg");
    QTest::newRow("column 0") << QStringLiteral("{0}.jpg");
    QTest::newRow("negative column") << QStringLiteral("{-1}.jpg");
    QTest::newRow("unclosed") << QStringLiteral("{row.jpg");
    QTest::newRow("empty") << QStringLiteral("{}.jpg");
    QTest::newRow("row width 0") << QStringLiteral("{row:0}.jpg");
    // Row widths run from 1 to 9: {row:9} is accepted above, while 0 and 10 are refused here.
    QTest::newRow("row width 10") << QStringLiteral("{row:10}.jpg");
    QTest::newRow("row width signed") << QStringLiteral("{row:+3}.jpg");
    QTest::newRow("row width missing") << QStringLiteral("{row:}.jpg");
    QTest::newRow("row width not a number") << QStringLiteral("{row:x}.jpg");
}

void TestRenderUnits::patternRefuses()
{
    QFETCH(QString, pattern);
    const Result<RenderNamePattern> parsed = RenderNamePattern::parse(pattern);
    QVERIFY(!parsed.ok());
    QVERIFY(!parsed.message().isEmpty());
}

void TestRenderUnits::commandLineOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Expected values for the raster options: the file format as an int, the size in pixels, JPEG
    // quality, BMP bits per pixel, and GIF transparency.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("transparent");

    // The defaults are 800 x 443 pixels, quality 100 and 24 bits. The extension's case does not
    // matter.
    QTest::newRow("defaults") << QStringList {"p.cva", "-o", "x.JPG"} << int(FileFormat::Jpeg) << 800 << 443 << 100
                              << 24 << false;
    // 1200 x 443 / 800 = 664.5, which rounds to the even neighbour, 664. The --quality=85 form is
    // read the same as a separate value.
    QTest::newRow("width keeps 800:443, halves to even")
        << QStringList {"p.cva", "-o", "x.jpeg", "--width", "1200", "--quality=85"} << int(FileFormat::Jpeg) << 1200
        << 664 << 85 << 24 << false;
    // 886 x 800 / 443 = 1600, so the 800:443 ratio is kept from the height as well.
    QTest::newRow("height keeps 800:443") << QStringList {"p.cva", "--height", "886", "-o", "x.bmp", "--bmp-depth", "4"}
                                          << int(FileFormat::Bmp) << 1600 << 886 << 100 << 4 << false;
    // As the dialog's lock does, the width it sets stays within 9999, without a word.
    QTest::newRow("height 5538 caps the kept width") << QStringList {"p.cva", "-o", "x.jpg", "--height", "5538"}
                                                     << int(FileFormat::Jpeg) << 9999 << 5538 << 100 << 24 << false;
    QTest::newRow("height 9999 too") << QStringList {"p.cva", "-o", "x.jpg", "--height", "9999"}
                                     << int(FileFormat::Jpeg) << 9999 << 9999 << 100 << 24 << false;
    // Given both dimensions, the ratio is ignored, and the project may come last among the
    // arguments.
    QTest::newRow("width and height together")
        << QStringList {"--width", "10", "--height", "20", "-o", "x.gif", "p.cva"} << int(FileFormat::Gif) << 10 << 20
        << 100 << 24 << false;
    // --size sets both dimensions. 1 and 9999 are both within the range, and --transparent is
    // accepted for GIF.
    QTest::newRow("size and transparency")
        << QStringList {"p.cva", "--output=x.Gif", "--size", "1x9999", "--transparent"} << int(FileFormat::Gif) << 1
        << 9999 << 100 << 24 << true;
}

void TestRenderUnits::commandLineOptions()
{
    QFETCH(QStringList, arguments);
    RenderCommandLine commandLine;
    // The error text is printed if the parse fails.
    QVERIFY2(commandLine.parse(arguments), qPrintable(commandLine.errorString));
    QCOMPARE(commandLine.projectFile, QStringLiteral("p.cva"));
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, quality);
    QFETCH(int, bits);
    QFETCH(bool, transparent);
    QCOMPARE(int(commandLine.options.format), format);
    QCOMPARE(commandLine.options.width, width);
    QCOMPARE(commandLine.options.height, height);
    QCOMPARE(commandLine.options.jpegQuality, quality);
    QCOMPARE(commandLine.options.bmpBits, bits);
    QCOMPARE(commandLine.options.gifTransparent, transparent);
}

void TestRenderUnits::printOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("format");
    // The print size as typed, in the unit given by the next column, not converted to pixels.
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("wreathColor"); // -1: the style's own
    QTest::addColumn<int>("quality");

    // Shorthand ints for the two values most rows expect.
    const int px = int(TSizeUnit::Pixels), clear = int(TPrintBackground::Transparent);
    // PNG goes to the print export with pixel units, 300 dpi and a transparent background by
    // default.
    QTest::newRow("PNG defaults") << QStringList {"p.cva", "-o", "x.PNG"} << int(FileFormat::Png) << QSizeF(800, 443)
                                  << px << 300 << clear << -1 << 100;
    // Unit suffixes and hex colours ignore case. The colour #D4af37 is stored as 0x37AFD4, with
    // its first byte, D4, in the low byte.
    QTest::newRow("SVG in millimetres, dpi, gold")
        << QStringList {"p.cva", "-o", "x.svg", "--size", "120x66.5MM", "--dpi", "600", "--wreath-color", "#D4af37"}
        << int(FileFormat::Svg) << QSizeF(120, 66.5) << int(TSizeUnit::Millimetres) << 600 << clear << 0x37AFD4 << 100;
    // The table colour "yellow" follows the same byte order, 0x00FFFF, with its first two bytes
    // set.
    QTest::newRow("PDF in inches on black, a table colour")
        << QStringList {"p.cva", "-o", "x.pdf", "--size=5x2.77in", "--background", "Black", "--wreath-color", "yellow"}
        << int(FileFormat::Pdf) << QSizeF(5, 2.77) << int(TSizeUnit::Inches) << 300 << int(TPrintBackground::Black)
        << 0x00FFFF << 100;
    // As with JPEG, a height of 9999 alone would give a wider width, so the width is capped at
    // 9999.
    QTest::newRow("PNG, height alone keeps 800:443 within the limit")
        << QStringList {"p.cva", "-o", "x.png", "--height", "9999"} << int(FileFormat::Png) << QSizeF(9999, 9999) << px
        << 300 << clear << -1 << 100;
    // --sharp sends a JPEG to the print export on the picture's own background. 1200 wide gives
    // 664 high, as in the JPEG row above.
    QTest::newRow("sharp JPEG: the picture's paper, quality")
        << QStringList {"p.cva", "-o", "x.jpeg", "--sharp", "--width", "1200", "--quality", "85", "--dpi", "72"}
        << int(FileFormat::Jpeg) << QSizeF(1200, 664) << px << 72 << int(TPrintBackground::Picture) << -1 << 85;
}

// PNG, SVG and PDF, and JPEG with --sharp, go to the print export with the options read into its terms.
void TestRenderUnits::printOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, format);
    QFETCH(QSizeF, size);
    QFETCH(int, unit);
    QFETCH(int, dpi);
    QFETCH(int, background);
    QFETCH(int, wreathColor);
    QFETCH(int, quality);
    RenderCommandLine commandLine;
    QVERIFY2(commandLine.parse(arguments), qPrintable(commandLine.errorString));
    QVERIFY(commandLine.printExport);
    const TPrintExportOptions &options = commandLine.printOptions;
    QCOMPARE(int(options.format), format);
    QCOMPARE(QSizeF(options.size.width, options.size.height), size);
    QCOMPARE(int(options.size.unit), unit);
    QCOMPARE(options.size.dpi, dpi);
    QCOMPARE(int(options.background), background);
    // -1 in the data means no --wreath-color was given, so hasWreathColor must be false.
    QCOMPARE(commandLine.hasWreathColor, wreathColor >= 0);
    if (wreathColor >= 0)
        QCOMPARE(int(commandLine.wreathColor), wreathColor);
    QCOMPARE(options.jpegQuality, quality);
    // Without --sharp a JPEG stays the enlarged capture.
    QVERIFY(commandLine.parse({"p.cva", "-o", "x.jpg"}));
    QVERIFY(!commandLine.printExport);
}

void TestRenderUnits::commandLineRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");

    // Each row below must fail to parse with a non-empty error.
    QTest::newRow("unknown option") << QStringList {"p.cva", "-o", "x.jpg", "--colour"};
    QTest::newRow("unknown foot") << QStringList {"p.cva", "-o", "x.png", "--foot", "knotted"};
    QTest::newRow("unknown backdrop") << QStringList {"p.cva", "-o", "x.png", "--backdrop", "grey"};
    // A backdrop is refused under an opaque background.
    QTest::newRow("backdrop under an opaque background")
        << QStringList {"p.cva", "-o", "x.png", "--background", "white", "--backdrop", "dark"};
    // A GIF is the enlarged capture, not the print export, and a backdrop is refused there.
    QTest::newRow("backdrop for the enlarged capture") << QStringList {"p.cva", "-o", "x.gif", "--backdrop", "dark"};
    QTest::newRow("missing value") << QStringList {"p.cva", "-o"};
    QTest::newRow("no project") << QStringList {"-o", "x.jpg"};
    QTest::newRow("two projects") << QStringList {"p.cva", "q.cva", "-o", "x.jpg"};
    QTest::newRow("no output") << QStringList {"p.cva"};
    QTest::newRow("unknown extension") << QStringList {"p.cva", "-o", "x.tif"};
    QTest::newRow("no extension") << QStringList {"p.cva", "-o", "x"};
    // Pixel sizes run from 1 to 9999 in each dimension, and the x between the numbers is required.
    QTest::newRow("size 0") << QStringList {"p.cva", "-o", "x.jpg", "--size", "0x10"};
    QTest::newRow("size too large") << QStringList {"p.cva", "-o", "x.jpg", "--size", "10000x10"};
    QTest::newRow("size malformed") << QStringList {"p.cva", "-o", "x.jpg", "--size", "10*10"};
    QTest::newRow("size and width") << QStringList {"p.cva", "-o", "x.jpg", "--size", "10x10", "--width", "5"};
    QTest::newRow("width not a number") << QStringList {"p.cva", "-o", "x.jpg", "--width", "wide"};
    QTest::newRow("quality 0") << QStringList {"p.cva", "-o", "x.jpg", "--quality", "0"};
    QTest::newRow("quality 101") << QStringList {"p.cva", "-o", "x.jpg", "--quality", "101"};
    QTest::newRow("quality for BMP") << QStringList {"p.cva", "-o", "x.bmp", "--quality", "50"};
    QTest::newRow("depth 16") << QStringList {"p.cva", "-o", "x.bmp", "--bmp-depth", "16"};
    QTest::newRow("transparent JPEG") << QStringList {"p.cva", "-o", "x.jpg", "--transparent"};
    QTest::newRow("placeholder without table") << QStringList {"p.cva", "-o", "{row}.jpg"};
    QTest::newRow("table without placeholder") << QStringList {"p.cva", "-o", "x.jpg", "--rows", "t.csv"};
    QTest::newRow("header without table") << QStringList {"p.cva", "-o", "x.jpg", "--header"};
    // Each value option may be given only once.
    QTest::newRow("option twice") << QStringList {"p.cva", "-o", "x.jpg", "-o", "y.jpg"};
    // A flag takes no value, even in the --name=value form.
    QTest::newRow("value for a flag") << QStringList {"p.cva", "-o", "x.gif", "--transparent=1"};
    QTest::newRow("size of 0 mm") << QStringList {"p.cva", "-o", "x.png", "--size", "0x10mm"};
    QTest::newRow("negative size in inches") << QStringList {"p.cva", "-o", "x.pdf", "--size", "-5x2.77in"};
    QTest::newRow("pixels over the limit") << QStringList {"p.cva", "-o", "x.png", "--size", "10000x10"};
    // 1000 mm at 300 dpi is about 11811 pixels, beyond the 9999 limit even though the number typed
    // is in millimetres.
    QTest::newRow("millimetres over the limit at the dpi")
        << QStringList {"p.cva", "-o", "x.svg", "--size", "1000x500mm", "--dpi", "300"};
    // Fractions are allowed in mm and inches, but not in pixels.
    QTest::newRow("fraction of a pixel") << QStringList {"p.cva", "-o", "x.png", "--size", "800.5x443"};
    // The dpi runs from 72 to 1200: 72 and 600 are accepted in the rows above.
    QTest::newRow("dpi 71") << QStringList {"p.cva", "-o", "x.png", "--dpi", "71"};
    QTest::newRow("dpi 1201") << QStringList {"p.cva", "-o", "x.pdf", "--dpi", "1201"};
    QTest::newRow("unknown colour name") << QStringList {"p.cva", "-o", "x.svg", "--wreath-color", "Goldish"};
    QTest::newRow("short hex colour") << QStringList {"p.cva", "-o", "x.svg", "--wreath-color", "#D4AF3"};
    // "None" is not accepted as a wreath colour.
    QTest::newRow("colour None") << QStringList {"p.cva", "-o", "x.png", "--wreath-color", "None"};
    QTest::newRow("unknown background") << QStringList {"p.cva", "-o", "x.png", "--background", "grey"};
    QTest::newRow("transparent sharp JPEG")
        << QStringList {"p.cva", "-o", "x.jpg", "--sharp", "--background", "transparent"};
    // Options that the chosen format cannot use are refused rather than ignored.
    QTest::newRow("quality for PNG") << QStringList {"p.cva", "-o", "x.png", "--quality", "90"};
    QTest::newRow("transparent for PNG") << QStringList {"p.cva", "-o", "x.png", "--transparent"};
    QTest::newRow("background without --sharp") << QStringList {"p.cva", "-o", "x.jpg", "--background", "white"};
    QTest::newRow("millimetres without --sharp") << QStringList {"p.cva", "-o", "x.jpg", "--size", "120x66.4mm"};
    QTest::newRow("dpi for BMP") << QStringList {"p.cva", "-o", "x.bmp", "--dpi", "300"};
    // The wreath colour applies to every format; a colour that is none still is refused there.
    QTest::newRow("bad wreath colour for GIF") << QStringList {"p.cva", "-o", "x.gif", "--wreath-color", "Navyish"};
    QTest::newRow("sharp BMP") << QStringList {"p.cva", "-o", "x.bmp", "--sharp"};
    // Clips.
    QTest::newRow("unknown animation") << QStringList {"p.cva", "-o", "x.mov", "--animate", "spin"};
    QTest::newRow("clip as GIF") << QStringList {"p.cva", "-o", "x.gif", "--animate", "grow"};
    QTest::newRow("clip as one PNG") << QStringList {"p.cva", "-o", "x.png", "--animate", "fade"};
    QTest::newRow("frames in a video") << QStringList {"p.cva", "-o", "x{frame}.mp4", "--animate", "fade"};
    QTest::newRow("video without --animate") << QStringList {"p.cva", "-o", "x.mov"};
    QTest::newRow("fps without --animate") << QStringList {"p.cva", "-o", "x.png", "--fps", "25"};
    QTest::newRow("frames without --animate") << QStringList {"p.cva", "-o", "x{frame}.png"};
    QTest::newRow("fps 0") << QStringList {"p.cva", "-o", "x.webm", "--animate", "grow", "--fps", "0"};
    QTest::newRow("duration 0") << QStringList {"p.cva", "-o", "x.webm", "--animate", "grow", "--duration", "0"};
    QTest::newRow("duration a word") << QStringList {"p.cva", "-o", "x.mov", "--animate", "grow", "--duration", "long"};
    QTest::newRow("unknown easing") << QStringList {"p.cva", "-o", "x.mov", "--animate", "grow", "--easing", "bounce"};
    QTest::newRow("quality for a clip") << QStringList {"p.cva", "-o", "x.mp4", "--animate", "grow", "--quality", "9"};
    // A valid batch run, so each row fails only because of the option added to it.
    const QStringList batch {"p.cva", "--rows", "t.csv", "-o", "{row}.png"};
    QTest::newRow("unknown separator") << batch + QStringList {"--separator", "|"};
    QTest::newRow("unknown encoding") << batch + QStringList {"--encoding", "utf-16"};
    QTest::newRow("empty cells dropped") << batch + QStringList {"--empty-cells", "drop"};
    QTest::newRow("separator without a table") << QStringList {"p.cva", "-o", "x.png", "--separator", ";"};
    QTest::newRow("safe names without a table") << QStringList {"p.cva", "-o", "x.png", "--safe-names"};
    // A text colour and a metal text finish cannot both be given.
    QTest::newRow("text colour and a metal text finish")
        << QStringList {"p.cva", "-o", "x.png", "--text-color", "White", "--text-finish", "gold"};
    QTest::newRow("text colour None") << QStringList {"p.cva", "-o", "x.png", "--text-color", "None"};
}

void TestRenderUnits::commandLineRefuses()
{
    QFETCH(QStringList, arguments);
    RenderCommandLine commandLine;
    QVERIFY(!commandLine.parse(arguments));
    QVERIFY(!commandLine.errorString.isEmpty());
}

void TestRenderUnits::animationOptions()
{
    RenderCommandLine commandLine;
    // The animation name is read regardless of case ("Shine"), and the duration may be a fraction.
    QVERIFY2(commandLine.parse({"p.cva", "-o", "x.webm", "--animate", "Shine", "--duration", "1.5", "--fps", "30",
                 "--easing", "linear", "--finish", "gold", "--size", "64x36", "--background", "black"}),
        qPrintable(commandLine.errorString));
    // A clip is drawn through the print export.
    QVERIFY(commandLine.animate && commandLine.printExport);
    QCOMPARE(commandLine.animation.kind, AnimationKind::Shine);
    QCOMPARE(commandLine.animation.duration, 1.5);
    QCOMPARE(commandLine.animation.fps, 30);
    QCOMPARE(commandLine.animation.easing, AnimationEasing::Linear);
    QCOMPARE(commandLine.printOptions.background, TPrintBackground::Black);
    // PrintPixelSize gives the pixel size of the print options, here the 64 x 36 typed in.
    QCOMPARE(PrintPixelSize(commandLine.printOptions), QSize(64, 36));
    // The defaults: two seconds at 25 frames, eased in and out, on a transparent background; one clip per row.
    RenderCommandLine defaults;
    // Row and frame placeholders can be used together, giving one numbered frame set per row.
    QVERIFY2(defaults.parse({"p.cva", "-o", "{row}-{frame:3}.png", "--animate", "grow", "--rows", "t.csv"}),
        qPrintable(defaults.errorString));
    // Two seconds at 25 frames per second gives 50 frames.
    QCOMPARE(defaults.animation.frameCount(), 50);
    QCOMPARE(defaults.animation.easing, AnimationEasing::EaseInOut);
    QCOMPARE(defaults.printOptions.background, TPrintBackground::Transparent);
}

// The table's options, and colours by the names the window's lists show: Gold and Bronze among them.
void TestRenderUnits::tableAndColorOptions()
{
    const QStringList batch {"p.cva", "--rows", "t.csv", "-o", "{row}.png"};
    RenderCommandLine line;
    QVERIFY2(line.parse(batch), qPrintable(line.errorString));
    // Without the table options, the separator is null (left to detection), the encoding is empty
    // (UTF-8), and both flags are off.
    QVERIFY(line.separator.isNull() && line.encoding.isEmpty() && !line.clearEmptyCells && !line.safeNames);
    QVERIFY(line.parse(batch
        + QStringList {"--separator", "semicolon", "--encoding", "CP1252", "--empty-cells", "clear", "--safe-names"}));
    QCOMPARE(line.separator, QLatin1Char(';'));
    // The encoding name is read regardless of case and stored as the decoder's name, windows-1252.
    QCOMPARE(line.encoding, QByteArray("windows-1252"));
    QVERIFY(line.clearEmptyCells && line.safeNames);
    RenderCommandLine tab;
    // Named separators such as "tab" work in the --name=value form too. utf-8 leaves the encoding
    // empty, and "keep" is the default.
    QVERIFY(tab.parse(batch + QStringList {"--separator=tab", "--encoding=utf-8", "--empty-cells=keep"}));
    QCOMPARE(tab.separator, QLatin1Char('\t'));
    QVERIFY(tab.encoding.isEmpty() && !tab.clearEmptyCells);

    QVERIFY(line.parse(
        {"p.cva", "-o", "x.png", "--wreath-color", "Gold", "--text-color", "bronze", "--paper-color", "Black"}));
    // Colour names are read regardless of case. Gold is MetalColors[0] and bronze is
    // MetalColors[2].
    QCOMPARE(line.wreathColor, MetalColors[0].Value);
    QVERIFY(line.hasTextColor);
    QCOMPARE(line.textColor, MetalColors[2].Value);
    QVERIFY(line.parse({"p.cva", "-o", "x.jpg", "--wreath-color", "silver", "--text-color", "White"}));
    QCOMPARE(line.wreathColor, TColor(0x00C0C0C0)); // the table's Silver, as the list shows it first
    // White from the colour list is 0x00FFFFFF.
    QCOMPARE(line.textColor, TColor(0x00FFFFFF));

    // An unknown name is answered with the nearest real names, never with a system colour.
    QVERIFY(!line.parse({"p.cva", "-o", "x.png", "--wreath-color", "Golden"}));
    QVERIFY2(line.errorString.startsWith(QStringLiteral("Unknown wreath colour \"Golden\" (did you mean Gold?): give "
                                                        "a colour of the program's colour lists (Black, Maroon,")),
        qPrintable(line.errorString));
    QVERIFY2(line.errorString.contains(QStringLiteral("White, Gold, Bronze, or a system colour")),
        qPrintable(line.errorString));
    // The suggestion is the nearest name in the list, here its own spelling, Gray.
    QVERIFY(!line.parse({"p.cva", "-o", "x.png", "--text-color", "Grey"}));
    QVERIFY2(line.errorString.startsWith(QStringLiteral("Unknown text colour \"Grey\" (did you mean Gray?)")),
        qPrintable(line.errorString));
}

// With a handler installed no box may open: this program has no QApplication, so a box would not even be possible.
// A question the handler leaves to the default is answered No.
void TestRenderUnits::headlessSinkTakesTheBoxes()
{
    QStringList printed;
    // Collects every message that would otherwise go to a box.
    const auto print = [&printed](const QString &message) { printed << message; };
    // The error and the third slot both print into the list. The middle slot is left empty, so
    // questions fall back to the default. The previous handler is kept so it can be restored.
    const MessageHandler previous = SetMessageHandler({print, {}, print});
    ShowError(QStringLiteral("font missing"));
    // The default answer to a question is No, so AskYesNo returns false.
    QVERIFY(!AskYesNo(QStringLiteral("save changes?")));
    // RunGuarded catches the exception, reports its text through the handler, and returns false.
    QVERIFY(!RunGuarded([] { throw ECorvantaError(QStringLiteral("cannot write")); }));
    // The handler is restored before comparing, so a failed comparison cannot leave this test's
    // handler in place for later tests.
    SetMessageHandler(previous);
    // Only the error and the exception's text are printed. The question produces no message.
    QCOMPARE(printed, (QStringList {"font missing", "cannot write"}));
}

void TestRenderUnits::largePicturesRenderFewerRowsAtATime_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The memory budget given to workersFor, and the worker count expected for it.
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<int>("workers");
    const QStringList batch {"p.cva", "--rows", "t.csv", "--jobs", "64"};
    // --jobs 64 asks for up to 64 workers. The budget and the picture size decide how many
    // actually run.
    constexpr qint64 MB = 1024 * 1024;
    // A large picture takes two 16 MB strips and 8 MB more a row; small ones take less, and one row always runs.
    QTest::newRow("9999 x 5537 PNG") << batch + QStringList {"-o", "{row}.png", "--size", "9999x5537"}
                                     << RenderRunner::BatchMemoryCap << 4;
    QTest::newRow("9999 x 5537 JPEG") << batch + QStringList {"-o", "{row}.jpg", "--size", "9999x5537"}
                                      << RenderRunner::BatchMemoryCap << 4;
    QTest::newRow("1600 PNG") << batch + QStringList {"-o", "{row}.png", "--width", "1600"}
                              << RenderRunner::BatchMemoryCap << 10;
    // A 1 x 1 picture uses so little memory that all 64 requested workers fit in 1024 MB.
    QTest::newRow("1 x 1 GIF") << batch + QStringList {"-o", "{row}.gif", "--size", "1x1"} << 1024 * MB << 64;
    // 10 MB cannot hold even one large picture, but at least one row always runs.
    QTest::newRow("little memory") << batch + QStringList {"-o", "{row}.png", "--size", "9999x5537"} << 10 * MB << 1;
    // Asking for 2 jobs caps the count at 2, even though the budget would allow more.
    QTest::newRow("fewer jobs asked") << QStringList {"p.cva", "--rows", "t.csv", "--jobs", "2", "-o", "{row}.bmp"}
                                      << RenderRunner::BatchMemoryCap << 2;
}

void TestRenderUnits::largePicturesRenderFewerRowsAtATime()
{
    QFETCH(QStringList, arguments);
    QFETCH(qint64, budget);
    QFETCH(int, workers);
    RenderCommandLine commandLine;
    QVERIFY2(commandLine.parse(arguments), qPrintable(commandLine.errorString));
    // workersFor reads the size, the format and --jobs from the parsed command line.
    QCOMPARE(RenderRunner::workersFor(commandLine, budget), workers);
}

// Builds a QCoreApplication with no GUI, so the tests run without a display, as the headless test
// requires.
QTEST_GUILESS_MAIN(TestRenderUnits)
#include "test_render_units.moc"
