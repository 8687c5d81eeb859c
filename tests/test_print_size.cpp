/*
 * Google Test checks for the print-size helpers and the argument parsers behind the print export.
 * Lengths in millimetres or inches become whole pixels at a given dpi and convert back without
 * drift. A width or height is locked to the composition's proportion in each unit, and the limits
 * on size, resolution and background are checked with their exact messages. The tests also check
 * how file names map to output formats, and how size, dpi, background and wreath colour texts
 * parse into a Result that holds either a value or a reason.
 */
#include "dialogs/PrintExportDialog.h"
#include "dialogs/SaveImageUnit.h"
#include "export/OutputFormats.h"
#include "export/PrintSize.h"
#include "model/ColorTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Short names so the case tables below stay on one line per case.
constexpr TSizeUnit px = TSizeUnit::Pixels;
constexpr TSizeUnit mm = TSizeUnit::Millimetres;
constexpr TSizeUnit in = TSizeUnit::Inches;

// A parser's result holds its value or its reason, never both; a failure given no words still says something.
TEST(Result, HoldsTheValueOrTheReason)
{
    const Result<QString> read = Result<QString>::success(QStringLiteral("Gold"));
    // A success has an empty message, and ok() and the bool conversion agree.
    EXPECT_TRUE(read.ok() && bool(read) && read.message().isEmpty());
    EXPECT_EQ(read.value(), QStringLiteral("Gold"));
    // The empty reason checks that a failure given no words still gets a message of its own; a
    // non-empty reason must come back unchanged.
    for (const QString &reason : {QStringLiteral("bad foil x"), QString()}) {
        const Result<QString> refused = Result<QString>::failure(reason);
        EXPECT_FALSE(refused.ok() || bool(refused));
        EXPECT_TRUE(refused.value().isEmpty());
        EXPECT_FALSE(refused.message().isEmpty());
        EXPECT_TRUE(reason.isEmpty() || refused.message() == reason);
    }
    // A value equal to the type's default is still a success.
    EXPECT_TRUE(Result<int>::success(0).ok());
    // Result<> carries no value, only success or a reason, and an empty reason still makes a
    // failure.
    EXPECT_FALSE(Result<>::failure(QString()).ok());
    EXPECT_TRUE(Result<>::success().ok());
}

// Pixels are length / 25.4 * dpi for millimetres and length * dpi for inches, rounded half to
// even. For example, 0.127 mm at 100 dpi is exactly 0.5 and goes to 0, while 0.381 mm is 1.5 and
// goes to 2. A pixel length is rounded the same way, so 2.5 becomes 2 and 3.5 becomes 4.
TEST(PrintSize, LengthsBecomePixelsRoundedHalfToEven)
{
    struct Case
    {
        double length;
        TSizeUnit unit;
        int dpi, pixels;
    } cases[] = {
        {120, mm, 300, 1417},
        {66.5, mm, 300, 785},
        {5, in, 300, 1500},
        {2.77, in, 300, 831},
        {150, mm, 300, 1772},
        {83, mm, 300, 980},
        {25.4, mm, 72, 72},
        {1600, px, 72, 1600},
        {0.127, mm, 100, 0},
        {0.381, mm, 100, 2},
        {2.5, px, 300, 2},
        {3.5, px, 300, 4},
        {846.6, mm, 300, 9999},
        {846.7, mm, 300, 10000},
        {8.33, in, 1200, 9996},
        {0.005, in, 100, 0},
        {0.015, in, 100, 2},
        {33.33, in, 300, 9999},
    };
    // 846.6 mm at 300 dpi is about 9999.2, giving 9999, while 846.7 mm is about 10000.4, giving
    // 10000. This pair brackets the largest size the error messages name.
    for (const Case &c : cases)
        EXPECT_EQ(LengthToPixels(c.length, c.unit, c.dpi), c.pixels)
            << c.length << UnitSuffix(c.unit).toStdString() << " at " << c.dpi;
}

TEST(PrintSize, PixelsBecomeLengthsThatConvertBack)
{
    // 1417 px at 300 dpi is 1417 / 300 * 25.4 = 119.97267 mm, not back to 120, because the pixel
    // count was already rounded.
    EXPECT_NEAR(PixelsToLength(1417, mm, 300), 119.97267, 1e-5);
    EXPECT_DOUBLE_EQ(PixelsToLength(1500, in, 300), 5);
    EXPECT_DOUBLE_EQ(PixelsToLength(72, mm, 72), 25.4);
    EXPECT_DOUBLE_EQ(PixelsToLength(800, px, 96), 800);
    // Every seventh pixel count up to the limit, at each common dpi, must survive the trip to a
    // length and back. ASSERT stops the test at the first count that drifts instead of reporting
    // thousands.
    for (int dpi : {72, 96, 150, 300, 600, 1200})
        for (int pixels = 1; pixels <= PrintMaxPixels; pixels += 7)
            for (TSizeUnit unit : {mm, in})
                ASSERT_EQ(LengthToPixels(PixelsToLength(pixels, unit, dpi), unit, dpi), pixels) << pixels << " " << dpi;

    EXPECT_DOUBLE_EQ(ConvertLength(25.4, mm, in, 300), 1);
    EXPECT_DOUBLE_EQ(ConvertLength(2, in, mm, 300), 50.8);
    // Converting to pixels gives the same rounded count as LengthToPixels, here 1417 for 120 mm.
    EXPECT_DOUBLE_EQ(ConvertLength(120, mm, px, 300), 1417);
    // 300 px at 300 dpi is one inch, so 25.4 mm.
    EXPECT_DOUBLE_EQ(ConvertLength(300, px, mm, 300), 25.4);
    EXPECT_DOUBLE_EQ(ConvertLength(66.5, mm, mm, 300), 66.5);

    // Width and height in the given unit, then the unit and dpi; 150 x 83 mm gives 1772 x 980 px,
    // matching the rounding cases above.
    const TPrintSize size {150, 83, mm, 300};
    EXPECT_EQ(size.pixelWidth(), 1772);
    EXPECT_EQ(size.pixelHeight(), 980);
    EXPECT_DOUBLE_EQ(size.widthIn(mm), 150);
    // 83 / 25.4 = 3.26772 in, so heightIn converts from the stored unit.
    EXPECT_NEAR(size.heightIn(in), 3.26772, 1e-5);
}

// The locked side keeps the proportion of 800 px to 443 px and is rounded to whole pixels, tenths
// of a millimetre or hundredths of an inch. The 1e-9 tolerance demands those rounded values
// exactly; for instance, 1 px wide gives 1 px high, and 1 px high gives 2 px wide.
TEST(PrintSize, LockKeepsTheCompositionsProportionInEachUnit)
{
    struct Case
    {
        double given;
        TSizeUnit unit;
        double height; // for the given width
        double width; // for the given height
    } cases[] = {
        {800, px, 443, 1445},
        {1600, px, 886, 2889},
        {1, px, 1, 2},
        {9999, px, 5537, 18057},
        {120, mm, 66.4, 216.7},
        {150, mm, 83.1, 270.9},
        {66.5, mm, 36.8, 120.1},
        {5, in, 2.77, 9.03},
        {2.77, in, 1.53, 5.00},
        {0.01, in, 0.01, 0.02},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(LockedHeight(c.given, c.unit), c.height, 1e-9) << c.given << UnitSuffix(c.unit).toStdString();
        EXPECT_NEAR(LockedWidth(c.given, c.unit), c.width, 1e-9) << c.given << UnitSuffix(c.unit).toStdString();
    }
    // In pixels the lock is the export dialog's.
    for (int side = 1; side <= PrintMaxPixels; ++side) {
        // Across every pixel size up to the limit, the pixel lock must agree with the export
        // dialog's HeightForWidth and WidthForHeight, so both dialogs resize alike.
        ASSERT_EQ(LockedHeight(side, px), HeightForWidth(side)) << side;
        ASSERT_EQ(LockedWidth(side, px), WidthForHeight(side)) << side;
    }
}

TEST(PrintSize, SizesWithinTheLimitsPass)
{
    // Each of these sits on or inside a limit. 9999 px is the largest, 1 px at 1200 dpi the
    // smallest, and 0.1 mm at 300 dpi is about 1.18 px, so it still makes one pixel.
    const TPrintSize good[] = {{1600, 886, px, 300}, {120, 66.5, mm, 300}, {5, 2.77, in, 300}, {9999, 9999, px, 72},
        {1, 1, px, 1200}, {846.6, 100, mm, 300}, {33.33, 1, in, 300}, {0.1, 0.1, mm, 300}, {8.33, 4.61, in, 1200}};
    // An empty message means the size is accepted.
    for (const TPrintSize &size : good)
        EXPECT_EQ(PrintSizeError(size).message().toStdString(), "")
            << size.width << "x" << size.height << UnitSuffix(size.unit).toStdString() << " at " << size.dpi;
}

TEST(PrintSize, SizesOutsideTheLimitsSayWhy)
{
    // A length given in a physical unit is reported with its pixel count and the largest size in
    // that same unit: 900 mm at 300 dpi is 10630 px, and the limit there is 846.6 mm. A pixel size
    // must be a whole number, and 0.04 mm at 300 dpi rounds to 0 px.
    const std::pair<TPrintSize, const char *> bad[] = {
        {{0, 886, px, 300}, "The width must be greater than 0, not 0 px."},
        {{1600, -886, px, 300}, "The height must be greater than 0, not -886 px."},
        {{-5, 2.77, in, 300}, "The width must be greater than 0, not -5 in."},
        {{10000, 443, px, 300}, "The width of 10000 px is above the largest, 9999 px."},
        {{800.5, 443, px, 300}, "The width must be a whole number of pixels, not 800.5 px."},
        {{900, 100, mm, 300}, "The width of 900 mm is 10630 px at 300 dpi, above the largest, 9999 px (846.6 mm)."},
        {{100, 846.7, mm, 300},
            "The height of 846.7 mm is 10000 px at 300 dpi, above the largest, 9999 px (846.6 mm)."},
        {{40, 20, in, 300}, "The width of 40 in is 12000 px at 300 dpi, above the largest, 9999 px (33.33 in)."},
        {{9, 5, in, 1200}, "The width of 9 in is 10800 px at 1200 dpi, above the largest, 9999 px (8.33 in)."},
        {{0.04, 10, mm, 300}, "The width of 0.04 mm is less than one pixel at 300 dpi."},
        {{120, 66.5, mm, 71}, "The resolution must be from 72 to 1200 dpi, not 71."},
        {{120, 66.5, mm, 1201}, "The resolution must be from 72 to 1200 dpi, not 1201."},
        {{800, 443, px, 0}, "The resolution must be from 72 to 1200 dpi, not 0."},
    };
    for (const auto &[size, message] : bad)
        EXPECT_EQ(PrintSizeError(size).message().toStdString(), message);
}

TEST(PrintSize, TransparencyIsRefusedForJpegOnly)
{
    // Only JPEG with a transparent background is refused; every other pairing here gives an empty
    // message.
    for (FileFormat format : {FileFormat::Png, FileFormat::Svg, FileFormat::Pdf})
        EXPECT_TRUE(PrintBackgroundError(TPrintBackground::Transparent, format).message().isEmpty());
    for (TPrintBackground background : {TPrintBackground::White, TPrintBackground::Black, TPrintBackground::Picture})
        EXPECT_TRUE(PrintBackgroundError(background, FileFormat::Jpeg).message().isEmpty());
    EXPECT_EQ(PrintBackgroundError(TPrintBackground::Transparent, FileFormat::Jpeg).message().toStdString(),
        "JPEG has no transparency: choose a white, black or picture background.");
}

// Each extension names one format, any letter case; each format is found from its print or capture kind.
TEST(OutputFormats, ExtensionsAndKindsFindTheirRow)
{
    QStringList seen;
    // A row must be drawable or capturable, or it would name a format nothing can write.
    for (const OutputFormatRow &row : OutputFormats()) {
        EXPECT_TRUE(row.drawn || row.capture) << row.key.toStdString();
        for (const QString &suffix : row.suffixes) {
            // A suffix claimed by two rows would make the name lookup ambiguous.
            EXPECT_FALSE(seen.contains(suffix)) << suffix.toStdString();
            seen.append(suffix);
            // The lookup ignores letter case and any directory in the name, and returns the row's
            // address, so the same row is found each time.
            EXPECT_EQ(OutputFormatForName(QStringLiteral("out/award.") + suffix.toUpper()), &row);
        }
        EXPECT_EQ(&OutputFormatOf(row.format), &row);
    }
    // An unlisted extension, or none at all, finds no row.
    EXPECT_EQ(OutputFormatForName(QStringLiteral("award.tif")), nullptr);
    EXPECT_EQ(OutputFormatForName(QStringLiteral("award")), nullptr);
    for (FileFormat format : {FileFormat::Png, FileFormat::Jpeg, FileFormat::Svg, FileFormat::Pdf})
        EXPECT_EQ(OutputFormatOf(format).format, format);
    // The list follows the table's row order, not alphabetical order, and joins the last item with
    // "or".
    EXPECT_EQ(OutputSuffixList(), QStringLiteral(".png, .svg, .pdf, .jpg, .jpeg, .bmp or .gif"));
    // The print dialog's file chooser.
    EXPECT_EQ(TPrintExportDialog::fileFilter(FileFormat::Jpeg), QStringLiteral("JPEG Image|*.jpg;*.jpeg"));
    EXPECT_EQ(TPrintExportDialog::fileExtension(FileFormat::Jpeg), QStringLiteral("jpg"));
    EXPECT_EQ(TPrintExportDialog::fileFilter(FileFormat::Svg), QStringLiteral("SVG Drawing|*.svg"));
    EXPECT_EQ(TPrintExportDialog::fileExtension(FileFormat::Pdf), QStringLiteral("pdf"));
}

TEST(PrintSizeArguments, SizesInEachUnit)
{
    const struct
    {
        const char *text;
        double width, height;
        TSizeUnit unit;
    } good[] = {{"1600x886", 1600, 886, px}, {"120x66.5mm", 120, 66.5, mm}, {"5x2.77in", 5, 2.77, in},
        {"5X2.77IN", 5, 2.77, in}, {"120x66.5MM", 120, 66.5, mm}, {" 800x443 ", 800, 443, px},
        {"1600x886px", 1600, 886, px}, {".5x.25in", 0.5, 0.25, in}, {"120.x66mm", 120, 66, mm}};
    for (const auto &c : good) {
        // A size parsed from text always takes the default dpi; the unit is matched in any letter
        // case, surrounding spaces are dropped, and a number may start or end with a decimal
        // point.
        const Result<TPrintSize> parsed = ParsePrintSize(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.message().toStdString();
        EXPECT_DOUBLE_EQ(parsed.value().width, c.width) << c.text;
        EXPECT_DOUBLE_EQ(parsed.value().height, c.height) << c.text;
        EXPECT_EQ(parsed.value().unit, c.unit) << c.text;
        EXPECT_EQ(parsed.value().dpi, PrintDefaultDpi) << c.text;
    }

    const std::string form = "expected WxH in pixels, or WxHmm or WxHin, such as 1600x886, 120x66.5mm or 5x2.77in.";
    // Malformed text gets the same form hint. This covers spaces inside, a comma decimal, an
    // exponent and an unknown unit. Parsed but non-positive sides get a specific reason instead,
    // and the width is checked first, so "0.0x0in" blames the width.
    const std::pair<const char *, std::string> bad[] = {{"", "Bad size \"\": " + form},
        {"1600", "Bad size \"1600\": " + form}, {"1600x", "Bad size \"1600x\": " + form},
        {"x886", "Bad size \"x886\": " + form}, {"120x66.5cm", "Bad size \"120x66.5cm\": " + form},
        {"120 x 66mm", "Bad size \"120 x 66mm\": " + form}, {"1,5x2in", "Bad size \"1,5x2in\": " + form},
        {"1e3x5", "Bad size \"1e3x5\": " + form}, {"0x886", "Bad size \"0x886\": the width must be greater than 0."},
        {"1600x-886", "Bad size \"1600x-886\": the height must be greater than 0."},
        {"-120x66mm", "Bad size \"-120x66mm\": the width must be greater than 0."},
        {"0.0x0in", "Bad size \"0.0x0in\": the width must be greater than 0."}};
    for (const auto &[text, message] : bad)
        EXPECT_EQ(ParsePrintSize(QString::fromLatin1(text)).message().toStdString(), message);
}

TEST(PrintSizeArguments, DpiAndBackground)
{
    // Text inside the 72 to 1200 range parses, and both ends are included.
    for (auto [text, dpi] : {std::pair("72", 72), std::pair("300", 300), std::pair("1200", 1200)}) {
        const Result<int> parsed = ParseDpi(QString::fromLatin1(text));
        EXPECT_TRUE(parsed.ok()) << text;
        EXPECT_EQ(parsed.value(), dpi);
    }
    // Every refusal, whether out of range, not a number, fractional, with a suffix, or too large
    // for an int, gives the one message naming the range.
    for (const char *text : {"71", "1201", "0", "-300", "abc", "", "300.5", "300dpi", "99999999999"})
        EXPECT_EQ(ParseDpi(QString::fromLatin1(text)).message().toStdString(),
            "Bad resolution \"" + std::string(text) + "\": expected a whole number of dpi from 72 to 1200.");

    // Background words match in any letter case but must be the whole word.
    const std::pair<const char *, TPrintBackground> backgrounds[] = {{"transparent", TPrintBackground::Transparent},
        {"white", TPrintBackground::White}, {"black", TPrintBackground::Black}, {"picture", TPrintBackground::Picture},
        {"Transparent", TPrintBackground::Transparent}, {"WHITE", TPrintBackground::White}};
    for (auto [text, background] : backgrounds) {
        const Result<TPrintBackground> parsed = ParseBackground(QString::fromLatin1(text));
        EXPECT_TRUE(parsed.ok()) << text;
        EXPECT_EQ(parsed.value(), background) << text;
    }
    for (const char *text : {"grey", "", "none", "transparent-ish"})
        EXPECT_EQ(ParseBackground(QString::fromLatin1(text)).message().toStdString(),
            "Bad background \"" + std::string(text) + "\": expected transparent, white, black or picture.");
}

TEST(PrintSizeArguments, WreathColoursByNameOrHex)
{
    // A name matches in any case, and #RRGGBB in either hex case is stored with the red and blue
    // bytes swapped, so #FFD700 reads as 0x0000D7FF.
    const std::pair<const char *, TColor> good[] = {{"Navy", 0x00800000}, {"navy", 0x00800000}, {"WHITE", 0x00FFFFFF},
        {"#FFD700", 0x0000D7FF}, {"#ffd700", 0x0000D7FF}, {"#000000", 0}, {"btnface", clBtnFace},
        {"3DDkShadow", TColor(0xFF000015u)}, {"Black", 0}};
    for (auto [text, colour] : good) {
        const Result<TColor> parsed = ParseWreathColor(QString::fromLatin1(text));
        EXPECT_TRUE(parsed.ok()) << text << ": " << parsed.message().toStdString();
        EXPECT_EQ(parsed.value(), colour) << text;
    }
    // Every name of the table is known, and reads as its own row.
    for (const TColorTableRow &row : ColorTable) {
        // clNone is skipped because "none" is refused below.
        if (row.Value != clNone) {
            EXPECT_EQ(ParseWreathColor(QString::fromLatin1(row.Name)).value(), row.Value) << row.Name;
        }
    }

    // The metals the window's lists show after the table are names too; "Silver" stays the table's.
    EXPECT_EQ(ParseWreathColor(QStringLiteral("gold")).value(), TColor(0x0037AFD4));
    // Gold and Bronze are extra names past the table; Silver resolves to the table's own row.
    EXPECT_EQ(ParseWreathColor(QStringLiteral("Bronze")).value(), TColor(0x003A71B0));
    EXPECT_EQ(ParseWreathColor(QStringLiteral("Silver")).value(), TColor(0x00C0C0C0));

    // An unknown name is answered with the nearest names and the plain colours, never a system colour's name.
    const std::string colours = "Black, Maroon, Green, Olive, Navy, Purple, Teal, Gray, Silver, Red, Lime, Yellow, "
                                "Blue, Fuchsia, Aqua, White, Gold, Bronze";
    // Near misses of a name get a "did you mean" hint, including the cl-prefixed "clRed".
    // Malformed hex, bare hex and the empty string get no hint.
    const std::pair<const char *, const char *> unknown[] = {{"Golden", " (did you mean Gold?)"},
        {"Bronse", " (did you mean Bronze?)"}, {"grey", " (did you mean Gray?)"}, {"#FFF", ""}, {"#GGGGGG", ""},
        {"", ""}, {"FFD700", ""}, {"#FFD7001", ""}, {"clRed", " (did you mean Red?)"}};
    for (auto [text, guess] : unknown)
        EXPECT_EQ(ParseWreathColor(QString::fromLatin1(text)).message().toStdString(),
            "Unknown wreath colour \"" + std::string(text) + "\"" + guess
                + ": give a colour of the program's colour lists (" + colours
                + ", or a system colour such as Window) or #RRGGBB.");
    // "none" is a known name but is refused with its own reason instead of the unknown-colour
    // message.
    EXPECT_EQ(ParseWreathColor(QStringLiteral("none")).message().toStdString(),
        "Bad wreath colour \"none\": None would hide the wreath.");
}

} // namespace
