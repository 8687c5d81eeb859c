// Selecting and formatting lines in the main window: current line, individual and master font and colour, the mouse
// wheel, the wreath style and the modified marker.
#include "FontMatch.h"
#include "MainWindowFixture.h"

#include "model/ColorTable.h"

#include <QToolButton>
#include <QUndoStack>

// Tests how the main window selects and formats its lines: which line is current, its font, size,
// style, underline, spacing and capitals, the master font and colour pickers, the mouse wheel over
// a label, the wreath picture and the modified marker. Each test drives a control through the
// fixture's helpers, such as pick, typeInto, click and wheel. It then checks both the document
// line and the label that draws it, since the two must agree. A DocumentName of "*" marks an
// unsaved edit and an empty one a clean document.
class MainFormattingTest : public QObject
{
    Q_OBJECT

private:
    // The one window every test uses; QtTest runs init before and cleanup after each test function
    // and each data row, so every row starts from a freshly opened window and no state leaks
    // between rows.
    MainWindowFixture f;

    // The current line's label shows the document's line.
    void verifyCurrentLineMatchesLabel()
    {
        // QVERIFY here returns only from this helper; QtTest still records the failure against the
        // calling test.
        TDataObject *record = f.form->CurrentLine();
        QVERIFY(record);
        // All four attributes are compared because a picker may update the document but not the
        // label, or the reverse.
        const CompositionLine &line = f.currentDocLine();
        QCOMPARE(line.fontName, record->TextLabel->FontName());
        QCOMPARE(line.fontSize, record->TextLabel->FontSize());
        QCOMPARE(line.color, record->TextLabel->FontColor());
        QCOMPARE(line.style, record->TextLabel->FontStyle());
    }

private Q_SLOTS:
    void init() { f.open(); }
    void cleanup() { f.close(); }

    void selectingLines_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("active");
        for (bool active : {true, false}) {
            // Each way of selecting is tried with the window active and inactive, so selection
            // must not depend on the window having focus.
            const char *suffix = active ? " (active window)" : " (inactive window)";
            QTest::newRow(qPrintable(QStringLiteral("radio button") + suffix)) << "radio" << active;
            QTest::newRow(qPrintable(QStringLiteral("edit focus") + suffix)) << "edit" << active;
            QTest::newRow(qPrintable(QStringLiteral("label click") + suffix)) << "label" << active;
        }
    }

    void selectingLines()
    {
        QFETCH(QString, how);
        QFETCH(bool, active);
        // init opened the window the usual way; the inactive rows reopen it with open(false).
        if (!active) {
            f.close();
            f.open(false);
        }
        f.setLineCount(4);
        f.changeDocument([](EditorDocument &document) {
            document.lines[2].fontSize = 33;
            document.lines[2].style = TFontStyles(fsItalic) | fsUnderline;
        });
        // Captured so that selecting alone can be shown not to count as an edit.
        const QString before = f.form->windowTitle();

        if (how == QLatin1String("radio"))
            f.radio(3)->click();
        else if (how == QLatin1String("edit"))
            f.form->FocusLineEdit(3);
        else
            QTest::mouseClick(f.label(3), Qt::LeftButton, {}, QPoint(400, 20));

        QCOMPARE(f.form->CurrentLine(), f.line(3));
        QVERIFY(f.radio(3)->isChecked());
        QCOMPARE(f.form->focusWidget(), f.edit(3));
        QCOMPARE(f.sizeBox()->Value(), 33);
        QCOMPARE(f.styleBox()->currentText(), QStringLiteral("Italic"));
        QVERIFY(f.underlineBox()->isChecked());
        QCOMPARE(f.form->windowTitle(), before);
        verifyCurrentLineMatchesLabel();
    }

    void typingAndTabbingThroughTheLines()
    {
        QTest::keyClicks(f.form->focusWidget(), QStringLiteral("FESTIVAL"));
        for (int k = 2; k <= 3; ++k) {
            // Other controls may sit between the edits, so Tab is pressed until line k's edit has
            // focus; the QVERIFY2 stops the loop if Tab ever leaves focus where it was.
            while (f.form->focusWidget() != f.edit(k)) {
                QWidget *before = f.form->focusWidget();
                QTest::keyClick(before, Qt::Key_Tab);
                QVERIFY2(f.form->focusWidget() != before, "Tab moved nowhere");
            }
            QTest::keyClicks(f.edit(k), QStringLiteral("Line %1").arg(k));
        }
        QCOMPARE(f.label(1)->Caption(), QStringLiteral("FESTIVAL"));
        QCOMPARE(f.label(2)->Caption(), QStringLiteral("Line 2"));
        QCOMPARE(f.label(3)->Caption(), QStringLiteral("Line 3"));
        QCOMPARE(f.form->CurrentLine(), f.line(3));
        QVERIFY(f.radio(3)->isChecked());
    }

    void clickingLabelOfFocusedLineChangesNothing()
    {
        f.form->FocusLineEdit(2);
        QCOMPARE(f.form->CurrentLine(), f.line(2));
        // Clicking the label of the line that is already current keeps it current and does not
        // mark the document.
        QTest::mouseClick(f.label(2), Qt::LeftButton, {}, QPoint(400, 20));
        QCOMPARE(f.form->CurrentLine(), f.line(2));
        QCOMPARE(f.form->DocumentName(), QString());
    }

    void typingChangesOnlyItsOwnLabel()
    {
        f.setLineCount(4);
        f.form->FocusLineEdit(4);
        QTest::keyClicks(f.edit(4), QStringLiteral("Winner"));
        QCOMPARE(f.label(4)->Caption(), QStringLiteral("Winner"));
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(f.label(k)->Caption(), QString());
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*"));
    }

    void boldItalicKeepUnderline_data()
    {
        QTest::addColumn<bool>("underline");
        QTest::addColumn<int>("styleIndex");
        QTest::addColumn<int>("expectedStyle");
        // Style box indices, as the row names show: 0 Regular, 1 Italic, 2 Bold, 3 Bold Italic;
        // styles compare as int flag sums.
        const int u = fsUnderline, b = fsBold, i = fsItalic;
        QTest::newRow("underlined, Bold") << true << 2 << (b | u);
        QTest::newRow("underlined, Bold Italic") << true << 3 << (b | i | u);
        QTest::newRow("underlined, Regular") << true << 0 << u;
        QTest::newRow("plain, Italic") << false << 1 << i;
        QTest::newRow("plain, Bold") << false << 2 << b;
    }

    void boldItalicKeepUnderline()
    {
        QFETCH(bool, underline);
        QFETCH(int, styleIndex);
        QFETCH(int, expectedStyle);
        // Underline is clicked on, then off again for the plain rows, so both rows pass through
        // the underline control.
        f.underlineBox()->click();
        if (!underline)
            f.underlineBox()->click();
        // Bold Italic is picked first so that the chosen index is always a change; for example
        // "underlined, Regular" goes from Bold Italic with Underline to fsUnderline alone.
        MainWindowFixture::pick(f.styleBox(), 3);
        MainWindowFixture::pick(f.styleBox(), styleIndex);
        const CompositionLine &line = f.docLine(1);
        QCOMPARE(int(line.style), expectedStyle);
        QCOMPARE(line.style.testFlag(fsUnderline), underline);
        QCOMPARE(f.underlineBox()->isChecked(), underline);
        verifyCurrentLineMatchesLabel();
    }

    void underlineTogglesOnlyUnderline()
    {
        MainWindowFixture::pick(f.styleBox(), 3);
        f.underlineBox()->click();
        QCOMPARE(int(f.docLine(1).style), fsBold | fsItalic | fsUnderline);
        f.underlineBox()->click();
        QCOMPARE(int(f.docLine(1).style), fsBold | fsItalic);
        QVERIFY(!f.docLine(1).style.testFlag(fsUnderline));
        QCOMPARE(f.label(2)->FontStyle(), TFontStyles()); // other lines untouched
    }

    // Letter spacing and the capitals belong to the line they were set on: its document line and its label take
    // them, another line shows its own, and the two capitals buttons exclude each other. They follow Underline in
    // the tab order.
    void spacingAndCapitalsFollowTheLine()
    {
        auto *spacing = f.child<TSpinEdit>(QStringLiteral("SingleLetterSpacingSpinEdit"));
        auto *allCaps = f.child<QToolButton>(QStringLiteral("SingleAllCapsButton"));
        auto *smallCaps = f.child<QToolButton>(QStringLiteral("SingleSmallCapsButton"));
        f.underlineBox()->setFocus();
        // The next control may take focus through an inner child, such as the spin edit's editor,
        // so its parent is also accepted.
        for (QWidget *next : {static_cast<QWidget *>(spacing), static_cast<QWidget *>(allCaps),
                 static_cast<QWidget *>(smallCaps), static_cast<QWidget *>(f.masterFontBox())}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus == next || (focus && focus->parentWidget() == next));
        }

        f.edit(1)->setText(QStringLiteral("Official Selection"));
        f.form->FocusLineEdit(1);
        MainWindowFixture::typeInto(spacing, QStringLiteral("150"));
        allCaps->click();
        QCOMPARE(f.form->Document().lines.at(0).letterSpacing, 150);
        // The capitals value is 1 for all capitals and 2 for small capitals; clicking the
        // small-caps button clears the all-caps one.
        QCOMPARE(f.form->Document().lines.at(0).capitals, 1);
        QCOMPARE(f.label(1)->Line().letterSpacing, 150);
        QCOMPARE(f.label(1)->Line().capitals, 1);
        smallCaps->click();
        QVERIFY(!allCaps->isChecked());
        QCOMPARE(f.form->Document().lines.at(0).capitals, 2);

        f.form->FocusLineEdit(2);
        QCOMPARE(spacing->Value(), 0);
        QVERIFY(!allCaps->isChecked() && !smallCaps->isChecked());
        QCOMPARE(f.form->Document().lines.at(1).capitals, 0);
        f.form->FocusLineEdit(1);
        QCOMPARE(spacing->Value(), 150);
        QVERIFY(smallCaps->isChecked());
        // Clicking the checked small-caps button again sets capitals back to 0.
        smallCaps->click();
        QCOMPARE(f.form->Document().lines.at(0).capitals, 0);
        // Out of range: the nearer limit.
        MainWindowFixture::typeInto(spacing, QStringLiteral("5000"));
        // 5000 is above the range, so it is clamped to 1000.
        QCOMPARE(f.form->Document().lines.at(0).letterSpacing, 1000);
    }

    void masterFontGoesToEveryLine()
    {
        // At least two fonts are needed so that the last index is not the first.
        QVERIFY(f.masterFont()->count() >= 2);
        const int other = f.masterFont()->count() - 1;
        MainWindowFixture::pick(f.masterFont(), other);
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(f.docLine(k).fontName, f.masterFont()->itemText(other));
            QCOMPARE(f.label(k)->FontName(), f.masterFont()->itemText(other));
        }
        // The single-line picker follows the master choice.
        QCOMPARE(f.singleFont()->currentIndex(), other);

        f.masterFontBox()->click(); // off: no line changes, the pickers swap
        QVERIFY(f.singleFont()->isEnabled());
        QVERIFY(!f.masterFont()->isEnabled());
        QCOMPARE(f.singleFont()->BackgroundColor(), clWindow);
        QCOMPARE(f.masterFont()->BackgroundColor(), clBtnFace);
        MainWindowFixture::pick(f.singleFont(), 0);
        QCOMPARE(f.docLine(1).fontName, f.singleFont()->itemText(0));
        QCOMPARE(f.docLine(2).fontName, f.masterFont()->itemText(other));
        verifyCurrentLineMatchesLabel();

        f.masterFontBox()->click(); // on again: the master font goes to every line
        QCOMPARE(f.docLine(1).fontName, f.masterFont()->itemText(other));
        QCOMPARE(f.masterFont()->BackgroundColor(), clWindow);
        QCOMPARE(f.singleFont()->BackgroundColor(), clBtnFace);
    }

    void masterColorGoesToEveryLine()
    {
        MainWindowFixture::pick(f.masterColor(), 9); // red
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(f.label(k)->FontColor(), ColorTable[9].Value);
        QCOMPARE(f.singleColor()->currentIndex(), 9);

        f.masterColorBox()->click(); // off
        QVERIFY(f.singleColor()->isEnabled());
        QVERIFY(!f.masterColor()->isEnabled());
        MainWindowFixture::pick(f.singleColor(), 12); // blue on line 1 only
        QCOMPARE(f.docLine(1).color, ColorTable[12].Value);
        QCOMPARE(f.docLine(2).color, ColorTable[9].Value);
        f.form->SelectLine(2);
        QCOMPARE(f.singleColor()->currentIndex(), 9);

        f.masterColorBox()->click(); // on: every line takes the master colour
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(f.docLine(k).color, ColorTable[9].Value);
    }

    void uncheckingMasterColorColoursCurrentLineOnly()
    {
        f.changeDocument([](EditorDocument &document) { document.lines[1].color = ColorTable[4].Value; });
        f.singleColor()->SetItemIndex(10);
        f.masterColorBox()->click();
        QCOMPARE(f.docLine(1).color, ColorTable[10].Value);
        QCOMPARE(f.label(1)->FontColor(), ColorTable[10].Value);
        QCOMPARE(f.docLine(2).color, ColorTable[4].Value);
        QCOMPARE(f.docLine(3).color, ColorTable[0].Value);
    }

    void wheel_data()
    {
        QTest::addColumn<int>("lineUnder");
        QTest::addColumn<int>("startSize");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("expectedSize");
        QTest::addColumn<int>("labelSize"); // what the label shows before the wheel, when it differs (-1: same)
        // Any positive delta raises the size by one, so three deltas of 1 give 53 rather than a
        // fraction of one step.
        QTest::newRow("up over current line") << 1 << 50 << QList<int> {120} << 51 << -1;
        QTest::newRow("small deltas, one step each") << 1 << 50 << QList<int> {1, 1, 1} << 53 << -1;
        QTest::newRow("down") << 1 << 50 << QList<int> {-120, -120} << 48 << -1;
        // Downward steps stop at 1, but a size already at 0 stays 0; an upward step from 0 gives
        // 1.
        QTest::newRow("floor at 1") << 1 << 2 << QList<int> {-120, -120, -120} << 1 << -1;
        QTest::newRow("zero stays") << 1 << 0 << QList<int> {-120} << 0 << -1;
        QTest::newRow("zero raised") << 1 << 0 << QList<int> {120} << 1 << -1;
        QTest::newRow("over another line") << 2 << 50 << QList<int> {120} << 51 << -1;
        // The label is set to 20 while the document says 50; the result 51 shows the step starts
        // from the document size, not the label's.
        QTest::newRow("label out of step with the document") << 2 << 50 << QList<int> {120} << 51 << 20;
    }

    void wheel()
    {
        QFETCH(int, lineUnder);
        QFETCH(int, startSize);
        QFETCH(QList<int>, deltas);
        QFETCH(int, expectedSize);
        QFETCH(int, labelSize);
        // lineUnder is 1-based, the document index 0-based.
        f.changeDocument([&](EditorDocument &document) { document.lines[lineUnder - 1].fontSize = startSize; });
        if (labelSize >= 0)
            f.label(lineUnder)->SetFontSize(labelSize);
        // The pointer is moved onto the label first so that the wheel goes to the line under it.
        MainWindowFixture::hover(f.label(lineUnder));
        for (int delta : deltas)
            QVERIFY(MainWindowFixture::wheel(f.label(lineUnder), delta));
        QCOMPARE(f.label(lineUnder)->FontSize(), expectedSize);
        QCOMPARE(f.docLine(lineUnder).fontSize, expectedSize);
        // The size box follows the current line only.
        QCOMPARE(f.sizeBox()->Value(), f.currentDocLine().fontSize);
        QCOMPARE(f.sizeBox()->Value(), lineUnder == 1 ? expectedSize : 50);
        // The document is marked only when the size really changed, so the "zero stays" row leaves
        // it clean.
        QCOMPARE(f.form->DocumentName(), expectedSize != startSize ? QStringLiteral("*") : QString());
    }

    void sidewaysWheelIsPassedOn()
    {
        // A horizontal wheel or tilt has no vertical movement: the line under the pointer keeps its size.
        MainWindowFixture::hover(f.label(1));
        // Fifteen events with only a horizontal delta of -120 each; none may change the size or
        // mark the document.
        for (int step = 0; step < 15; ++step) {
            const QPointF centre(f.label(1)->width() / 2.0, f.label(1)->height() / 2.0);
            QWheelEvent event(centre, f.label(1)->mapToGlobal(centre), QPoint(), QPoint(-120, 0), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f.label(1), &event);
        }
        QCOMPARE(f.label(1)->FontSize(), 50);
        QCOMPARE(f.form->DocumentName(), QString());
    }

    void wheelOutsideLabelsIsNotHandled()
    {
        MainWindowFixture::hover(f.label(1));
        MainWindowFixture::unhover(f.label(1));
        QVERIFY(!MainWindowFixture::wheel(f.form->centralWidget(), 120));
        QCOMPARE(f.label(1)->FontSize(), 50);
    }

    void sizeBoxAppliesAnyNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        // No clamping here: an empty box gives 0, and negative or huge numbers reach the document
        // and label unchanged.
        QTest::newRow("empty reads as 0") << "" << 0;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("huge") << "100000" << 100000;
        QTest::newRow("ordinary") << "72" << 72;
    }

    void sizeBoxAppliesAnyNumber()
    {
        QFETCH(QString, typed);
        QFETCH(int, expected);
        MainWindowFixture::typeInto(f.sizeBox(), typed);
        QCOMPARE(f.docLine(1).fontSize, expected);
        QCOMPARE(f.label(1)->FontSize(), expected);
        // Drawing must cope with it.
        f.label(1)->SetCaption(QStringLiteral("Festival"));
        // The render only shows that drawing with such a size completes; no pixel is checked.
        QImage image(f.label(1)->size(), QImage::Format_ARGB32);
        f.label(1)->render(&image);
    }

    void missingFontFallsBackWithMessage()
    {
        f.changeDocument(
            [](EditorDocument &document) { document.lines[1].fontName = QStringLiteral("No Such Font Family"); });
        // A step of the history made while the line still names the missing font.
        f.edit(1)->setText(QStringLiteral("before"));
        QString text;
        bool done = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &text, &done);
        f.form->SelectLine(2);
        QTRY_VERIFY(done);
        // The fallback is whatever fontconfig matches for the missing name, and the message, the
        // document line and the single font picker all name it.
        const QString match = fontconfigMatch(QStringLiteral("No Such Font Family"));
        QCOMPARE(text,
            QStringLiteral("The font named \"No Such Font Family\" could not be found.  Resorting to the \"%1\" font.")
                .arg(match));
        QCOMPARE(f.docLine(2).fontName, match);
        QCOMPARE(f.singleFont()->currentText(), match);
        // The stand-in is no edit, and the history holds no document that brings the missing name back.
        bool again = false;
        AnswerNextModal<QMessageBox>(
            [&again](QMessageBox *box) {
                again = true;
                box->button(QMessageBox::Ok)->click();
            },
            0);
        f.form->UndoStack()->undo();
        f.form->SelectLine(2);
        QCoreApplication::processEvents();
        QVERIFY(!again);
        QCOMPARE(f.docLine(2).fontName, match);
        QCOMPARE(f.form->DocumentName(), QString());
        // The controls are no longer being filled: a real edit marks the document again.
        f.edit(2)->setText(QStringLiteral("after"));
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*"));
    }

    void eachRealEditMarks_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("text") << "text";
        QTest::newRow("size") << "size";
        QTest::newRow("style") << "style";
        QTest::newRow("underline") << "underline";
        QTest::newRow("master font box") << "masterFontBox";
        QTest::newRow("master colour") << "masterColor";
        QTest::newRow("wreath style") << "wreath";
        QTest::newRow("line count") << "count";
    }

    void eachRealEditMarks()
    {
        QFETCH(QString, edit);
        f.form->SelectLine(2);
        f.form->SelectLine(1);
        QCOMPARE(f.form->DocumentName(), QString());
        // Each row makes one kind of change through the controls; every kind must set the "*"
        // marker and the title's trailing asterisk.
        if (edit == QLatin1String("text"))
            f.edit(1)->setText(QStringLiteral("x"));
        else if (edit == QLatin1String("size"))
            MainWindowFixture::typeInto(f.sizeBox(), QStringLiteral("12"));
        else if (edit == QLatin1String("style"))
            MainWindowFixture::pick(f.styleBox(), 2);
        else if (edit == QLatin1String("underline"))
            f.underlineBox()->click();
        else if (edit == QLatin1String("masterFontBox"))
            f.masterFontBox()->click();
        else if (edit == QLatin1String("masterColor"))
            MainWindowFixture::pick(f.masterColor(), 3);
        else if (edit == QLatin1String("wreath"))
            MainWindowFixture::pick(f.child<TComboBox>(QStringLiteral("LeaveStyleComboBox")), 3);
        else
            f.setLineCount(6);
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*"));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - Untitled*"));
    }

    void wreathStyleShowsPicture()
    {
        // Index 3 in the style box shows LeavesImage4 and hides the first picture.
        MainWindowFixture::pick(f.child<TComboBox>(QStringLiteral("LeaveStyleComboBox")), 3);
        QVERIFY(f.child<QLabel>(QStringLiteral("LeavesImage4"))->isVisible());
        QVERIFY(!f.child<QLabel>(QStringLiteral("LeavesImage1"))->isVisible());
    }
};

QTEST_MAIN(MainFormattingTest)
#include "test_main_formatting.moc"
