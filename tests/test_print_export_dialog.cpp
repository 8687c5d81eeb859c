// The Export for Print and Web dialog: its choices, the proportion lock in each unit, bad input, the save through the
// file chooser and the settings section that remembers the choices.
#include "FileAnswers.h"
#include "MainWindowFixture.h"

#include "controls/FileDialogs.h"
#include "dialogs/PrintExportDialog.h"
#include "export/ColorProfiles.h"
#include "model/CorvantaLib.h"
#include "model/IniFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>

// Qt Test class for the Export for Print and Web dialog; init and cleanup clear the queued
// file-chooser answers and open or close the fixture's window around every slot, so no answer or
// window carries over from one test to the next.
class PrintExportDialogTest : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture f;

    // Opens the dialog through the window's command and runs act on it.
    void onDialog(const std::function<void(TPrintExportDialog *)> &act)
    {
        // Set only once the queued handler has run inside the dialog's modal loop; the QVERIFY
        // after the command fails the test when the dialog never opened.
        bool ran = false;
        // Registers the handler for the next modal TPrintExportDialog before the command runs,
        // because the command blocks in that dialog's modal loop and only the handler can act on
        // it from inside.
        AnswerNextModal<TPrintExportDialog>(
            [&](TPrintExportDialog *dialog) {
                // A failing QCOMPARE or QVERIFY inside act returns from act alone; the failure is
                // still recorded, and the steps below still close the dialog so the command can
                // return.
                act(dialog);
                ran = true;
                // A save that succeeded has already hidden the dialog; any other outcome leaves it
                // open, and rejecting it ends the modal loop so PrintExportActionExecute returns.
                if (dialog->isVisible())
                    dialog->reject();
            },
            0);
        // Blocks until the dialog closes; the handler registered above runs while it is open.
        f.form->PrintExportActionExecute();
        QVERIFY(ran);
    }

private Q_SLOTS:
    // Answers are cleared before the window opens, so a path queued by an earlier test can never
    // answer this test's file chooser.
    void init()
    {
        FileAnswers::ClearAnswers();
        f.open();
    }
    // Closes the window first, then drops any answer the test queued but never used.
    void cleanup()
    {
        f.close();
        FileAnswers::ClearAnswers();
    }

    // The command's text, its Ctrl+Shift+E shortcut, and its place in the Tools1 menu directly
    // after the plain Export command.
    void commandSitsBelowExport()
    {
        QAction *action = f.action("PrintExportAction");
        QCOMPARE(action->text(), QStringLiteral("Export for Print and Web..."));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
        auto *tools = f.child<QMenu>(QStringLiteral("Tools1"));
        const QList<QAction *> items = tools->actions();
        // Position in the menu's action list: the new command must be the very next entry after
        // ExportAction.
        QCOMPARE(items.indexOf(action), items.indexOf(f.action("ExportAction")) + 1);
    }

    // Unit index 0, 1 and 2 are pixels, millimetres and inches. Each height is the width in the
    // 800:443 proportion, rounded as the box shows it: 1600 × 443 / 800 = 886; 150 × 0.55375 =
    // 83.06, shown 83.1; 5 × 0.55375 = 2.769, shown 2.77.
    void lockKeepsTheProportionInEachUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("pixels") << 0 << 1600.0 << 886.0;
        QTest::newRow("millimetres") << 1 << 150.0 << 83.1;
        QTest::newRow("inches") << 2 << 5.0 << 2.77;
    }

    // The lock derives the height from a typed width; writing that derived height back must leave
    // the typed width as it was, so the proportion lock never drifts the user's value.
    void lockKeepsTheProportionInEachUnit()
    {
        QFETCH(int, unit);
        QFETCH(double, width);
        QFETCH(double, height);
        onDialog([&](TPrintExportDialog *dialog) {
            dialog->LockCheckBox->setChecked(true);
            // The unit is set before the width so the width is read in that unit.
            dialog->UnitComboBox->setCurrentIndex(unit);
            dialog->WidthSpinBox->setValue(width);
            QCOMPARE(dialog->HeightSpinBox->value(), height);
            dialog->HeightSpinBox->setValue(height);
            QCOMPARE(dialog->WidthSpinBox->value(), width);
        });
    }

    // With the lock off, width and height are set independently; at 300 dpi 1500 × 300 pixels
    // become 5 × 1 inches once the unit switches to inches, while the pixel label keeps the pixel
    // count.
    void unitsConvertTheSize()
    {
        onDialog([&](TPrintExportDialog *dialog) {
            dialog->LockCheckBox->setChecked(false);
            dialog->UnitComboBox->setCurrentIndex(0);
            dialog->DpiSpinBox->setValue(300);
            dialog->WidthSpinBox->setValue(1500);
            dialog->HeightSpinBox->setValue(300);
            dialog->UnitComboBox->setCurrentIndex(2);
            QCOMPARE(dialog->WidthSpinBox->value(), 5.0);
            QCOMPARE(dialog->HeightSpinBox->value(), 1.0);
            QCOMPARE(dialog->PixelSizeLabel->text(), QStringLiteral("1500 × 300 pixels"));
        });
    }

    // Each row breaks one rule: a zero width, a width above the size limit, or a dpi just below or
    // just above the accepted range; the last row also selects format index 2.
    void badInputIsExplainedAndNothingWritten_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("background");
        QTest::newRow("width 0") << 0.0 << 300 << 0 << 0;
        QTest::newRow("above the limit") << 10000.0 << 300 << 0 << 0;
        QTest::newRow("dpi too low") << 800.0 << 71 << 0 << 0;
        QTest::newRow("dpi too high") << 800.0 << 1201 << 2 << 0;
    }

    // Height is fixed at 443 with the lock off, so the bad width or dpi is the only fault the
    // dialog can report.
    void badInputIsExplainedAndNothingWritten()
    {
        QFETCH(double, width);
        QFETCH(int, dpi);
        QFETCH(int, format);
        QFETCH(int, background);
        onDialog([&](TPrintExportDialog *dialog) {
            dialog->FormatComboBox->setCurrentIndex(format);
            dialog->BackgroundComboBox->setCurrentIndex(background);
            dialog->LockCheckBox->setChecked(false);
            dialog->UnitComboBox->setCurrentIndex(0);
            dialog->WidthSpinBox->setValue(width);
            dialog->HeightSpinBox->setValue(443);
            dialog->DpiSpinBox->setValue(dpi);
            QString message;
            bool answered = false;
            // Armed before the click, so the message box the click raises is answered with Ok and
            // its text captured; QTRY_VERIFY keeps processing events until the box has been
            // answered.
            MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &answered);
            dialog->SaveButton->click();
            QTRY_VERIFY(answered);
            QVERIFY(!message.isEmpty());
            QVERIFY(dialog->isVisible());
            // No file-chooser request at all: validation refuses the input before the chooser is
            // asked for a path.
            QVERIFY(FileAnswers::Requests().isEmpty());
        });
        // Checked after the dialog has closed: the test folder holds no PNG or PDF, so the refused
        // save wrote nothing.
        QVERIFY(QDir(f.dir->path()).entryList({QStringLiteral("*.png"), QStringLiteral("*.pdf")}).isEmpty());
    }

    // Format index 3 is JPEG and 0 is PNG; choosing JPEG moves a transparent background (index 0)
    // to index 1 and enables the quality box, and going back to PNG disables it again.
    void jpegHasNoTransparency()
    {
        onDialog([&](TPrintExportDialog *dialog) {
            dialog->BackgroundComboBox->setCurrentIndex(0);
            dialog->FormatComboBox->setCurrentIndex(3);
            QCOMPARE(dialog->BackgroundComboBox->currentIndex(), 1);
            QVERIFY(dialog->QualitySpinBox->isEnabled());
            dialog->FormatComboBox->setCurrentIndex(0);
            QVERIFY(!dialog->QualitySpinBox->isEnabled());
        });
    }

    // Format 0 (PNG), transparent background, lock on, millimetres at 150 dpi and 100 mm wide, so
    // the lock gives a height of 100 × 0.55375 = 55.375, shown 55.4; the wreath colour index 5 is
    // a choice the next opening must show again.
    void saveWritesTheFileAndRemembersTheChoices()
    {
        // Another section of the settings file keeps its place and content.
        EnvIniFile->WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("kept"));
        // The path the file chooser will return; SetNextAnswer queues it just before the click.
        const QString file = f.dir->filePath(QStringLiteral("gold.png"));
        onDialog([&](TPrintExportDialog *dialog) {
            dialog->FormatComboBox->setCurrentIndex(0);
            dialog->BackgroundComboBox->setCurrentIndex(0);
            dialog->LockCheckBox->setChecked(true);
            dialog->UnitComboBox->setCurrentIndex(1);
            dialog->DpiSpinBox->setValue(150);
            dialog->WidthSpinBox->setValue(100);
            dialog->WreathColorComboBox->setCurrentIndex(5);
            FileAnswers::SetNextAnswer(file);
            dialog->SaveButton->click();
            // Accepted means the file chooser answered and the file was written.
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            // The last request shows what the chooser was offered: PNG as default extension and a
            // filter in description|pattern form.
            const TFileDialogRequest request = FileAnswers::Requests().constLast();
            QCOMPARE(request.defaultExt, QStringLiteral("png"));
            QCOMPARE(request.filter, QStringLiteral("PNG Image|*.png"));
        });
        QVERIFY(QFile::exists(file));
        // The folder of the saved file becomes the window's last export folder, with a trailing
        // slash.
        QCOMPARE(f.form->LastExportDir(), f.dir->path() + QLatin1Char('/'));

        // loadSettings is static and reads the settings section, so it checks what the save wrote,
        // not what the closed dialog still holds.
        const TPrintExportOptions saved = TPrintExportDialog::loadSettings();
        QCOMPARE(saved.format, FileFormat::Png);
        QCOMPARE(saved.size.unit, TSizeUnit::Millimetres);
        QCOMPARE(saved.size.width, 100.0);
        QCOMPARE(saved.size.height, 55.4);
        QCOMPARE(saved.size.dpi, 150);
        QCOMPARE(saved.background, TPrintBackground::Transparent);
        QVERIFY(saved.wreathColor.isValid());
        const QByteArray text = EnvIniFile->GetText();
        // The section written first stays first and keeps its key, so saving only adds its own
        // section and leaves the rest of the file in place.
        QVERIFY(text.indexOf("[Other]") < text.indexOf("[PrintExport]"));
        QVERIFY(text.contains("Key=kept"));
        // Print choices left as they were write nothing.
        for (const char *key : {"ColorMode", "Foil", "Bleed", "Trap", "RichBlack", "SafeMargin", "CmykProfile"})
            QVERIFY2(!text.contains(QByteArray(key) + '='), key);

        // The next opening shows the remembered choices.
        onDialog([&](TPrintExportDialog *dialog) {
            // Index 1 is millimetres, the unit chosen before the save.
            QCOMPARE(dialog->UnitComboBox->currentIndex(), 1);
            QCOMPARE(dialog->WidthSpinBox->value(), 100.0);
            QCOMPARE(dialog->WreathColorComboBox->currentIndex(), 5);
            QVERIFY(dialog->LockCheckBox->isChecked());
        });
    }

    // The print choices and the press profile are remembered, the profile chosen through Other…: a file that is no
    // CMYK output profile is refused with the reason and the choice before stays.
    void printChoicesAndProfileAreRemembered()
    {
        // press.icc is a copy of the built-in CMYK profile, so it passes as a CMYK output profile;
        // screen.icc below is an sRGB profile that must be refused.
        const QString press = f.dir->filePath(QStringLiteral("press.icc"));
        QFile built(DefaultCmykProfilePath());
        QVERIFY(built.open(QIODevice::ReadOnly));
        QFile copy(press);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(built.readAll()) > 0);
        copy.close();
        const QString rgb = f.dir->filePath(QStringLiteral("screen.icc"));
        QFile screen(rgb);
        QVERIFY(screen.open(QIODevice::WriteOnly) && screen.write(SrgbIccProfile()) > 0);
        screen.close();
        const QString file = f.dir->filePath(QStringLiteral("press.pdf"));
        QString said;
        // The current handler is taken out and copied, so only showError is replaced by one that
        // records the message; the scope guard puts the old handler back even when a QVERIFY
        // returns early.
        const MessageHandler previous = SetMessageHandler({});
        MessageHandler catching = previous;
        catching.showError = [&said](const QString &message) { said = message; };
        SetMessageHandler(catching);
        const auto restore = qScopeGuard([&] { SetMessageHandler(previous); });
        onDialog([&](TPrintExportDialog *dialog) {
            // Finds the PDF entry by the start of its text instead of by index.
            dialog->FormatComboBox->setCurrentIndex(dialog->FormatComboBox->findText("PDF", Qt::MatchStartsWith));
            dialog->UnitComboBox->setCurrentIndex(0);
            dialog->WidthSpinBox->setValue(200);
            // Colour mode index 1 is CMYK and foil index 2 is text foil, as the saved values below
            // show.
            dialog->ColorModeComboBox->setCurrentIndex(1);
            dialog->FoilComboBox->setCurrentIndex(2);
            dialog->BleedSpinBox->setValue(3);
            dialog->TrapSpinBox->setValue(0.5);
            dialog->FoilNameEdit->setText(QStringLiteral("Silver"));
            dialog->RichBlackCheckBox->setChecked(true);
            dialog->SafeMarginSpinBox->setValue(4);
            // The last entry of the profile box is the Other… choice that opens the file chooser.
            QComboBox *profiles = dialog->CmykProfileComboBox;
            FileAnswers::SetNextAnswer(rgb);
            profiles->setCurrentIndex(profiles->count() - 1);
            // setCurrentIndex alone does not emit activated, which Qt emits only on user choice,
            // so the signal is emitted by hand to run the dialog's handler for Other….
            emit profiles->activated(profiles->count() - 1);
            QVERIFY2(said.contains("not a CMYK output profile") && said.contains(rgb), qPrintable(said));
            // The refused file leaves the box on index 0, the built-in profile, which the options
            // report as an empty path.
            QCOMPARE(profiles->currentIndex(), 0);
            QVERIFY(dialog->options().cmykProfile.isEmpty());
            FileAnswers::SetNextAnswer(press);
            profiles->setCurrentIndex(profiles->count() - 1);
            emit profiles->activated(profiles->count() - 1);
            // An accepted profile is shown by its file name and kept with its full path.
            QCOMPARE(profiles->currentText(), QStringLiteral("press.icc"));
            QCOMPARE(dialog->options().cmykProfile, press);
            FileAnswers::SetNextAnswer(file);
            dialog->SaveButton->click();
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        });
        QVERIFY(QFile::exists(file));
        // Every print choice must come back from the settings exactly as set in the dialog.
        const TPrintExportOptions saved = TPrintExportDialog::loadSettings();
        QCOMPARE(saved.color, TPrintColor::Cmyk);
        QCOMPARE(saved.foil, TFoil::Text);
        QCOMPARE(saved.bleedMillimetres, 3.0);
        QCOMPARE(saved.trapPoints, 0.5);
        QCOMPARE(saved.foilName, QStringLiteral("Silver"));
        QVERIFY(saved.richBlack);
        QCOMPARE(saved.safeMarginMillimetres, 4.0);
        QCOMPARE(saved.cmykProfile, press);
        // Reopening the dialog loads the saved choices into the controls, including the profile's
        // file name in the profile box.
        onDialog([&](TPrintExportDialog *dialog) {
            const TPrintExportOptions shown = dialog->options();
            QCOMPARE(shown.color, TPrintColor::Cmyk);
            QCOMPARE(shown.foil, TFoil::Text);
            QCOMPARE(shown.bleedMillimetres, 3.0);
            QCOMPARE(shown.foilName, QStringLiteral("Silver"));
            QCOMPARE(shown.cmykProfile, press);
            QCOMPARE(dialog->CmykProfileComboBox->currentText(), QStringLiteral("press.icc"));
        });
        // A profile gone since gives way to the built-in one.
        QVERIFY(QFile::remove(press));
        // Once the remembered profile file is gone, loadSettings gives an empty path, which means
        // the built-in profile.
        QVERIFY(TPrintExportDialog::loadSettings().cmykProfile.isEmpty());
    }

    // The file never holds another format than its name says: a typed extension of a drawn format chooses the
    // format, any other name takes the chosen format's extension.
    void typedExtensionAndFormatAgree()
    {
        // Per case: the name typed into the chooser, the name that must be written, the bytes that
        // file must start with, and the format index the dialog must show afterwards.
        const struct
        {
            const char *typed;
            const char *written;
            QByteArray magic;
            int format;
        } cases[] = {{"laurel.jpg", "laurel.jpg", "\xFF\xD8\xFF", 3}, {"laurel.SVG", "laurel.SVG", "<?xml", 1},
            {"laurel.final", "laurel.final.png", "\x89PNG", 0}};
        // Each case opens the dialog anew with PNG chosen; a typed .jpg or .SVG switches the
        // format, with the extension matched whatever its case, while laurel.final gets .png
        // appended and stays PNG.
        for (const auto &typed : cases) {
            const QString file = f.dir->filePath(QLatin1String(typed.typed));
            onDialog([&](TPrintExportDialog *dialog) {
                dialog->FormatComboBox->setCurrentIndex(0);
                dialog->BackgroundComboBox->setCurrentIndex(0);
                FileAnswers::SetNextAnswer(file);
                dialog->SaveButton->click();
                QCOMPARE(dialog->result(), int(QDialog::Accepted));
                QCOMPARE(dialog->FormatComboBox->currentIndex(), typed.format);
            });
            QFile written(f.dir->filePath(QLatin1String(typed.written)));
            QVERIFY2(written.open(QIODevice::ReadOnly), typed.written);
            // Comparing the file's leading bytes proves the content is the format the name claims,
            // not only the name.
            QVERIFY2(written.read(typed.magic.size()) == typed.magic, typed.written);
        }
        // The last case saved PNG, so the remembered format is the one of the latest save.
        QCOMPARE(TPrintExportDialog::loadSettings().format, FileFormat::Png);
    }

    // An empty answer is a cancelled file chooser: the dialog stays open and the PrintExport
    // section is never created, so settings are written only by a save that went through.
    void cancelledChooserWritesNothing()
    {
        onDialog([&](TPrintExportDialog *dialog) {
            FileAnswers::SetNextAnswer(QString());
            dialog->SaveButton->click();
            QVERIFY(dialog->isVisible());
        });
        QVERIFY(!EnvIniFile->SectionExists(QStringLiteral("PrintExport")));
    }
};

QTEST_MAIN(PrintExportDialogTest)
#include "test_print_export_dialog.moc"
