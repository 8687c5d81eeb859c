// The Export for Print and Web dialog's print choices: colour, foil, its name, rich black and bleed reach the options
// only where the format takes them, and a size too small for the laurel's thin lines shows a warning.
#include "dialogs/PrintExportDialog.h"
#include "model/CorvantaLib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>

namespace {

Composition laurel()
{
    Composition composition;
    composition.wreathStyle = 2;
    CompositionLine line;
    line.text = QStringLiteral("Best Picture");
    line.fontName = QStringLiteral("DejaVu Sans");
    line.fontSize = 28;
    line.bandHeight = 140;
    composition.lines = {line, line, line};
    return composition;
}

int formatIndex(const TPrintExportDialog &dialog, const QString &name)
{
    return dialog.FormatComboBox->findText(name, Qt::MatchStartsWith);
}

} // namespace

class PrintProductionDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void choicesFollowTheFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("colorMode"); // the chooser's index: 0 RGB, 1 CMYK
        QTest::addColumn<bool>("colorEnabled");
        QTest::addColumn<bool>("foilEnabled");
        QTest::addColumn<bool>("bleedEnabled");
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("foil");
        QTest::addColumn<double>("bleed");
        QTest::newRow("CMYK PDF") << "PDF" << 1 << true << true << true << int(TPrintColor::Cmyk) << int(TFoil::Wreath)
                                  << 3.0;
        QTest::newRow("RGB PDF") << "PDF" << 0 << true << false << false << int(TPrintColor::Rgb) << int(TFoil::None)
                                 << 0.0;
        QTest::newRow("PNG") << "PNG" << 1 << false << false << true << int(TPrintColor::Rgb) << int(TFoil::None)
                             << 3.0;
        QTest::newRow("SVG") << "SVG" << 1 << false << false << false << int(TPrintColor::Rgb) << int(TFoil::None)
                             << 0.0;
    }

    void choicesFollowTheFormat()
    {
        QFETCH(QString, format);
        QFETCH(int, colorMode);
        QFETCH(bool, colorEnabled);
        QFETCH(bool, foilEnabled);
        QFETCH(bool, bleedEnabled);
        QFETCH(int, color);
        QFETCH(int, foil);
        QFETCH(double, bleed);
        TPrintExportDialog dialog(laurel());
        dialog.FormatComboBox->setCurrentIndex(formatIndex(dialog, format));
        dialog.ColorModeComboBox->setCurrentIndex(colorMode);
        dialog.FoilComboBox->setCurrentIndex(1);
        dialog.BleedSpinBox->setValue(3);
        dialog.TrapSpinBox->setValue(0.5);
        QCOMPARE(dialog.ColorModeComboBox->isEnabled(), colorEnabled);
        QCOMPARE(dialog.TrapSpinBox->isEnabled(), foilEnabled);
        QCOMPARE(dialog.FoilComboBox->isEnabled(), foilEnabled);
        QCOMPARE(dialog.BleedSpinBox->isEnabled(), bleedEnabled);
        const TPrintExportOptions options = dialog.options();
        QCOMPARE(int(options.color), color);
        QCOMPARE(int(options.foil), foil);
        QCOMPARE(options.bleedMillimetres, bleed);
        QCOMPARE(options.trapPoints, foilEnabled ? 0.5 : TPrintExportOptions().trapPoints);
        QVERIFY(PrintExportError(options).message().isEmpty());
        // The foil's name with the foil, rich black in CMYK only, the safe margin for every format.
        QCOMPARE(dialog.FoilNameEdit->isEnabled(), foilEnabled);
        QCOMPARE(dialog.RichBlackCheckBox->isEnabled(), color == int(TPrintColor::Cmyk));
        dialog.FoilNameEdit->setText(QStringLiteral(" Gold Foil 871 "));
        dialog.RichBlackCheckBox->setChecked(true);
        dialog.SafeMarginSpinBox->setValue(5);
        const TPrintExportOptions press = dialog.options();
        QCOMPARE(press.foilName, foilEnabled ? QStringLiteral("Gold Foil 871") : TPrintExportOptions().foilName);
        QCOMPARE(press.richBlack, color == int(TPrintColor::Cmyk));
        QCOMPARE(press.safeMarginMillimetres, 5.0);
    }

    // A foil name the plate cannot take (a process ink's) is refused by Save with the reason (in the
    // program's error box), before any file chooser.
    void badFoilNameRefused()
    {
        TPrintExportDialog dialog(laurel());
        dialog.FormatComboBox->setCurrentIndex(formatIndex(dialog, "PDF"));
        dialog.ColorModeComboBox->setCurrentIndex(1);
        dialog.FoilComboBox->setCurrentIndex(1);
        dialog.FoilNameEdit->setText(QStringLiteral("Cyan"));
        QCOMPARE(dialog.options().foilName, TPrintExportOptions().foilName);
        QString said;
        const MessageHandler previous
            = SetMessageHandler({[&said](const QString &message) { said = message; }, {}, {}});
        const auto restore = qScopeGuard([&] { SetMessageHandler(previous); });
        dialog.SaveButton->click();
        QVERIFY2(said.contains(QStringLiteral("bad foil name Cyan")), qPrintable(said));
        QVERIFY(dialog.SavedFile.isEmpty());
    }

    // At 300 mm the laurel's lines and gaps hold in ink; at 40 mm they do not, and on foil not even at 300 mm.
    // A foil that holds 0.2 mm at 150 mm's text alone may not hold what a finisher asks.
    void thinLinesWarn()
    {
        TPrintExportDialog dialog(laurel());
        const auto settled = [&dialog] { QTRY_VERIFY_WITH_TIMEOUT(!dialog.warningsPending(), 60000); };
        dialog.FormatComboBox->setCurrentIndex(formatIndex(dialog, "PDF"));
        dialog.UnitComboBox->setCurrentIndex(1); // millimetres
        dialog.WidthSpinBox->setValue(300);
        settled();
        QVERIFY2(dialog.ThinLineLabel->isHidden(), qPrintable(dialog.ThinLineLabel->text()));
        dialog.WidthSpinBox->setValue(40);
        settled();
        QVERIFY(!dialog.ThinLineLabel->isHidden());
        QVERIFY2(dialog.ThinLineLabel->text().contains("0.1"), qPrintable(dialog.ThinLineLabel->text()));
        dialog.WidthSpinBox->setValue(300);
        settled();
        QVERIFY(dialog.ThinLineLabel->isHidden());
        dialog.ColorModeComboBox->setCurrentIndex(1);
        dialog.FoilComboBox->setCurrentIndex(1);
        settled();
        QVERIFY(!dialog.ThinLineLabel->isHidden());
        QVERIFY2(dialog.ThinLineLabel->text().contains("foil"), qPrintable(dialog.ThinLineLabel->text()));
        // The text alone on the foil at 150 mm: its strokes hold 0.2 mm, not the 0.5 mm a finisher may ask.
        dialog.FoilComboBox->setCurrentIndex(2);
        dialog.WidthSpinBox->setValue(150);
        settled();
        QVERIFY2(!dialog.ThinLineLabel->text().contains("foil holds"), qPrintable(dialog.ThinLineLabel->text()));
        dialog.MinFoilLineSpinBox->setValue(0.5);
        QCOMPARE(dialog.options().minFoilLineMillimetres, 0.5);
        settled();
        QVERIFY2(dialog.ThinLineLabel->text().contains("line"), qPrintable(dialog.ThinLineLabel->text()));
        QVERIFY2(dialog.ThinLineLabel->text().contains("0.50 mm foil holds"), qPrintable(dialog.ThinLineLabel->text()));
    }
};

QTEST_MAIN(PrintProductionDialogTest)
#include "test_print_production_dialog.moc"
