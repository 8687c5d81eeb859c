/*
 * Tests the INI layer: parseIniInteger on its own, TIniFile reading a file made by pathWith and
 * writing changes back with UpdateFile, and TMemIniFile working on text passed to SetText and
 * returned by GetText. It also covers readIniFile's size limit. Reading cases pin trimming, quote
 * removal, case-insensitive names, first-wins duplicates, line ends and the per-line choice
 * between UTF-8 and Windows-1252. Writing cases pin that only written lines change, where new keys
 * and sections go, which line end they take, and how values are quoted so they read back
 * unchanged.
 */
#include "ModelTestSupport.h"

#include "model/CorvantaError.h"
#include "model/IniFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString pathWith(const QByteArray &content)
    {
        // Every call writes the same file.ini, so a later call replaces the content an earlier
        // TIniFile was made from.
        QString path = m_dir.filePath(QStringLiteral("file.ini"));
        writeBytes(path, content);
        return path;
    }

    QTemporaryDir m_dir;
};

struct IntegerCase
{
    const char *text;
    std::optional<int> value;
};

class IniIntegerTest : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(IniIntegerTest, ParsesOnlyDecimalAndHexadecimal)
{
    // 12345 is a sentinel: a rejected text must leave value untouched.
    int value = 12345;
    const bool ok = parseIniInteger(QString::fromUtf8(GetParam().text), &value);
    ASSERT_EQ(ok, GetParam().value.has_value());
    if (ok)
        EXPECT_EQ(value, *GetParam().value);
    else
        EXPECT_EQ(value, 12345);
}

// Accepted: an optional sign before decimal digits, leading zeros, and 0x or 0X hexadecimal of up
// to 32 significant bits, read as the int with that bit pattern, so 0xFF00000F gives 4278190095 -
// 4294967296 = -16777201. Rejected: decimal outside int, hex past 32 bits, signed hex, empty text,
// blanks, fractions, words and trailing junk.
INSTANTIATE_TEST_SUITE_P(Values, IniIntegerTest,
    ::testing::Values(IntegerCase {"0", 0}, IntegerCase {"-12", -12}, IntegerCase {"+7", 7}, IntegerCase {"007", 7},
        IntegerCase {"0x1F", 31}, IntegerCase {"0XfF", 255}, IntegerCase {"0xFF00000F", -16777201},
        IntegerCase {"0x00000000000010", 16}, IntegerCase {"2147483647", 2147483647},
        IntegerCase {"-2147483648", std::numeric_limits<int>::min()}, IntegerCase {"2147483648", std::nullopt},
        IntegerCase {"99999999999999999999", std::nullopt}, IntegerCase {"0x100000000", std::nullopt},
        IntegerCase {"", std::nullopt}, IntegerCase {"-", std::nullopt}, IntegerCase {"0x", std::nullopt},
        IntegerCase {"12abc", std::nullopt}, IntegerCase {"1.5", std::nullopt}, IntegerCase {"true", std::nullopt},
        IntegerCase {"-0x10", std::nullopt}, IntegerCase {"0x1G", std::nullopt}, IntegerCase {" 5", std::nullopt},
        IntegerCase {"\xd9\xa3", std::nullopt}));

struct ReadCase
{
    const char *name;
    QByteArray content;
    const char *section;
    const char *key;
    std::optional<QString> text; // nullopt: the key is missing
    int integer; // with default 42
};

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase>
{
};

// The cases below show the reading rules. Blanks around brackets, names and values are trimmed,
// and the value starts after the first '='. One matching pair of single or double quotes is
// removed, keeping the blanks inside it. Section and key names match regardless of case. Lines
// before the first section and lines starting with ';' are ignored, the first of a repeated key or
// section wins, and CR, LF and CRLF each end a line.
TEST_P(IniReadTest, ReadsValueByTheRules)
{
    const ReadCase &c = GetParam();
    const TIniFile ini(pathWith(c.content));
    const QString section = QString::fromUtf8(c.section);
    const QString key = QString::fromUtf8(c.key);
    EXPECT_EQ(ini.ValueExists(section, key), c.text.has_value());
    // In the Windows1252LineBesideUtf8Line case the encoding is chosen line by line: a valid UTF-8
    // line elsewhere does not make the key's line UTF-8. An empty value still exists and reads as
    // the empty string, not the default.
    EXPECT_EQ(ini.ReadString(section, key, QStringLiteral("<default>")), c.text.value_or(QStringLiteral("<default>")));
    // ReadInteger parses the same string, so quoted '7' gives 7 and 0X1f gives 31, while text that
    // is not a whole integer gives the default.
    EXPECT_EQ(ini.ReadInteger(section, key, 42), c.integer);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, IniReadTest, ::testing::Values(
    ReadCase{"Plain", "[General]\r\nKey=value\r\n", "General", "Key", QStringLiteral("value"), 42},
    ReadCase{"BlanksAroundEverything", "  [ General ]  \r\n\t Key \t=  5  \r\n", "General", "Key", QStringLiteral("5"), 5},
    ReadCase{"SplitAtFirstEquals", "[S]\nKey=a=b\n", "S", "Key", QStringLiteral("a=b"), 42},
    ReadCase{"DoubleQuotesRemoved", "[S]\nKey=\"  a b \"\n", "S", "Key", QStringLiteral("  a b "), 42},
    ReadCase{"SingleQuotesRemoved", "[S]\nKey='7'\n", "S", "Key", QStringLiteral("7"), 7},
    ReadCase{"OnePairOnly", "[S]\nKey=\"\"x\"\"\n", "S", "Key", QStringLiteral("\"x\""), 42},
    ReadCase{"MismatchedQuotesKept", "[S]\nKey=\"x'\n", "S", "Key", QStringLiteral("\"x'"), 42},
    ReadCase{"LoneQuoteKept", "[S]\nKey=\"\n", "S", "Key", QStringLiteral("\""), 42},
    ReadCase{"EmptyValue", "[S]\nKey=\n", "S", "Key", QString(), 42},
    ReadCase{"SectionCase", "[GENERAL]\nKey=1\n", "general", "Key", QStringLiteral("1"), 1},
    ReadCase{"KeyCase", "[S]\nnumberoflines=4\n", "S", "NumberOfLines", QStringLiteral("4"), 4},
    ReadCase{"Hexadecimal", "[S]\nKey=0X1f\n", "S", "Key", QStringLiteral("0X1f"), 31},
    ReadCase{"BadIntegerGivesDefault", "[S]\nKey=12abc\n", "S", "Key", QStringLiteral("12abc"), 42},
    ReadCase{"MissingKey", "[S]\nOther=1\n", "S", "Key", std::nullopt, 42},
    ReadCase{"MissingSection", "[T]\nKey=1\n", "S", "Key", std::nullopt, 42},
    ReadCase{"KeyOfAnotherSection", "[S]\n[T]\nKey=1\n", "S", "Key", std::nullopt, 42},
    ReadCase{"BeforeFirstSectionIgnored", "Key=1\n[S]\n", "S", "Key", std::nullopt, 42},
    ReadCase{"CommentIgnored", "[S]\n;Key=1\n", "S", "Key", std::nullopt, 42},
    ReadCase{"FirstOfRepeatedKey", "[S]\nKey=1\nKey=2\n", "S", "Key", QStringLiteral("1"), 1},
    ReadCase{"FirstOfRepeatedSection", "[S]\nKey=1\n[s]\nKey=2\n", "S", "Key", QStringLiteral("1"), 1},
    ReadCase{"CarriageReturnsOnly", "[S]\rA=1\rKey=2\r", "S", "Key", QStringLiteral("2"), 2},
    ReadCase{"MixedLineEnds", "[S]\nA=1\r\n\r\rKey=3", "S", "Key", QStringLiteral("3"), 3},
    ReadCase{"Utf8", "[S]\r\nKey=Caf\xc3\xa9 \xe2\x82\xac\r\n", "S", "Key", QStringLiteral("Caf\u00e9 \u20ac"), 42},
    ReadCase{"Windows1252", "[S]\r\nKey=Caf\xe9 \x80\x93\x9f\r\n", "S", "Key", QStringLiteral("Caf\u00e9 \u20ac\u201c\u0178"), 42},
    ReadCase{"Windows1252LineBesideUtf8Line", "[S]\r\nA=\xc3\xa9\r\nKey=\xc3\xa9\xe9\r\n", "S", "Key",
             QStringLiteral("\u00c3\u00a9\u00e9"), 42},
    ReadCase{"ByteOrderMark", "\xef\xbb\xbf[S]\r\nKey=1\r\n", "S", "Key", QStringLiteral("1"), 1},
    ReadCase{"NulBytes", QByteArray("[S]\nKey=a\0b\n\0\0\n", 15), "S", "Key", QString::fromUtf8("a\0b", 3), 42}
), [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(IniFileTest, SectionCountsOnlyWithKeys)
{
    const QByteArray content = "[Empty]\r\n; no keys here\r\n[Full]\r\nk=v\r\n";
    const TIniFile ini(pathWith(content));
    // TIniFile treats a section without key lines as missing, while TMemIniFile below reports it
    // present.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Empty")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("FULL")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Missing")));

    TMemIniFile mem {QString()};
    mem.SetText(content);
    EXPECT_TRUE(mem.SectionExists(QStringLiteral("Empty")));
}

TEST_F(IniFileTest, StringReadIsCutAt2047Characters)
{
    const QByteArray longValue(3000, 'x');
    // The quoted value is 3002 bytes. 2047 x's come back rather than a quote and 2046 x's, so the
    // quotes are removed before the cut.
    const TIniFile ini(pathWith("[S]\nKey=\"" + longValue + "\"\nNumber=" + QByteArray(3000, '0') + "12\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Key"), QString()), QString(2047, u'x'));
    // 2046 letters, then a character taking two UTF-16 units that the cut at 2047 would split; the
    // expected result drops both units. This overwrites file.ini, yet ini below still gives 0 from
    // its 3000 zeros, so it answers from what it read before.
    const TIniFile trophy(pathWith("[S]\nKey=" + QByteArray(2046, 'a') + "\xf0\x9f\x8f\x86\n"));
    EXPECT_EQ(trophy.ReadString(QStringLiteral("S"), QStringLiteral("Key"), QString()), QString(2046, u'a'))
        << "half a surrogate pair kept";
    // The number's digits beyond the cut are never seen.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Number"), 42), 0);
}

// Untouched lines keep their bytes and line ends; changed and new lines take the file's line end.
TEST_F(IniFileTest, WritesKeepEverythingElseInPlace)
{
    const QString path = pathWith("; made by hand\n"
                                  "stray line\n"
                                  "[Extra]\n"
                                  "Unknown = kept as written \n"
                                  "\n"
                                  "[General]\n"
                                  "numberoflines=10\n"
                                  "Other=x\n"
                                  "\n"
                                  "; trailing comment\n"
                                  "[Last]\n"
                                  "k=v");
    // NumberOfLines matches numberoflines in place and takes the written spelling. UseMasterFont
    // and UseMasterColor go after Other=x, the section's last entry, ahead of the blank line and
    // comment. k=v gains the file's \n, then [Line0] is added at the end, and the second write to
    // its Text replaces the first. WriteBool writes 1 and 0.
    TIniFile ini(path);
    ini.WriteInteger(QStringLiteral("General"), QStringLiteral("NumberOfLines"), -3);
    ini.WriteBool(QStringLiteral("General"), QStringLiteral("UseMasterFont"), true);
    ini.WriteBool(QStringLiteral("GENERAL"), QStringLiteral("UseMasterColor"), false);
    ini.WriteString(QStringLiteral("Line0"), QStringLiteral("Text"), QStringLiteral("Caf\u00e9"));
    ini.WriteString(QStringLiteral("Line0"), QStringLiteral("Text"), QStringLiteral("Second"));
    ini.UpdateFile();
    EXPECT_EQ(readBytes(path),
        QByteArray("; made by hand\n"
                   "stray line\n"
                   "[Extra]\n"
                   "Unknown = kept as written \n"
                   "\n"
                   "[General]\n"
                   "NumberOfLines=-3\n"
                   "Other=x\n"
                   "UseMasterFont=1\n"
                   "UseMasterColor=0\n"
                   "\n"
                   "; trailing comment\n"
                   "[Last]\n"
                   "k=v\n"
                   "[Line0]\n"
                   "Text=Second\n"));
}

TEST_F(IniFileTest, WritingCreatesMissingFileAndKeepsUntouchedFileAlone)
{
    const QString path = m_dir.filePath(QStringLiteral("new.ini"));
    // UpdateFile with nothing written does not create the file; a new file gets CRLF line ends and
    // UTF-8 text.
    TIniFile unchanged(path);
    unchanged.UpdateFile();
    EXPECT_FALSE(QFile::exists(path));

    TIniFile ini(path);
    ini.WriteString(QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("Caf\u00e9"));
    ini.UpdateFile();
    EXPECT_EQ(readBytes(path), QByteArray("[General]\r\nName=Caf\xc3\xa9\r\n"));
}

struct QuoteCase
{
    QString value;
    QByteArray written;
};

class IniQuoteTest : public IniFileTest, public ::testing::WithParamInterface<QuoteCase>
{
};

TEST_P(IniQuoteTest, StringSurvivesRoundTrip)
{
    const QString path = m_dir.filePath(QStringLiteral("quote.ini"));
    {
        TIniFile ini(path);
        // Values that would lose blanks or a quote pair on reading are written inside double
        // quotes, so reading removes exactly the added pair. A lone quote or mismatched quotes are
        // written bare, since reading keeps them.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Key"), GetParam().value);
        ini.UpdateFile();
    }
    EXPECT_EQ(readBytes(path), "[S]\r\nKey=" + GetParam().written + "\r\n");
    const TIniFile ini(path);
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("<default>")), GetParam().value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, IniQuoteTest, ::testing::Values(
    QuoteCase{QStringLiteral("plain text"), "plain text"},
    QuoteCase{QString(), ""},
    QuoteCase{QStringLiteral(" leading"), "\" leading\""},
    QuoteCase{QStringLiteral("trailing\t"), "\"trailing\t\""},
    QuoteCase{QStringLiteral("   "), "\"   \""},
    QuoteCase{QStringLiteral("\"quoted\""), "\"\"quoted\"\""},
    QuoteCase{QStringLiteral("'single'"), "\"'single'\""},
    QuoteCase{QStringLiteral("''"), "\"''\""},
    QuoteCase{QStringLiteral("\""), "\""},
    QuoteCase{QStringLiteral("'mixed\""), "'mixed\""},
    QuoteCase{QStringLiteral("in \"the\" middle"), "in \"the\" middle"},
    QuoteCase{QStringLiteral("a=b;c"), "a=b;c"}
));
// clang-format on

TEST(MemIniFileTest, FlushChangesOnlyWhatWasWritten)
{
    TMemIniFile ini {QString()};
    ini.SetText("orphan=1\r\n"
                "; comment\r\n"
                "[Extra]\r\n"
                "  Key  =  Value with \"quotes\"  \r\n"
                "  no equals sign  \r\n"
                "\r\n"
                "[ General ]\r\n"
                "OpenLastImage=0\r\n"
                "[extra]\n"
                "Second=2\n"
                "Key=shadowed\n");
    // ReadSections lists names trimmed and in file order, with Extra and extra as separate
    // entries; lookups match the first of them regardless of case.
    EXPECT_EQ(
        ini.ReadSections(), QStringList({QStringLiteral("Extra"), QStringLiteral("General"), QStringLiteral("extra")}));
    // TMemIniFile trims the value but leaves the quotes inside it.
    EXPECT_EQ(ini.ReadString(QStringLiteral("extra"), QStringLiteral("KEY"), QString()),
        QStringLiteral("Value with \"quotes\""));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Extra"), QStringLiteral("orphan")));
    // Only the first of a repeated section is read.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Extra"), QStringLiteral("Second")));

    // In the expected text, the replaced key takes the written spelling. Third goes after Key, not
    // after the line without '=', which is not an entry. LastImage keeps its leading blank
    // unquoted, unlike TIniFile writes, and new lines use CRLF even after the \n lines of the
    // later [extra].
    ini.WriteBool(QStringLiteral("general"), QStringLiteral("OPENLASTIMAGE"), true);
    ini.WriteString(QStringLiteral("General"), QStringLiteral("LastImage"), QStringLiteral(" /a b/c.cva"));
    ini.WriteString(QStringLiteral("EXTRA"), QStringLiteral("Third"), QStringLiteral("3"));
    ini.WriteInteger(QStringLiteral("Numbers"), QStringLiteral("Colour"), -16777201);
    // Everything else stays as it was: new keys go after the section's last entry, new sections at the end.
    EXPECT_EQ(ini.GetText(),
        QByteArray("orphan=1\r\n"
                   "; comment\r\n"
                   "[Extra]\r\n"
                   "  Key  =  Value with \"quotes\"  \r\n"
                   "Third=3\r\n"
                   "  no equals sign  \r\n"
                   "\r\n"
                   "[ General ]\r\n"
                   "OPENLASTIMAGE=1\r\n"
                   "LastImage= /a b/c.cva\r\n"
                   "[extra]\n"
                   "Second=2\n"
                   "Key=shadowed\n"
                   "[Numbers]\r\n"
                   "Colour=-16777201\r\n"));
}

TEST(MemIniFileTest, ReadsValuesWithoutRemovingQuotes)
{
    TMemIniFile ini {QString()};
    ini.SetText("[General]\nPath=\"/x\"\nFlag=0x1\nWord=yes\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("Path"), QString()), QStringLiteral("\"/x\""));
    // 0x1 reads as true and yes does not; a missing key gives the default.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("General"), QStringLiteral("Flag"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("General"), QStringLiteral("Word"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("General"), QStringLiteral("Missing"), true));
}

TEST_F(IniFileTest, FailedFlushNamesTheFileAndLeavesNoTrace)
{
    const QString path = m_dir.filePath(QStringLiteral("missing-folder/settings.ini"));
    TMemIniFile ini(path);
    ini.WriteString(QStringLiteral("General"), QStringLiteral("Key"), QStringLiteral("v"));
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const ECorvantaError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)))
            << error.what();
    }
    // The temporary folder must stay empty: nothing at all is left behind by the failed write.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(IniFileTest, UnusualFilesReadAsEmpty)
{
    // A folder, a device and a missing file: nothing to read, and nothing blocks.
    for (const QString &path : {m_dir.path(), QStringLiteral("/dev/zero"), m_dir.filePath(QStringLiteral("none"))}) {
        const TIniFile ini(path);
        EXPECT_FALSE(ini.SectionExists(QStringLiteral("General"))) << path.toStdString();
        const TMemIniFile mem(path);
        EXPECT_TRUE(mem.ReadSections().isEmpty()) << path.toStdString();
    }
}

// 100000 sections and a line near the size limit read and write the right values; how the time grows is
// bench/model_bench's.
TEST_F(IniFileTest, LargeFilesReadUpToTheSizeLimitAndNoFurther)
{
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "[Line" + QByteArray::number(i) + "]\r\nText=" + QByteArray::number(i) + "\r\n";
    // The 100000 sections must fit under the limit for this part to test reading rather than
    // refusal.
    ASSERT_LE(many.size(), MaxIniFileSize);
    const TIniFile sections(pathWith(many));
    // The last section is found with its name in a different case.
    EXPECT_EQ(sections.ReadInteger(QStringLiteral("line99999"), QStringLiteral("text"), -1), 99999);
    TMemIniFile mem {QString()};
    mem.SetText(many);
    EXPECT_EQ(mem.ReadSections().size(), 100000);

    // One long line is read, cut to the longest string, and written back whole (its Windows-1252 bytes as they
    // were).
    QByteArray oneLine = "[General]\r\nText=";
    oneLine += QByteArray(MaxIniFileSize / 2 - 64 * 1024, '\xe9');
    TIniFile wide(pathWith(oneLine));
    EXPECT_EQ(wide.ReadString(QStringLiteral("General"), QStringLiteral("Text"), QString()).size(), 2047);
    // 1000 new keys are added beside the long line. The rewritten file is then read fresh, and the
    // last key is found as k999 regardless of case.
    for (int i = 0; i < 1000; ++i)
        wide.WriteInteger(QStringLiteral("General"), QStringLiteral("K%1").arg(i), i);
    wide.UpdateFile();
    EXPECT_EQ(TIniFile(wide.FileName()).ReadInteger(QStringLiteral("General"), QStringLiteral("k999"), -1), 999);

    // A byte beyond the limit and the file is refused before anything is parsed.
    const QString over = pathWith("[General]\r\nText=" + QByteArray(MaxIniFileSize, 'x'));
    // The file holds MaxIniFileSize bytes of value plus its header line, so it exceeds the limit
    // although every byte would parse.
    const IniFileRead read = readIniFile(over);
    EXPECT_EQ(read.status, IniFileRead::Failed);
    EXPECT_TRUE(read.data.isEmpty());
    EXPECT_TRUE(read.reason.contains(QStringLiteral("larger than 4 MB"))) << read.reason.toStdString();
    EXPECT_FALSE(TIniFile(over).SectionExists(QStringLiteral("General")));
}

} // namespace
