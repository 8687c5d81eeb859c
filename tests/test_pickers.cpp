/*
 * Checks the two picker combo boxes. The colour picker is filled from ColorTable, and the tests
 * cover its lookups and how stored colours (plain values with red in the low byte, and desktop
 * system colours) map to QColor through a palette. They also check how its delegate and DrawItem
 * paint a swatch and a name band. For the font picker they check the sorted, deduplicated family
 * list and the lookup that ignores case. Each test builds its own picker, and the palette test
 * puts back the application palette it changes.
 */
#include "controls/ColorComboBox.h"
#include "controls/FontComboBox.h"
#include "model/ColorTable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QtTest>

// QtTest runs each private slot as a test; a slot with a _data partner runs once per row, reading
// that row's columns with QFETCH.
class TestPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colorPickerListsTheTableInOrder();
    void indexOfColor_data();
    void indexOfColor();
    void colorToQColor_data();
    void colorToQColor();
    void drawnItemShowsSwatchAndBand();
    void systemSwatchFollowsDesktopPalette();
    void sortFontNames_data();
    void sortFontNames();
    void screenFontNamesFillThePicker();
    void indexOfFont_data();
    void indexOfFont();
};

// A fresh picker holds every table entry in table order with the first selected. Item text is the
// stored value as a signed decimal, so an entry with the high byte set reads negative: item 16,
// 0xFF000000, shows as -16777216. The loop checks ItemColor and IndexOfColor against the same row,
// so each table value must lead back to its own row.
void TestPickers::colorPickerListsTheTableInOrder()
{
    TColorComboBox picker;
    QCOMPARE(picker.count(), 42);
    QCOMPARE(picker.currentIndex(), 0);
    QCOMPARE(picker.itemText(0), QStringLiteral("0"));
    QCOMPARE(picker.itemText(16), QStringLiteral("-16777216"));
    QCOMPARE(picker.itemText(31), QStringLiteral("-16777201"));
    QCOMPARE(picker.itemText(41), QStringLiteral("536870911"));
    QCOMPARE(picker.width(), 175);
    for (int row = 0; row < ColorTableCount; ++row) {
        QCOMPARE(picker.ItemColor(row), ColorTable[row].Value);
        QCOMPARE(picker.IndexOfColor(ColorTable[row].Value), row);
    }
}

// Rows cover both ends of the table and a system colour, then three misses: a plain value absent
// from the table, a system index one past the last listed (0x19 after info background's 0x18), and
// white with 0x01 in the high byte, which must not be taken for plain white.
void TestPickers::indexOfColor_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<int>("index");
    QTest::newRow("black") << TColor(0) << 0;
    QTest::newRow("none") << clNone << 41;
    QTest::newRow("info background") << TColor(0xFF000018u) << 40;
    QTest::newRow("button face") << clBtnFace << 31;
    QTest::newRow("plain colour not in table") << TColor(0x00123456) << -1;
    QTest::newRow("system index past the last") << TColor(0xFF000019u) << -1;
    QTest::newRow("white with a high byte") << TColor(0x01FFFFFF) << -1;
}

void TestPickers::indexOfColor()
{
    QFETCH(TColor, color);
    QFETCH(int, index);
    TColorComboBox picker;
    QCOMPARE(picker.IndexOfColor(color), index);
}

// Plain values keep red in the low byte, then green, then blue, so 0x00808000 gives red 0, green
// 0x80, blue 0x80. System values read a palette role, the active group for most of them and the
// disabled group for grey text.
void TestPickers::colorToQColor_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("red in the low byte") << TColor(0x000000FF) << QColor(255, 0, 0);
    QTest::newRow("teal") << TColor(0x00808000) << QColor(0, 128, 128);
    QTest::newRow("window") << clWindow << QColor(1, 1, 5);
    QTest::newRow("window text") << TColor(0xFF000008u) << QColor(1, 1, 8);
    QTest::newRow("highlight") << TColor(0xFF00000Du) << QColor(1, 1, 13);
    QTest::newRow("highlight text") << TColor(0xFF00000Eu) << QColor(1, 1, 14);
    QTest::newRow("button face") << clBtnFace << QColor(1, 1, 15);
    QTest::newRow("grey text") << TColor(0xFF000011u) << QColor(2, 2, 17);
    QTest::newRow("info text") << TColor(0xFF000017u) << QColor(1, 1, 23);
    QTest::newRow("info background") << TColor(0xFF000018u) << QColor(1, 1, 24);
    QTest::newRow("none is transparent") << clNone << QColor(Qt::transparent);
}

void TestPickers::colorToQColor()
{
    QFETCH(TColor, color);
    QFETCH(QColor, expected);
    // Every role a colour of its own, so a wrong mapping cannot pass by accident.
    QPalette palette;
    // The blue channel carries the low byte of the system colour each role answers, so a wrong
    // result shows which role was read. Window gets 4 so that clWindow, expected from Base at 5,
    // cannot pass by reading Window instead.
    const std::pair<QPalette::ColorRole, int> roles[] = {
        {QPalette::Base, 5},
        {QPalette::Text, 8},
        {QPalette::Highlight, 13},
        {QPalette::HighlightedText, 14},
        {QPalette::Button, 15},
        {QPalette::ToolTipText, 23},
        {QPalette::ToolTipBase, 24},
        {QPalette::Window, 4},
    };
    for (const auto &[role, index] : roles) {
        palette.setColor(QPalette::Active, role, QColor(1, 1, index));
        palette.setColor(QPalette::Disabled, role, QColor(2, 2, index));
    }
    // Replaces the disabled Text colour the loop set, (2, 2, 8), so grey text (0x11) matches only
    // when it is taken from the disabled Text role.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(2, 2, 17));
    QCOMPARE(ColorToQColor(color, palette), expected);
}

void TestPickers::drawnItemShowsSwatchAndBand()
{
    TColorComboBox picker;
    const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    QAbstractItemDelegate *delegate = picker.view()->itemDelegate();

    // Paints row 9 through the view's own delegate, once selected and once not, onto a black
    // image, so any pixel the delegate leaves unpainted fails the white or band checks.
    for (const bool selected : {true, false}) {
        QImage image(175, 16, QImage::Format_RGB32);
        image.fill(Qt::black);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette = picker.palette();
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        {
            QPainter painter(&image);
            delegate->paint(&painter, option, picker.model()->index(9, 0)); // Red
        }
        for (int x = 0; x < 20; ++x) {
            for (int y = 0; y < 16; ++y) {
                // The swatch spans columns 2 to 19 and rows 2 to 13 inside a white left part 20
                // columns wide: (1, 8) and (10, 1) must be white, (10, 8) red.
                const bool inSwatch = x >= 2 && y >= 2 && y < 14;
                QCOMPARE(image.pixelColor(x, y), inSwatch ? QColor(Qt::red) : QColor(Qt::white));
            }
        }
        // The band starts with a space, and reaches the item's right edge however short the name.
        const QColor band = selected ? highlight : window;
        QCOMPARE(image.pixelColor(20, 8), band);
        QCOMPARE(image.pixelColor(174, 0), band);
        QCOMPARE(image.pixelColor(174, 15), band);
    }
    // One row is 16 pixels high, the height of the images drawn here.
    QCOMPARE(picker.view()->sizeHintForRow(0), 16);

    // Disabled, the name band greys out but the swatch keeps its colour.
    picker.setEnabled(false);
    QImage image(175, 16, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        // DrawItem is called directly with selected false, after the picker has been disabled.
        picker.DrawItem(painter, 9, image.rect(), false);
    }
    QCOMPARE(image.pixelColor(10, 8), QColor(Qt::red));
    QCOMPARE(image.pixelColor(174, 8), QGuiApplication::palette().color(QPalette::Disabled, QPalette::Base));
}

void TestPickers::systemSwatchFollowsDesktopPalette()
{
    // Changes only the Button colour of the application palette, for the length of one draw.
    const QPalette saved = QApplication::palette();
    QPalette desktop = saved;
    desktop.setColor(QPalette::Button, QColor(10, 200, 30));
    QApplication::setPalette(desktop);

    TColorComboBox picker;
    // The owner's background must not leak into the swatches of the desktop colours.
    picker.SetBackgroundColor(TColor(0x00FF0000));
    QImage image(175, 16, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        picker.DrawItem(painter, 31, image.rect(), false); // BtnFace
    }
    // Put back before the comparison, because a failing QCOMPARE returns from the function and
    // would otherwise leave the changed palette for the tests that follow.
    QApplication::setPalette(saved);
    QCOMPARE(image.pixelColor(10, 8), QColor(10, 200, 30));
}

// Every expected list holds Default exactly once and is sorted without regard to case. As the rows
// show, a bracketed foundry suffix is dropped and the names merge; spellings that differ only in
// case keep the one listed first (Tahoma); a family called default merges into Default; names
// starting with @ sort before letters.
void TestPickers::sortFontNames_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty desktop") << QStringList() << QStringList {"Default"};
    QTest::newRow("case ignored in order") << QStringList {"zapf", "Arial", "bitstream", "Courier"}
                                           << QStringList {"Arial", "bitstream", "Courier", "Default", "zapf"};
    QTest::newRow("foundries listed once") << QStringList {"Noto Sans [GOOG]", "Noto Sans [Monotype]", "Arial",
        "Noto Sans"} << QStringList {"Arial", "Default", "Noto Sans"};
    QTest::newRow("case-only duplicates")
        << QStringList {"Tahoma", "TAHOMA", "tahoma"} << QStringList {"Default", "Tahoma"};
    QTest::newRow("a family called default") << QStringList {"default"} << QStringList {"Default"};
    QTest::newRow("vertical variants first") << QStringList {"Batang", "@Batang", "Arial", "@Gulim"}
                                             << QStringList {"@Batang", "@Gulim", "Arial", "Batang", "Default"};
    QTest::newRow("prefix before longer name")
        << QStringList {"Arial Black", "Arial"} << QStringList {"Arial", "Arial Black", "Default"};
}

void TestPickers::sortFontNames()
{
    QFETCH(QStringList, families);
    QFETCH(QStringList, expected);
    // Run under the C locale and under US English, and both must give the same list.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)})
        QCOMPARE(TFontComboBox::SortFontNames(families, locale), expected);
}

void TestPickers::screenFontNamesFillThePicker()
{
    // Reads the real font database, so it needs DejaVu Sans installed on the machine running it.
    const QStringList names = TFontComboBox::ScreenFontNames();
    QVERIFY(names.contains(QStringLiteral("Default")));
    QVERIFY(names.contains(QStringLiteral("DejaVu Sans")));
    for (const QString &name : names)
        QVERIFY2(!name.contains(QLatin1Char('[')), qPrintable(name));

    // A fresh picker is not editable, starts on its first item and lists exactly ScreenFontNames,
    // in the same order.
    TFontComboBox picker;
    QCOMPARE(picker.isEditable(), false);
    QCOMPARE(picker.currentIndex(), 0);
    QStringList items;
    for (int i = 0; i < picker.count(); ++i)
        items.append(picker.itemText(i));
    QCOMPARE(items, names);
}

// The lookup matches whole names and ignores only case: a prefix, a trailing space or an empty
// name finds nothing, and ARIAL BLACK finds Arial Black rather than Arial.
void TestPickers::indexOfFont_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("exact") << "Arial" << 1;
    QTest::newRow("case ignored") << "arial" << 1;
    QTest::newRow("longer name") << "ARIAL BLACK" << 2;
    QTest::newRow("part of a name") << "Aria" << -1;
    QTest::newRow("name with extra") << "Arial " << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestPickers::indexOfFont()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    TFontComboBox picker;
    // Removes the desktop families, so the indexes below refer only to this fixed list of four
    // items.
    picker.clear();
    picker.addItems({"@Batang", "Arial", "Arial Black", "Default"});
    QCOMPARE(picker.IndexOfFont(name), index);
}

QTEST_MAIN(TestPickers)
#include "test_pickers.moc"
