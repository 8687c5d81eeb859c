// The main window's frame and line layout: start-up state, band geometry, Preview, line count, splitter drags and
// the document caption.
#include "MainWindowFixture.h"

#include "composition/BandLayout.h"

// A Qt Test class whose slots each start from a window opened by init and closed again by cleanup.
class MainLayoutTest : public QObject
{
    Q_OBJECT

private:
    // One fixture shared by every slot and reopened before each, so changes made by one test do
    // not reach the next.
    MainWindowFixture f;

    // The vertical extent, in pixels, of one line's label.
    struct Band
    {
        int top;
        int height;
    };
    // Reads label k (1-based) at the moment of the call, so calling it again after an action shows
    // the new layout.
    Band band(int k) const { return {f.label(k)->y(), f.label(k)->height()}; }

private Q_SLOTS:
    void init() { f.open(); }
    void cleanup() { f.close(); }

    void freshStart()
    {
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - Untitled"));
        QCOMPARE(f.form->centralWidget()->size(), QSize(1009, 641));
        QCOMPARE(int(f.form->Lines().size()), 3);
        const QString firstFont = f.child<TFontComboBox>(QStringLiteral("MasterFontComboBox"))->itemText(0);
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(f.docLine(k).fontSize, 50);
            QCOMPARE(f.docLine(k).fontName, firstFont);
            QCOMPARE(f.docLine(k).color, TColor(0));
            QCOMPARE(f.label(k)->FontSize(), 50);
        }
        QVERIFY(f.child<QLabel>(QStringLiteral("LeavesImage1"))->isVisible());
        for (int i = 2; i <= 4; ++i)
            QVERIFY(!f.child<QLabel>(QStringLiteral("LeavesImage%1").arg(i))->isVisible());
        QVERIFY(f.child<TCheckBox>(QStringLiteral("MasterFontCheckBox"))->isChecked());
        QVERIFY(f.child<TCheckBox>(QStringLiteral("MasterColorCheckBox"))->isChecked());
        QVERIFY(!f.child<TFontComboBox>(QStringLiteral("SingleFontComboBox"))->isEnabled());
        QVERIFY(!f.child<TColorComboBox>(QStringLiteral("SingleColorComboBox"))->isEnabled());
        // All ten edit and radio pairs exist whatever the count, and only those within the line
        // count are enabled.
        for (int k = 1; k <= 10; ++k) {
            QCOMPARE(f.edit(k)->isEnabled(), k <= 3);
            QCOMPARE(f.radio(k)->isEnabled(), k <= 3);
        }
        QCOMPARE(f.form->CurrentLine(), f.line(1));
        QVERIFY(f.radio(1)->isChecked());
        QCOMPARE(f.form->focusWidget(), f.edit(1));
        QCOMPARE(f.form->DocumentName(), QString());
    }

    // One row per line count n: the expected band height h, the font size, and the top and height
    // of the fill band (line n-1) and the bottom band (line n). In every row the fill band starts
    // at (n-2)*(h+3), and the bottom band ends at 445. For example, n=5 gives a fill at 3*90=270
    // with height 86, and a bottom band at 270+86+3=359 that ends at 359+86=445.
    void bandGeometry_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("fillTop");
        QTest::addColumn<int>("fillHeight");
        QTest::addColumn<int>("bottomTop");
        QTest::addColumn<int>("bottomHeight");
        // With three lines, band 1 sits at 0 with height 146 and the fill at 149 with height 147.
        // The bottom band starts at 149+147+3=299.
        QTest::newRow("3") << 3 << 146 << 50 << 149 << 147 << 299 << 146;
        QTest::newRow("4") << 4 << 109 << 45 << 224 << 109 << 336 << 109;
        QTest::newRow("5") << 5 << 87 << 40 << 270 << 86 << 359 << 86;
        QTest::newRow("6") << 6 << 72 << 35 << 300 << 71 << 374 << 71;
        QTest::newRow("7") << 7 << 62 << 30 << 325 << 59 << 387 << 58;
        QTest::newRow("8") << 8 << 54 << 25 << 342 << 50 << 395 << 50;
        QTest::newRow("9") << 9 << 48 << 20 << 357 << 43 << 403 << 42;
        QTest::newRow("10") << 10 << 43 << 15 << 368 << 37 << 408 << 37;
    }

    // Sets the line count and checks the editing layout, the Preview layout, and the editing
    // layout again after Preview is turned off.
    void bandGeometry()
    {
        QFETCH(int, n);
        QFETCH(int, h);
        QFETCH(int, fontSize);
        QFETCH(int, fillTop);
        QFETCH(int, fillHeight);
        QFETCH(int, bottomTop);
        QFETCH(int, bottomHeight);
        f.setLineCount(n);
        QCOMPARE(int(f.form->Lines().size()), n);
        QCOMPARE(BandHeightForLineCount(n), h);

        // Reused after Preview is left, to prove that toggling restores the exact editing layout.
        // The top n-2 bands stack with a stride of h+3, each band followed by its 3-pixel
        // splitter.
        auto checkEditing = [&] {
            for (int k = 1; k <= n - 2; ++k) {
                QCOMPARE(band(k).top, (k - 1) * (h + 3));
                QCOMPARE(band(k).height, h);
                QCOMPARE(f.line(k)->Splitter->y(), (k - 1) * (h + 3) + h);
                QVERIFY(f.line(k)->Splitter->isVisible());
            }
            QCOMPARE(band(n - 1).top, fillTop);
            QCOMPARE(band(n - 1).height, fillHeight);
            // The fill line has no splitter at all, so its Splitter pointer is null.
            QVERIFY(!f.line(n - 1)->Splitter);
            QCOMPARE(band(n).top, bottomTop);
            QCOMPARE(band(n).height, bottomHeight);
            // The bottom splitter fills the 3-pixel gap above the bottom band. With three lines it
            // sits at 296, just where the fill ends (149+147).
            QCOMPARE(f.line(n)->Splitter->y(), bottomTop - 3);
        };
        checkEditing();
        for (int k = 1; k <= n; ++k) {
            QCOMPARE(f.docLine(k).fontSize, fontSize);
            QCOMPARE(f.label(k)->objectName(), QStringLiteral("TextLabel%1").arg(k));
            // Labels keep a width of 802 pixels for every line count.
            QCOMPARE(f.label(k)->width(), 802);
        }

        // Preview: every top band grows over its hidden splitter, the fill takes the bottom splitter's place.
        f.action("PreviewAction")->trigger();
        QVERIFY(f.action("PreviewAction")->isChecked());
        // Top bands keep their tops and take height h+3, covering the gap their splitter used.
        for (int k = 1; k <= n - 2; ++k) {
            QCOMPARE(band(k).top, (k - 1) * (h + 3));
            QCOMPARE(band(k).height, h + 3);
            QVERIFY(!f.line(k)->Splitter->isVisible());
        }
        QCOMPARE(band(n - 1).top, fillTop);
        QCOMPARE(band(n - 1).height, fillHeight + 3);
        QCOMPARE(band(n).height, bottomHeight);
        // A second trigger turns Preview off again, and checkEditing then demands the original
        // geometry.
        f.action("PreviewAction")->trigger();
        QVERIFY(!f.action("PreviewAction")->isChecked());
        checkEditing();
    }

    // Pressing at y 1 and releasing at y 21 drags the first splitter 20 pixels. Band 1 goes from
    // 146 to 166 and the fill from 147 to 127, so their sum is kept. Preview adds 3 to each (169
    // and 130) and leaves the bottom at 146. Leaving Preview brings back the dragged heights, not
    // the defaults.
    void previewRestoresAfterDrag()
    {
        TLineSplitter *splitter = f.line(1)->Splitter;
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(10, 1));
        QTest::mouseMove(splitter, QPoint(10, 21));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(10, 21));
        QCOMPARE(band(1).height, 166);
        QCOMPARE(band(2).height, 127);
        f.action("PreviewAction")->trigger();
        QCOMPARE(band(1).height, 169);
        QCOMPARE(band(2).height, 130);
        QCOMPARE(band(3).height, 146);
        f.action("PreviewAction")->trigger();
        QCOMPARE(band(1).height, 166);
        QCOMPARE(band(2).height, 127);
        QCOMPARE(band(3).height, 146);
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*")); // a drag is an edit, saved with the project
    }

    void splitterDragIsClamped_data()
    {
        QTest::addColumn<int>("splitterLine");
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("expectedLine1");
        QTest::addColumn<int>("expectedFill");
        QTest::addColumn<int>("expectedLine3");
        QTest::newRow("top splitter far down") << 1 << 400 << 283 << 10 << 146;
        QTest::newRow("top splitter far up") << 1 << -400 << 10 << 283 << 146;
        QTest::newRow("bottom splitter far up") << 3 << -400 << 146 << 10 << 283;
        QTest::newRow("bottom splitter far down") << 3 << 400 << 146 << 283 << 10;
    }

    // Presses at y 1 in the splitter's own coordinates, so move is the drag distance in pixels.
    void splitterDragIsClamped()
    {
        QFETCH(int, splitterLine);
        QFETCH(int, move);
        QFETCH(int, expectedLine1);
        QFETCH(int, expectedFill);
        QFETCH(int, expectedLine3);
        TLineSplitter *splitter = f.line(splitterLine)->Splitter;
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(10, 1));
        QTest::mouseMove(splitter, QPoint(10, 1 + move));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(10, 1 + move));
        QCOMPARE(band(1).height, expectedLine1);
        QCOMPARE(band(2).height, expectedFill);
        QCOMPARE(band(3).height, expectedLine3);
        QCOMPARE(band(3).top + band(3).height, 445);
    }

    // The top edge drags the first band down like a band edge: the block moves, the fill line gives the room (down
    // to 10 pixels), and the margin never goes above the canvas. Its bar shows once the margin can hold it, and
    // hides in the preview as the other bars do.
    void topMarginDragMovesTheLines()
    {
        auto *handle = f.child<TLineSplitter>(QStringLiteral("TopMarginSplitter"));
        // The margin starts at 0, below the bar height, so the handle is visible but its bar is
        // not shown.
        QVERIFY(handle->isVisible() && !handle->BarShown());
        const struct
        {
            int move, margin;
        } drags[] = {{40, 40}, {400, 137}, {-1000, 0}};
        for (const auto &drag : drags) {
            QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 1));
            QTest::mouseMove(handle, QPoint(10, 1 + drag.move));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 1 + drag.move));
            QCOMPARE(f.form->Document().topMargin, drag.margin);
            QCOMPARE(band(1).top, drag.margin);
            // The margin moves the whole block, so band 1 keeps its height of 146.
            QCOMPARE(band(1).height, 146);
            QCOMPARE(band(3).top + band(3).height, 445);
            QCOMPARE(handle->BarShown(), drag.margin >= TLineSplitter::BarHeight);
            // The handle sits just above band 1, at margin minus the bar height, and stays at 0
            // while the margin is smaller than the bar.
            QCOMPARE(handle->y(), qMax(0, drag.margin - TLineSplitter::BarHeight));
            QCOMPARE(f.action("UndoAction")->text(), QStringLiteral("Undo Top Margin"));
        }
        f.action("PreviewAction")->trigger();
        QVERIFY(handle->isHidden());
        f.action("PreviewAction")->trigger();
        QVERIFY(handle->isVisible());
    }

    // Escape during a drag abandons it, so the release after it does not apply the 59-pixel move.
    // Bands stay at 146 and 147.
    void escapeCancelsDrag()
    {
        TLineSplitter *splitter = f.line(1)->Splitter;
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(10, 1));
        QTest::mouseMove(splitter, QPoint(10, 60));
        QTest::keyClick(splitter, Qt::Key_Escape);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(10, 60));
        QCOMPARE(band(1).height, 146);
        QCOMPARE(band(2).height, 147);
    }

    void countChangeKeepsTextsAndResetsFormatting()
    {
        f.setLineCount(5);
        for (int k = 1; k <= 5; ++k)
            f.edit(k)->setText(QStringLiteral("text %1").arg(k));
        f.form->SelectLine(2);
        f.underlineBox()->click();
        f.setLineCount(3);
        QCOMPARE(f.edit(4)->text(), QStringLiteral("text 4"));
        QVERIFY(!f.edit(4)->isEnabled());
        f.setLineCount(5);
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(f.label(k)->Caption(), QStringLiteral("text %1").arg(k));
            QCOMPARE(f.docLine(k).fontSize, 40);
            QVERIFY(!f.docLine(k).style.testFlag(fsUnderline));
            QCOMPARE(f.docLine(k).style, TFontStyles());
        }
        QCOMPARE(f.form->CurrentLine(), f.line(1));
    }

    // Changing the count unchecks Preview and restores the editing layout: splitters visible and
    // band 1 at 109, the four-line height without the +3 Preview adds.
    void countChangeClearsPreview()
    {
        f.action("PreviewAction")->trigger();
        f.setLineCount(4);
        QVERIFY(!f.action("PreviewAction")->isChecked());
        QVERIFY(f.line(1)->Splitter->isVisible());
        QCOMPARE(band(1).height, 109);
    }

    // Hovering registers label 2 as the hover label. Rebuilding the lines for a new count clears
    // it to null, so no pointer to a replaced label is kept.
    void rebuildClearsHoverLabel()
    {
        MainWindowFixture::hover(f.label(2));
        QCOMPARE(f.form->HoverLabel(), f.label(2));
        f.setLineCount(4);
        QVERIFY(f.form->HoverLabel() == nullptr);
    }

    void captionStates()
    {
        // Selecting and filling controls never marks; the first edit does, once.
        f.form->SelectLine(2);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - Untitled"));
        f.edit(2)->setText(QStringLiteral("Best Picture"));
        // An untitled document that has been changed has the bare name "*".
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*"));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - Untitled*"));
        // A second edit keeps the single marker rather than adding another.
        f.edit(2)->setText(QStringLiteral("Best Film"));
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*"));

        // StripModifiedMarker drops one trailing "*". A lone "*" becomes an empty string, and a
        // name without the marker comes back unchanged.
        QCOMPARE(TMainForm::StripModifiedMarker(QStringLiteral("*")), QString());
        QCOMPARE(TMainForm::StripModifiedMarker(QStringLiteral("/a/b.cva*")), QStringLiteral("/a/b.cva"));
        QCOMPARE(TMainForm::StripModifiedMarker(QStringLiteral("/a/b.cva")), QStringLiteral("/a/b.cva"));
        // UpdateCaption puts the given name after "Corvanta - " as it is, marker included.
        f.form->UpdateCaption(QStringLiteral("/a/b.cva*"));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - /a/b.cva*"));
    }

    // Reopened with open(false), the window reports Starting(). Text typed then does not set the
    // modified marker.
    void noMarkerBeforeActivation()
    {
        f.close();
        f.open(false);
        QVERIFY(f.form->Starting());
        f.edit(1)->setText(QStringLiteral("typed before activation"));
        QCOMPARE(f.form->DocumentName(), QString());
    }

    // Style 7 hides all four wreath images, and style 2 then shows LeavesImage3.
    void wreathStyleOutsideRangeHidesAll()
    {
        f.form->ShowLeavesStyle(7);
        for (int i = 1; i <= 4; ++i)
            QVERIFY(!f.child<QLabel>(QStringLiteral("LeavesImage%1").arg(i))->isVisible());
        f.form->ShowLeavesStyle(2);
        QVERIFY(f.child<QLabel>(QStringLiteral("LeavesImage3"))->isVisible());
    }

    // Four rows: 3 and 10 lines, each with the window opened normally or reopened with
    // open(false).
    void tabWalksTheLines_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("active");
        for (bool active : {true, false}) {
            for (int count : {3, 10}) {
                const QString name
                    = QStringLiteral("%1 lines, %2 window").arg(count).arg(active ? "active" : "inactive");
                QTest::newRow(qPrintable(name)) << count << active;
            }
        }
    }

    void tabWalksTheLines()
    {
        QFETCH(int, count);
        QFETCH(bool, active);
        // The inactive rows reopen the window with open(false), as noMarkerBeforeActivation does.
        if (!active) {
            f.close();
            f.open(false);
        }
        f.setLineCount(count);
        // Some lines filled, a line picked by its radio button, then line 1 current again: every radio button, checked
        // or not, stays in the chain, each before its own edit.
        for (int k : {2, count}) {
            f.form->FocusLineEdit(k);
            QTest::keyClicks(f.edit(k), QStringLiteral("Line %1").arg(k));
        }
        QTest::mouseClick(f.radio(2), Qt::LeftButton);
        QCOMPARE(f.form->CurrentLine(), f.line(2));
        f.form->FocusLineEdit(1);
        QCOMPARE(f.form->CurrentLine(), f.line(1));

        // The expected chain is the line-count combo, then edit 1 before radio 1. For every later
        // line the radio comes before its edit.
        QList<QWidget *> chain {f.child<TComboBox>(QStringLiteral("LineCountComboBox")), f.edit(1), f.radio(1)};
        for (int k = 2; k <= count; ++k)
            chain << f.radio(k) << f.edit(k);
        chain.first()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(f.form->focusWidget(), chain.first());
        for (qsizetype i = 1; i < chain.size(); ++i) {
            // Tab goes to whatever holds focus now, so each step builds on the one before.
            QTest::keyClick(f.form->focusWidget(), Qt::Key_Tab);
            QVERIFY2(f.form->focusWidget() == chain[i], qPrintable(chain[i]->objectName()));
        }
        // Backtab must retrace the same chain in reverse, from the last widget back to the combo.
        for (qsizetype i = chain.size() - 2; i >= 0; --i) {
            QTest::keyClick(f.form->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(f.form->focusWidget() == chain[i], qPrintable(chain[i]->objectName()));
        }
        // Walking through changed no text.
        QCOMPARE(f.edit(2)->text(), QStringLiteral("Line 2"));
        QCOMPARE(f.edit(count)->text(), QStringLiteral("Line %1").arg(count));
    }

    // Uses the same four rows of counts and window states.
    void enterAndArrowsWalkTheLineBoxes_data() { tabWalksTheLines_data(); }

    // Enter, keypad Enter and Down go from a line's box to the next line's, Up to the one before, each selecting its
    // line; at the ends (also below the last line in use) they
    // stay, and no key types anything.
    void enterAndArrowsWalkTheLineBoxes()
    {
        QFETCH(int, count);
        QFETCH(bool, active);
        if (!active) {
            f.close();
            f.open(false);
        }
        f.setLineCount(count);
        f.form->FocusLineEdit(1);
        QTest::keyClicks(f.edit(1), QStringLiteral("Best"));
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } forward[] = {{Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Down, {}}};
        for (int k = 1; k <= count; ++k) {
            QCOMPARE(f.form->focusWidget(), f.edit(k));
            QCOMPARE(f.form->CurrentLine(), f.line(k));
            const auto &press = forward[k % 3];
            QTest::keyClick(f.edit(k), press.key, press.modifiers);
        }
        QCOMPARE(f.form->focusWidget(), f.edit(count));
        // Up on edit 1 at the end of this loop must also leave focus there.
        for (int k = count; k >= 1; --k) {
            QCOMPARE(f.form->focusWidget(), f.edit(k));
            QCOMPARE(f.form->CurrentLine(), f.line(k));
            QTest::keyClick(f.edit(k), Qt::Key_Up);
        }
        QCOMPARE(f.form->focusWidget(), f.edit(1));
        QCOMPARE(f.edit(1)->text(), QStringLiteral("Best"));
    }

    // Checks each action's caption, its shortcut (an empty QKeySequence means none), a non-null
    // 16x16 icon, and that it is enabled.
    void actionsHaveCaptionsShortcutsAndIcons()
    {
        struct Expected
        {
            const char *name;
            const char *caption;
            QKeySequence shortcut;
        };
        const Expected expected[] = {
            {"PreviewAction", "Preview", QKeySequence(Qt::Key_F5)},
            {"ExportAction", "Export", QKeySequence(Qt::CTRL | Qt::Key_E)},
            {"SaveAction", "Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"OpenAction", "Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"AboutAction", "About Corvanta", QKeySequence()},
            {"ExitAction", "Exit", QKeySequence(Qt::ALT | Qt::Key_X)},
            {"SaveAsAction", "Save As...", QKeySequence()},
            {"OnlineHelpAction", "Online Help", QKeySequence(Qt::Key_F1)},
            {"OptionsAction", "Options", QKeySequence(Qt::CTRL | Qt::Key_F12)},
        };
        for (const Expected &e : expected) {
            QAction *action = f.action(e.name);
            QCOMPARE(action->text(), QLatin1String(e.caption));
            QCOMPARE(action->shortcut(), e.shortcut);
            QVERIFY2(!action->icon().pixmap(16, 16).isNull(), e.name);
            QVERIFY(action->isEnabled());
        }
    }
};

QTEST_MAIN(MainLayoutTest)
#include "test_main_layout.moc"
