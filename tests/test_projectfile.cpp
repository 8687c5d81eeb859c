/*
 * Tests saving and loading the INI-style project file through TCorvantaImage. SaveToFile writes a
 * [General] section and one [LineN] section per record. ReadLineCount and LoadFromFile read them
 * back into line records the caller owns, and ReadFile checks a path before any load. Each test
 * writes or builds a file in its own temporary folder, then compares either the exact bytes or the
 * fields of records that Lines prefills, so a field the file does not set keeps a recognisable
 * fresh value. Parameterised suites cover round trips, style codes and write failures; the failure
 * suite checks that a failed save leaves the old file and the folder listing unchanged.
 */
#include "ModelTestSupport.h"
#include "PlainLine.h"

#include "model/CorvantaError.h"
#include "model/CorvantaImageUnit.h"
#include "model/IniFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Lines as rebuilding them leaves them, with values a load must not touch unless the file says so.
class Lines
{
public:
    // Builds count records with distinct heights 1000+i and captions "fresh i", so a test can tell
    // a value a load set from one it left alone.
    explicit Lines(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto line = std::make_unique<PlainLine>();
            line->height = 1000 + i;
            line->caption = QStringLiteral("fresh %1").arg(i);
            line->FontName = QStringLiteral("Fresh");
            line->FontSize = 11;
            line->FontColor = 0x123456;
            line->FontStyle = fsUnderline;
            line->Underline = true;
            // m_list holds raw pointers into m_owned. The unique_ptrs keep each record alive as
            // long as the Lines object, and moving a unique_ptr into the vector leaves the record
            // where it is, so the pointers stay valid.
            m_list.append(line.get());
            m_owned.push_back(std::move(line));
        }
    }
    // This list is what LoadFromFile fills and what SaveToFile takes through Lines; its order
    // matches the Line0, Line1, ... sections.
    const QList<TLineRecord *> &list() const { return m_list; }
    // No bounds check is done, so i must lie in 0..count-1.
    PlainLine &operator[](int i) { return *m_owned[size_t(i)]; }

private:
    std::vector<std::unique_ptr<PlainLine>> m_owned;
    QList<TLineRecord *> m_list;
};

class ProjectFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, the test ends here, before any path is used.
        ASSERT_TRUE(m_dir.isValid());
        // Every test gets its own award.cva in its own folder, so no test sees another test's
        // file.
        m_path = m_dir.filePath(QStringLiteral("award.cva"));
    }

    // Overwrites the project path with the given bytes and returns the path, for tests that start
    // from a hand-written file.
    QString withContent(const QByteArray &content)
    {
        writeBytes(m_path, content);
        return m_path;
    }

    // Saves the first count records with fixed General values. The byte-exact tests expect
    // UseMasterFont=0, MasterFontName=Master, UseMasterColor=1 and LaurelLeavesStyle=2 from these.
    static void save(const QString &path, Lines &lines, int count)
    {
        TCorvantaImage image;
        image.NumberOfLines = count;
        image.UseMasterFont = false;
        image.MasterFontName = QStringLiteral("Master");
        image.UseMasterColor = true;
        image.MasterColor = clBtnFace;
        image.LaurelLeavesStyle = 2;
        // mid lets a caller save fewer records than Lines holds; every caller here passes the full
        // size.
        image.Lines = lines.list().mid(0, count);
        image.SaveToFile(path);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

// One line's expected values in a round-trip case. The style may include fsUnderline even where
// underline is false, which shows that the two are stored apart.
struct LineConfig
{
    int height;
    QString text;
    QString fontName;
    int fontSize;
    TColor color;
    TFontStyles style;
    bool underline;
};

struct RoundTripCase
{
    const char *name;
    std::vector<LineConfig> lines;
};

class ProjectRoundTripTest : public ProjectFileTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(ProjectRoundTripTest, EveryAttributeComesBack)
{
    const auto &configs = GetParam().lines;
    const int count = int(configs.size());
    Lines saved(count);
    // Overwrites each fresh record with the case's values, so that no saved field equals what
    // Lines(count) gives the loaded copy.
    for (int i = 0; i < count; ++i) {
        saved[i].height = configs[size_t(i)].height;
        saved[i].caption = configs[size_t(i)].text;
        saved[i].FontName = configs[size_t(i)].fontName;
        saved[i].FontSize = configs[size_t(i)].fontSize;
        saved[i].FontColor = configs[size_t(i)].color;
        saved[i].FontStyle = configs[size_t(i)].style;
        saved[i].Underline = configs[size_t(i)].underline;
    }
    TCorvantaImage out;
    out.NumberOfLines = count;
    // The two master flags follow the count's parity, so across the cases both values of each flag
    // are written and read back.
    out.UseMasterFont = count % 2 == 0;
    // The leading and trailing blanks must come back exactly as written.
    out.MasterFontName = QStringLiteral(" DejaVu Sans ");
    out.UseMasterColor = count % 2 == 1;
    // A negative colour checks that a signed value survives the save and the load.
    out.MasterColor = -16777216;
    out.LaurelLeavesStyle = 3;
    out.Lines = saved.list();
    out.SaveToFile(m_path);

    TCorvantaImage in;
    EXPECT_EQ(in.ReadLineCount(m_path), count);
    // The target records start with fresh values, so any field the load skipped fails its
    // comparison below.
    Lines loaded(count);
    in.LoadFromFile(m_path, loaded.list());
    EXPECT_EQ(in.NumberOfLines, count);
    EXPECT_EQ(in.UseMasterFont, out.UseMasterFont);
    EXPECT_EQ(in.MasterFontName, out.MasterFontName);
    EXPECT_EQ(in.UseMasterColor, out.UseMasterColor);
    EXPECT_EQ(in.MasterColor, out.MasterColor);
    EXPECT_EQ(in.LaurelLeavesStyle, 3);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const LineConfig &c = configs[size_t(i)];
        EXPECT_EQ(loaded[i].height, c.height);
        EXPECT_EQ(loaded[i].caption, c.text);
        EXPECT_EQ(loaded[i].FontName, c.fontName);
        EXPECT_EQ(loaded[i].FontSize, c.fontSize);
        EXPECT_EQ(loaded[i].FontColor, c.color);
        // The underline lives in its own key; the style set comes back with bold and italic only.
        EXPECT_EQ(loaded[i].FontStyle, c.style & ~TFontStyles(fsUnderline));
        EXPECT_EQ(loaded[i].Underline, c.underline);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, ProjectRoundTripTest, ::testing::Values(
    RoundTripCase{"ThreePlain", {
        {147, QStringLiteral("Official Selection"), QStringLiteral("Arial"), 50, 0, {}, false},
        {147, QString(), QStringLiteral("Arial"), 50, 0, {}, false},
        {149, QStringLiteral("2026"), QStringLiteral("Arial"), 50, 0, {}, false}}},
    RoundTripCase{"EveryStyle", {
        {60, QStringLiteral("Regular"), QStringLiteral("DejaVu Sans"), 8, 0x0000FF, {}, false},
        {70, QStringLiteral("Italic"), QStringLiteral("DejaVu Serif"), 12, 0x00FF00, fsItalic, true},
        {80, QStringLiteral("Bold"), QStringLiteral("DejaVu Sans Mono"), 72, 0xFF0000, fsBold, false},
        {90, QStringLiteral("Bold Italic"), QStringLiteral("Liberation Serif"), 100, clNone, fsBold | fsItalic, true},
        {50, QStringLiteral("Bold underlined"), QStringLiteral("Arial"), 36, clBtnFace, fsBold | fsUnderline, true},
        {40, QStringLiteral("Underline in set only"), QStringLiteral("Arial"), 36, clWindow, fsUnderline, false}}},
    RoundTripCase{"TextsThatNeedQuoting", {
        {10, QStringLiteral("  leading and trailing  "), QStringLiteral(" Spaced Font"), 20, 0, {}, false},
        {11, QStringLiteral("\"Best Picture\""), QStringLiteral("'Quoted'"), 20, 0, {}, false},
        {12, QStringLiteral("'single'"), QStringLiteral("Arial"), 20, 0, {}, false},
        {13, QStringLiteral("\"half"), QStringLiteral("Arial"), 20, 0, {}, false},
        {14, QStringLiteral("Caf\u00e9 \u2013 \u20ac 5 = [x]; y"), QStringLiteral("Arial"), 20, 0, {}, false}}},
    RoundTripCase{"TenLinesWithAbsurdValues", {
        {-5, QStringLiteral("1"), QStringLiteral("A"), -1, std::numeric_limits<int>::min(), {}, false},
        {0, QStringLiteral("2"), QStringLiteral("B"), 0, std::numeric_limits<int>::max(), fsItalic, false},
        {std::numeric_limits<int>::max(), QStringLiteral("3"), QStringLiteral("C"), 9999, 1, fsBold, true},
        {1, QStringLiteral("4"), QStringLiteral("D"), 1, 2, {}, false},
        {2, QStringLiteral("5"), QStringLiteral("E"), 2, 3, {}, true},
        {3, QStringLiteral("6"), QStringLiteral("F"), 3, 4, {}, false},
        {4, QStringLiteral("7"), QStringLiteral("G"), 4, 5, {}, true},
        {5, QStringLiteral("8"), QStringLiteral("H"), 5, 6, {}, false},
        {6, QStringLiteral("9"), QStringLiteral("I"), 6, 7, {}, true},
        {7, QStringLiteral("10"), QStringLiteral("J"), 7, 8, fsBold | fsItalic, false}}}
), [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ProjectFileTest, WritesKeysInOrderWithSignedColours)
{
    Lines lines(3);
    // Record 1's set holds underline too, yet its expected FontStyle code is 2, the code for bold
    // alone.
    lines[1].FontStyle = fsBold | fsUnderline;
    lines[2].FontStyle = fsItalic;
    // Record 2 is the only record with Underline false, which gives Underline=0 in its section.
    lines[2].Underline = false;
    save(m_path, lines, 3);
    // Keys must appear in exactly this order with CRLF line ends. FontColor 0x123456 is written in
    // decimal as 1193046.
    QByteArray expected = "[General]\r\n"
                          "NumberOfLines=3\r\n"
                          "UseMasterFont=0\r\n"
                          "MasterFontName=Master\r\n"
                          "UseMasterColor=1\r\n"
                          "MasterColor=-16777201\r\n"
                          "LaurelLeavesStyle=2\r\n";
    // These are the FontStyle codes per record: 0 for record 0's underline-only set, 2 for bold
    // and 1 for italic. Underline goes only into its own key.
    const char *styles[] = {"0", "2", "1"};
    const char *underlines[] = {"1", "1", "0"};
    for (int i = 0; i < 3; ++i) {
        expected += "[Line" + QByteArray::number(i) + "]\r\nHeight=" + QByteArray::number(1000 + i) + "\r\nText=fresh "
            + QByteArray::number(i) + "\r\nFontName=Fresh\r\nFontSize=11\r\nFontColor=1193046\r\nFontStyle=" + styles[i]
            + "\r\nUnderline=" + underlines[i] + "\r\n";
    }
    EXPECT_EQ(readBytes(m_path), expected);
}

// The top margin and each line's letter spacing and capitals: written after the original keys only when set (or over
// a value the file holds), read back, and clamped to what the program draws.
TEST_F(ProjectFileTest, TypesettingKeysWrittenOnlyWhenSet)
{
    Lines lines(3);
    lines[1].LetterSpacing = 200;
    lines[2].Capitals = 2;
    TCorvantaImage image;
    image.NumberOfLines = 3;
    image.MasterFontName = QStringLiteral("Master");
    image.TopMargin = 57;
    image.Lines = lines.list();
    image.SaveToFile(m_path);
    const QByteArray text = readBytes(m_path);
    // TopMargin follows LaurelLeavesStyle in General. The 0 shows the value of a style the test
    // never set.
    EXPECT_TRUE(text.contains("LaurelLeavesStyle=0\r\nTopMargin=57\r\n[Line0]")) << text.constData();
    // LetterSpacing follows Underline only in Line1's section, because record 1 is the only one
    // with a non-zero spacing.
    EXPECT_TRUE(text.contains("Underline=1\r\nLetterSpacing=200\r\n[Line2]")) << text.constData();
    EXPECT_TRUE(text.endsWith("Underline=1\r\nCapitals=2\r\n")) << text.constData();
    // Each key appears exactly once: records 0 and 2 get no LetterSpacing key, and records 0 and 1
    // get no Capitals key.
    EXPECT_EQ(text.count("LetterSpacing"), 1);
    EXPECT_EQ(text.count("Capitals"), 1);

    Lines read(3);
    TCorvantaImage in;
    in.LoadFromFile(m_path, read.list());
    EXPECT_EQ(in.TopMargin, 57);
    EXPECT_EQ(read[0].LetterSpacing, 0);
    EXPECT_EQ(read[1].LetterSpacing, 200);
    EXPECT_EQ(read[2].Capitals, 2);

    // Back to the defaults: the keys the file holds get them.
    image.TopMargin = 0;
    lines[1].LetterSpacing = 0;
    // This save goes over the same file, which already holds TopMargin and Line1's LetterSpacing.
    // Those keys are rewritten as 0 rather than left at their old values.
    image.SaveToFile(m_path);
    TCorvantaImage again;
    Lines reread(3);
    again.LoadFromFile(m_path, reread.list());
    EXPECT_EQ(again.TopMargin, 0);
    EXPECT_EQ(reread[1].LetterSpacing, 0);
    EXPECT_TRUE(readBytes(m_path).contains("TopMargin=0\r\n"));

    // The file holds out-of-range values. TopMargin -5 ends as 0, spacings 5000 and -900 clamp to
    // MaxLetterSpacing and MinLetterSpacing, Capitals 3 ends as 0 while 1 is kept, and the
    // TopMargin key inside Line2 does not change the General value.
    withContent("[General]\r\nTopMargin=-5\r\n[Line0]\r\nLetterSpacing=5000\r\nCapitals=3\r\n[Line1]\r\n"
                "LetterSpacing=-900\r\nCapitals=1\r\n[Line2]\r\nTopMargin=9000\r\n");
    TCorvantaImage odd;
    Lines oddLines(3);
    odd.LoadFromFile(m_path, oddLines.list());
    EXPECT_EQ(odd.TopMargin, 0);
    EXPECT_EQ(oddLines[0].LetterSpacing, MaxLetterSpacing);
    EXPECT_EQ(oddLines[0].Capitals, 0);
    EXPECT_EQ(oddLines[1].LetterSpacing, MinLetterSpacing);
    EXPECT_EQ(oddLines[1].Capitals, 1);
}

TEST_F(ProjectFileTest, ShorterSaveLeavesLaterLineSections)
{
    // The ten-line save writes Line0 to Line9. The later three-line save must leave Line3 to Line9
    // with their heights 1000+i.
    Lines ten(10);
    save(m_path, ten, 10);
    Lines three(3);
    for (int i = 0; i < 3; ++i)
        three[i].caption = QStringLiteral("short %1").arg(i);
    save(m_path, three, 3);

    const QByteArray text = readBytes(m_path);
    for (int i = 3; i < 10; ++i)
        EXPECT_TRUE(text.contains("[Line" + QByteArray::number(i) + "]\r\nHeight=" + QByteArray::number(1000 + i)));

    TCorvantaImage image;
    // The count comes from NumberOfLines, now 3, and not from the seven leftover sections.
    ASSERT_EQ(image.ReadLineCount(m_path), 3);
    Lines loaded(3);
    image.LoadFromFile(m_path, loaded.list());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded[i].caption, QStringLiteral("short %1").arg(i));
}

TEST_F(ProjectFileTest, FirstMissingLineSectionEndsTheLoad)
{
    // Line1 holds no key, so it counts as missing and Line2 is never reached.
    withContent("[General]\r\nNumberOfLines=5\r\n[Line0]\r\nText=zero\r\n[Line1]\r\n[Line2]\r\nText=two\r\n");
    Lines lines(5);
    TCorvantaImage image;
    image.LoadFromFile(m_path, lines.list());
    // NumberOfLines is taken from General even though only one line section loads.
    EXPECT_EQ(image.NumberOfLines, 5);
    EXPECT_EQ(lines[0].caption, QStringLiteral("zero"));
    // Keys missing from a section that is present take the file defaults (height 147, Arial, size
    // 50, colour 0, no style, no underline), not the record's fresh values.
    EXPECT_EQ(lines[0].height, 147);
    EXPECT_EQ(lines[0].FontName, QStringLiteral("Arial"));
    EXPECT_EQ(lines[0].FontSize, 50);
    EXPECT_EQ(lines[0].FontColor, 0);
    EXPECT_EQ(lines[0].FontStyle, TFontStyles());
    EXPECT_FALSE(lines[0].Underline);
    // Records from the missing Line1 onward keep their fresh values.
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(lines[i].caption, QStringLiteral("fresh %1").arg(i));
        EXPECT_EQ(lines[i].height, 1000 + i);
    }
}

TEST_F(ProjectFileTest, LineSectionsBeyondTheRecordsAreIgnored)
{
    // There is no General section, and with two records Line2 lies beyond the list.
    withContent("[Line0]\r\nText=a\r\n[Line1]\r\nText=b\r\n[Line2]\r\nText=c\r\n");
    Lines lines(2);
    TCorvantaImage image;
    image.LoadFromFile(m_path, lines.list());
    EXPECT_EQ(lines[1].caption, QStringLiteral("b"));
}

TEST_F(ProjectFileTest, AnyTextFileReadsAsDefaults)
{
    // The inputs are an empty file, prose with no sections, and binary bytes holding NULs and a
    // bracket pair. The explicit length 9 keeps the embedded NULs in the QByteArray.
    for (const QByteArray &content : {QByteArray(), QByteArray("Dear diary,\r\nno sections here.\r\n"),
             QByteArray("\x00\xff\xfe[\x01]\x00=\x02", 9)}) {
        withContent(content);
        Lines lines(3);
        TCorvantaImage image;
        // Each case, and the missing file below, gives the count 3 and the General defaults: both
        // master flags true, Arial, colour 0 and laurel style 0.
        EXPECT_EQ(image.ReadLineCount(m_path), 3);
        image.LoadFromFile(m_path, lines.list());
        EXPECT_EQ(image.NumberOfLines, 3);
        EXPECT_TRUE(image.UseMasterFont);
        EXPECT_EQ(image.MasterFontName, QStringLiteral("Arial"));
        EXPECT_TRUE(image.UseMasterColor);
        EXPECT_EQ(image.MasterColor, 0);
        EXPECT_EQ(image.LaurelLeavesStyle, 0);
        // There are no line sections, so record 0 keeps its fresh caption.
        EXPECT_EQ(lines[0].caption, QStringLiteral("fresh 0"));
    }
    TCorvantaImage image;
    EXPECT_EQ(image.ReadLineCount(m_dir.filePath(QStringLiteral("missing.cva"))), 3);
}

struct StyleCase
{
    const char *code;
    TFontStyles style;
};

class ProjectStyleCodeTest : public ProjectFileTest, public ::testing::WithParamInterface<StyleCase>
{
};

TEST_P(ProjectStyleCodeTest, CodeGivesBoldAndItalicOrLeavesStyle)
{
    // Builds a file whose only key is Line0's FontStyle, set to the case's code.
    withContent(QByteArray("[Line0]\r\nFontStyle=") + GetParam().code + "\r\n");
    Lines lines(1);
    TCorvantaImage image;
    image.LoadFromFile(m_path, lines.list());
    // Per the cases, 0 to 3 and the hex 0x3 set the style, 4, 7 and -1 leave the fresh
    // underline-only set, and the word bold gives an empty set.
    EXPECT_EQ(lines[0].FontStyle, GetParam().style);
}

// Fresh records hold the underline alone, which a valid code replaces.
INSTANTIATE_TEST_SUITE_P(Codes, ProjectStyleCodeTest,
    ::testing::Values(StyleCase {"0", {}}, StyleCase {"1", fsItalic}, StyleCase {"2", fsBold},
        StyleCase {"3", fsBold | fsItalic}, StyleCase {"0x3", fsBold | fsItalic}, StyleCase {"7", fsUnderline},
        StyleCase {"4", fsUnderline}, StyleCase {"-1", fsUnderline}, StyleCase {"bold", {}}));

TEST_F(ProjectFileTest, ValuesWrittenByOtherTools)
{
    // Section and key names match regardless of case, and blanks around = are dropped. Hex counts
    // parse, unquoted text loses its outer blanks, and double quotes are stripped. A repeated key
    // keeps its first value, and text longer than 2047 characters is cut to 2047.
    withContent("[general]\r\n"
                "numberoflines = 0x4\r\n"
                "USEMASTERFONT=2\r\n"
                "UseMasterColor=true\r\n"
                "MasterColor=0xFF00000F\r\n"
                "MasterFontName=\"DejaVu Sans\"\r\n"
                "[LINE0]\r\n"
                "height=12\r\n"
                "TEXT=  blanks lost  \r\n"
                "Underline=true\r\n"
                "FontSize=big\r\n"
                "[Line1]\r\n"
                "Text=\"quoted\"\r\n"
                "Underline=-1\r\n"
                "Text=second ignored\r\n"
                "[Line2]\r\n"
                "Text="
        + QByteArray(3000, 'w') + "\r\n");
    Lines lines(4);
    TCorvantaImage image;
    EXPECT_EQ(image.ReadLineCount(m_path), 4);
    image.LoadFromFile(m_path, lines.list());
    // USEMASTERFONT=2 reads as true, so any non-zero integer counts here.
    EXPECT_TRUE(image.UseMasterFont);
    EXPECT_TRUE(image.UseMasterColor); // "true" is no integer: the default
    EXPECT_EQ(image.MasterColor, clBtnFace);
    EXPECT_EQ(image.MasterFontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(lines[0].height, 12);
    EXPECT_EQ(lines[0].caption, QStringLiteral("blanks lost"));
    // Underline=true is no integer, so the false default applies. Line1's -1 reads as true.
    EXPECT_FALSE(lines[0].Underline);
    // FontSize=big falls back to the file default 50, not the fresh 11.
    EXPECT_EQ(lines[0].FontSize, 50);
    EXPECT_EQ(lines[1].caption, QStringLiteral("quoted"));
    EXPECT_TRUE(lines[1].Underline);
    EXPECT_EQ(lines[2].caption, QString(2047, u'w'));
    // Line3 has no section, so record 3 keeps its fresh caption. The count 4 comes from the hex
    // 0x4.
    EXPECT_EQ(lines[3].caption, QStringLiteral("fresh 3"));
}

TEST_F(ProjectFileTest, SaveKeepsUnknownContentInPlace)
{
    // Comments, blank lines, unknown sections and unknown keys must stay where they are. The save
    // updates known keys in place and appends the missing ones after the existing keys of their
    // section.
    withContent("; kept\r\n"
                "[Extra]\r\n"
                "Tool=other\r\n"
                "\r\n"
                "[General]\r\n"
                "Comment=mine\r\n"
                "NumberOfLines=9\r\n"
                "[Line0]\r\n"
                "Height=1\r\n"
                "Sparkle=yes\r\n");
    Lines lines(1);
    // Underline false and an empty style set give the expected FontStyle=0 and Underline=0.
    lines[0].Underline = false;
    lines[0].FontStyle = {};
    save(m_path, lines, 1);
    EXPECT_EQ(readBytes(m_path),
        QByteArray("; kept\r\n"
                   "[Extra]\r\n"
                   "Tool=other\r\n"
                   "\r\n"
                   "[General]\r\n"
                   "Comment=mine\r\n"
                   "NumberOfLines=1\r\n"
                   "UseMasterFont=0\r\n"
                   "MasterFontName=Master\r\n"
                   "UseMasterColor=1\r\n"
                   "MasterColor=-16777201\r\n"
                   "LaurelLeavesStyle=2\r\n"
                   "[Line0]\r\n"
                   "Height=1000\r\n"
                   "Sparkle=yes\r\n"
                   "Text=fresh 0\r\n"
                   "FontName=Fresh\r\n"
                   "FontSize=11\r\n"
                   "FontColor=1193046\r\n"
                   "FontStyle=0\r\n"
                   "Underline=0\r\n"));
}

// A 1 MB line and 100000 sections read to the right values; how the reading time grows is bench/model_bench's.
TEST_F(ProjectFileTest, LargeFilesLoadUpToTheSizeLimit)
{
    // The file holds a 1 MiB text, extreme integers and 99999 more sections. The total must stay
    // within MaxIniFileSize, since ReadFile refuses a larger file.
    QByteArray content
        = "[General]\r\nNumberOfLines=100000\r\n[Line0]\r\nText=" + QByteArray(qsizetype(1024) * 1024, 'x')
        + "\r\nHeight=-99999999\r\nFontSize=2147483647\r\nFontColor=0x7FFFFFFF\r\n";
    for (int i = 1; i < 100000; ++i)
        content += "[Line" + QByteArray::number(i) + "]\r\nHeight=" + QByteArray::number(i) + "\r\n";
    ASSERT_LE(content.size(), MaxIniFileSize);
    withContent(content);
    // With ten records, only Line0 to Line9 are read, though the file counts 100000.
    Lines lines(10);
    TCorvantaImage image;
    // An empty QString from ReadFile means the path is accepted.
    EXPECT_EQ(image.ReadFile(m_path), QString());
    EXPECT_EQ(image.ReadLineCount(m_path), 100000);
    image.LoadFromFile(m_path, lines.list());
    // The 1 MiB text is cut to 2047 characters, as in ValuesWrittenByOtherTools.
    EXPECT_EQ(lines[0].caption.size(), 2047);
    EXPECT_EQ(lines[0].height, -99999999);
    EXPECT_EQ(lines[0].FontSize, 2147483647);
    EXPECT_EQ(lines[0].FontColor, 0x7FFFFFFF);
    EXPECT_EQ(lines[9].height, 9);
}

// Files near the size limit whose lines end in CR alone, or that are mostly blank or comment lines, or that hold
// Windows-1252 text: what opened is saved within the limit and opens again to the same composition.
TEST_F(ProjectFileTest, WorstCaseFilesUnderTheLimitSaveAndOpenAgain)
{
    struct Case
    {
        const char *name;
        QByteArray head;
        QByteArray filler;
    };
    // The file uses CR-only line ends, and \xe9 is a single Windows-1252 byte in the caption.
    const QByteArray project = "[General]\rNumberOfLines=4\r[Line0]\rText=caf\xe9\rHeight=7\r";
    for (const Case &c : {Case {"CR-only blank lines", project, "\r"}, Case {"CR-only comments", project, ";\r"},
             Case {"LF blank lines", "[General]\nNumberOfLines=4\n[Line0]\nText=a\n", "\n"},
             Case {"repeated sections", project, "[]\r=\r"},
             Case {"Windows-1252 text", project, "[Extra]\rKey=\xe9\xe9\xe9\r"}}) {
        QByteArray content = c.head;
        // Appends filler until one more piece would pass MaxIniFileSize, so the file lies as close
        // to the limit as the filler allows.
        while (content.size() + c.filler.size() <= MaxIniFileSize)
            content += c.filler;
        withContent(content);
        Lines opened(10);
        TCorvantaImage image;
        ASSERT_EQ(image.ReadFile(m_path), QString()) << c.name;
        // The count read from the file, 4 in every case, becomes the number of records saved.
        image.NumberOfLines = image.ReadLineCount(m_path);
        image.LoadFromFile(m_path, opened.list());
        image.Lines = opened.list().mid(0, image.NumberOfLines);
        // The save must not push the file past the limit, or the reopen below would be refused.
        image.SaveToFile(m_path);
        EXPECT_LE(QFileInfo(m_path).size(), MaxIniFileSize) << c.name;

        Lines reopened(10);
        TCorvantaImage again;
        ASSERT_EQ(again.ReadFile(m_path), QString()) << c.name;
        EXPECT_EQ(again.ReadLineCount(m_path), 4) << c.name;
        again.LoadFromFile(m_path, reopened.list());
        for (int i = 0; i < 4; ++i) {
            // Compares against what the first open produced rather than against fixed values, so
            // any decoding of the \xe9 byte passes as long as it is the same both times.
            EXPECT_EQ(reopened[i].caption, opened[i].caption) << c.name;
            EXPECT_EQ(reopened[i].height, opened[i].height) << c.name;
        }
    }
}

TEST_F(ProjectFileTest, ReadFileRefusesWhatIsNoProject)
{
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.cva"));
    // A named pipe exists at a .cva path but is no regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = m_dir.filePath(QStringLiteral("large.cva"));
    // The text alone is MaxIniFileSize bytes, so the header puts the file over the limit.
    writeBytes(large, "[General]\r\nText=" + QByteArray(MaxIniFileSize, 'x'));
    struct Case
    {
        QString path;
        QString reason;
    };
    // Each path must be refused with exactly the reason text given.
    for (const Case &c : {Case {m_dir.filePath(QStringLiteral("missing.cva")), QStringLiteral("no such file")},
             Case {m_dir.path(), QStringLiteral("it is a folder")},
             Case {fifo, QStringLiteral("it is not a regular file")},
             Case {QStringLiteral("/dev/null"), QStringLiteral("it is not a regular file")},
             Case {large, QStringLiteral("it is larger than 4 MB, more than any project or settings file holds")}}) {
        TCorvantaImage image;
        EXPECT_EQ(image.ReadFile(c.path), c.reason) << c.path.toStdString();
    }
}

// Ways to make the write of a project file fail; each must leave the folder as it was.
enum class Failure { FileSizeLimit, TargetIsFolder, FolderMissing, ReadOnlyFolder };

class ProjectSaveFailureTest : public ProjectFileTest, public ::testing::WithParamInterface<Failure>
{
};

TEST_P(ProjectSaveFailureTest, OldFileStaysAndNoTemporaryFileRemains)
{
    const QByteArray old = "[General]\r\nNumberOfLines=3\r\n";
    QString target = m_path;
    writeBytes(m_path, old);
    // Zero-initialised; only the FileSizeLimit branch fills it, and only that branch restores it
    // below.
    rlimit savedLimit {};
    switch (GetParam()) {
    case Failure::FileSizeLimit: {
        // Works for root too: the kernel refuses to grow any file past the limit.
        std::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit to 64 bytes, below the size of the saved file, so the write fails
        // partway. Ignoring SIGXFSZ makes the write return an error instead of ending the process.
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
        rlimit small = savedLimit;
        small.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        break;
    }
    case Failure::TargetIsFolder:
        // A folder takes the target's name. m_path still holds the old file that is checked at the
        // end.
        target = m_dir.filePath(QStringLiteral("folder.cva"));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.cva")));
        break;
    case Failure::FolderMissing:
        // The target's parent folder does not exist.
        target = m_dir.filePath(QStringLiteral("missing/award.cva"));
        break;
    case Failure::ReadOnlyFolder:
        if (geteuid() == 0)
            GTEST_SKIP() << "running as root: permission bits do not stop root from writing";
        // The folder keeps only read and search permission, so no file can be created in it.
        ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        break;
    }
    // A temporary file the save left behind would show up when this listing is compared at the
    // end.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name);

    Lines lines(3);
    QString message;
    // A save that does not throw leaves message empty, which fails the prefix check.
    try {
        save(target, lines, 3);
    } catch (const ECorvantaError &error) {
        message = error.message();
    }
    // Restores the limit and permissions before the checks, so the reads below and the removal of
    // the temporary folder are not blocked.
    if (GetParam() == Failure::FileSizeLimit)
        setrlimit(RLIMIT_FSIZE, &savedLimit);
    if (GetParam() == Failure::ReadOnlyFolder)
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The device's reason follows the file's name.
    const QString prefix = QStringLiteral("Unable to write to %1. ").arg(target);
    // The message must hold more than the prefix, so a reason follows the file name.
    EXPECT_TRUE(message.startsWith(prefix) && message.size() > prefix.size()) << message.toStdString();
    if (GetParam() == Failure::FileSizeLimit) {
        // This is the C library's text for the error that the size limit causes.
        EXPECT_TRUE(message.endsWith(QStringLiteral("File too large"))) << message.toStdString();
    }
    // The original file is always checked at m_path, which is the target only in the size-limit
    // and read-only cases.
    EXPECT_EQ(readBytes(m_path), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name), before);
}

// Gives each instance a readable name. "Unknown" is returned only for a value outside the enum.
std::string failureName(const ::testing::TestParamInfo<Failure> &info)
{
    switch (info.param) {
    case Failure::FileSizeLimit:
        return "FileSizeLimit";
    case Failure::TargetIsFolder:
        return "TargetIsFolder";
    case Failure::FolderMissing:
        return "FolderMissing";
    case Failure::ReadOnlyFolder:
        return "ReadOnlyFolder";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Failures, ProjectSaveFailureTest,
    ::testing::Values(Failure::FileSizeLimit, Failure::TargetIsFolder, Failure::FolderMissing, Failure::ReadOnlyFolder),
    failureName);

} // namespace
